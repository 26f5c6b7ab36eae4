/*
 * Reads the document's bytes in the constructor into a JSON tree whose values carry their offsets,
 * and answers later questions from that tree and a blanked copy of the text. Cut places become as
 * many blanks and m_base accounts for the byte-order mark, so offsets here hold for the bytes as
 * given. Paths are walked down from the root step by step, and ValueAt goes the other way, from an
 * offset to a path. The values handed out are pointers into m_root and last as long as the map.
 */
#include "source_map.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "Tarvel/DocumentParser.h"

namespace ledctl {
namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string JoinKey(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + "." + key;
}

// The plugin's own reader settings, and the same with duplicate keys refused.
std::unique_ptr<Json::CharReader> NewReader(bool rejectDuplicateKeys) {
    if (!rejectDuplicateKeys) return std::unique_ptr<Json::CharReader>(DocumentReaderSettings().newCharReader());
    Json::CharReaderBuilder b = DocumentReaderSettings();
    b["rejectDupKeys"] = true;
    return std::unique_ptr<Json::CharReader>(b.newCharReader());
}

// Calls step(key, keyLength, index) for each step of the path, as SplitPath
// reads them (key null for an element), until it returns false.
template <typename Step>
void EachStep(const std::string& path, Step step) {
    // "contents[1].x" gives the key contents, then index 1, then the key x: the dot is passed
    // over, and strtoull stops at the closing bracket. Without a closing bracket the element is
    // the last step.
    size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '.') {
            ++i;
        } else if (path[i] == '[') {
            const size_t close = path.find(']', i);
            if (!step(nullptr, 0, static_cast<size_t>(strtoull(path.c_str() + i + 1, nullptr, 10)))) return;
            i = close == std::string::npos ? path.size() : close + 1;
        } else {
            const size_t end = std::min(path.find_first_of(".[", i), path.size());
            if (!step(path.data() + i, end - i, 0)) return;
            i = end;
        }
    }
}

// The member or element a step names, or null.
const Json::Value* Below(const Json::Value& v, const char* key, size_t keyLength, size_t index) {
    if (key != nullptr) return v.isObject() ? v.find(key, key + keyLength) : nullptr;
    // The range is tested first because JsonCpp answers an index past the end of a const array
    // with a shared null value, which would look like an element that is there.
    return v.isArray() && index < v.size() ? &v[static_cast<Json::ArrayIndex>(index)] : nullptr;
}

}  // namespace

std::vector<PathStep> SplitPath(const std::string& path) {
    std::vector<PathStep> steps;
    // The key pointer points into path and has no terminator, so the step takes its own copy by
    // length.
    EachStep(path, [&steps](const char* key, size_t keyLength, size_t index) {
        PathStep s;
        if (key != nullptr) {
            s.key.assign(key, keyLength);
        } else {
            s.index = index;
        }
        steps.push_back(std::move(s));
        return true;
    });
    return steps;
}

SourceMap::SourceMap(const std::string& bytes, const std::vector<DocumentReport::TextCut>& cuts)
    : m_source(bytes), m_base(m_source.HasByteOrderMark() ? 3 : 0), m_text(bytes) {
    for (const DocumentReport::TextCut& cut : cuts) {
        if (cut.uiOffset < m_text.size()) {
            // As many blanks go in as bytes come out, so what follows a cut keeps its offset. A
            // cut running past the end is shortened to the text that is left.
            m_text.replace(cut.uiOffset, std::min(cut.uiLength, m_text.size() - cut.uiOffset),
                           std::min(cut.uiLength, m_text.size() - cut.uiOffset), ' ');
        }
    }
    // The reader starts after the byte-order mark, so the offsets it stores count from there;
    // Start and Limit add m_base back.
    const char* begin = m_text.data() + m_base;
    const char* end = m_text.data() + m_text.size();
    std::string errors;
    try {
        // Read first as the plugin reads it but with every key once, which
        // reads a document without a key twice in one go; read again as the
        // plugin does only when that is refused.
        m_parsed = NewReader(true)->parse(begin, end, &m_root, &errors);
        if (m_parsed) return;
        // Kept for DuplicateKey. The complaint may as well be a plain syntax error, but then the
        // second reading fails too and it is cleared below.
        m_duplicateErrors = errors;
        errors.clear();
        m_root = Json::Value();
        m_parsed = NewReader(false)->parse(begin, end, &m_root, &errors);
    } catch (const Json::Exception&) {
        // This way out leaves m_syntaxError empty and m_syntaxOffset at 0.
        m_parsed = false;  // nests too deeply
        return;
    }
    if (m_parsed) return;
    m_duplicateErrors.clear();

    // "* Line L, Column C\n  MESSAGE\n"
    m_syntaxOffset = ErrorOffset(errors);
    std::string what;
    const size_t nl = errors.find('\n');
    if (nl != std::string::npos) {
        const size_t stop = errors.find('\n', nl + 1);
        what = errors.substr(nl + 1, stop == std::string::npos ? std::string::npos : stop - nl - 1);
    }
    // With nothing but blanks the search gives npos, and erase empties the string.
    what.erase(0, what.find_first_not_of(' '));
    if (what.compare(0, 14, "Syntax error: ") == 0) what.erase(0, 14);
    while (!what.empty() && (what.back() == '.' || what.back() == ' ')) what.pop_back();
    if (!what.empty()) what[0] = static_cast<char>(tolower(static_cast<unsigned char>(what[0])));
    m_syntaxError = what.empty() ? std::string("the JSON reader refuses it") : what;
}

// JsonCpp's errors begin "* Line L, Column C", the column counted in bytes
// from the start of what it read; the offset of that place in the document.
size_t SourceMap::ErrorOffset(const std::string& errors) const {
    int line = 1, column = 1;
    sscanf(errors.c_str(), "* Line %d, Column %d", &line, &column);
    size_t offset = m_base;
    for (int l = 1; l < line && offset < m_text.size(); ++l) {
        const size_t nl = m_text.find('\n', offset);
        offset = nl == std::string::npos ? m_text.size() : nl + 1;
    }
    return std::min(offset + static_cast<size_t>(std::max(column, 1) - 1), m_text.size());
}

size_t SourceMap::RootEnd() const { return m_parsed ? Limit(m_root) : m_text.size(); }

const Json::Value* SourceMap::Find(const std::string& path) const {
    if (!m_parsed) return nullptr;
    const Json::Value* v = &m_root;
    // Stopping at null keeps the next step from looking into a missing value. An empty path takes
    // no step and names the root.
    EachStep(path, [&v](const char* key, size_t keyLength, size_t index) {
        v = Below(*v, key, keyLength, index);
        return v != nullptr;
    });
    return v;
}

size_t SourceMap::Offset(const std::string& path, bool atKey) const {
    if (!m_parsed) return m_base;
    const Json::Value* v = &m_root;
    bool viaKey = false;
    bool there = true;
    // v stays at the last place found when a step fails. For "a.b" in {"a": 5} it stays at the 5,
    // which is no object or array and was reached by a key, so the key "a" is shown.
    EachStep(path, [&](const char* key, size_t keyLength, size_t index) {
        const Json::Value* next = Below(*v, key, keyLength, index);
        if (next == nullptr) return there = false;
        v = next;
        viaKey = key != nullptr;
        return true;
    });
    // Not there: the deepest object or array on the way.
    if (!there) return (v->isObject() || v->isArray() || !viaKey) ? Start(*v) : KeyStart(*v);
    if (!viaKey) return Start(*v);
    return (v->isObject() || v->isArray()) && !atKey ? Start(*v) : KeyStart(*v);
}

// Back from the value over blanks, the colon, blanks, to the key's closing
// quote, then to its opening quote (one not escaped by a backslash).
size_t SourceMap::KeyStart(const Json::Value& v) const {
    const size_t start = Start(v);
    size_t i = start;
    while (i > 0 && IsWhite(m_text[i - 1])) --i;
    // An array element has no colon before it and falls back to its own start, as does a member
    // with a comment between the colon and the value.
    if (i == 0 || m_text[i - 1] != ':') return start;
    --i;
    while (i > 0 && IsWhite(m_text[i - 1])) --i;
    if (i == 0 || m_text[i - 1] != '"') return start;
    // Begins before the closing quote. In {"ab": 1} the value is at 7 and the closing quote at 4;
    // the search tests 3, 2 and 1 and returns 1.
    for (size_t q = i - 1; q > 0; --q) {
        if (m_text[q - 1] != '"') continue;
        size_t slashes = 0;
        while (q - 1 > slashes && m_text[q - 2 - slashes] == '\\') ++slashes;
        // An odd run of backslashes escapes the quote, which is then part of the key; an even run
        // is made of escaped backslashes.
        if (slashes % 2 == 0) return q - 1;
    }
    return start;
}

std::string SourceMap::Raw(const Json::Value& v) const {
    const size_t start = std::min(Start(v), m_text.size());
    const size_t limit = std::min(Limit(v), m_text.size());
    std::string raw;
    size_t chars = 0;
    for (size_t i = start; i < limit; ++chars) {
        // Counts characters, not bytes, and moves by whole decoded lengths. A value of exactly 24
        // characters leaves the loop first and gets no dots.
        if (chars == 24) return raw + "...";
        const size_t n = DecodeUtf8At(m_text, i).length;
        raw.append(m_text, i, n);
        i += n;
    }
    return raw;
}

std::string SourceMap::Describe(const Json::Value& v) const {
    switch (v.type()) {
        case Json::nullValue:
            return "null";
        case Json::booleanValue:
            return "a boolean (" + Raw(v) + ")";
        case Json::intValue:
        case Json::uintValue:
            return v.isInt() ? "an integer (" + Raw(v) + ")" : "a number beyond the 32-bit range (" + Raw(v) + ")";
        case Json::realValue: {
            const double d = v.asDouble();
            // JsonCpp's isInt also holds for a real with a whole value in the 32-bit range: 5.0 is
            // called an integer, 1e10 a number beyond the range and 2.5 a fraction.
            if (v.isInt()) return "an integer (" + Raw(v) + ")";
            return std::floor(d) == d ? "a number beyond the 32-bit range (" + Raw(v) + ")"
                                      : "a fraction (" + Raw(v) + ")";
        }
        case Json::stringValue:
            return "a string (" + Raw(v) + ")";
        case Json::arrayValue:
            return "an array";
        default:
            return "an object";
    }
}

// Goes one level down per turn until no child holds the offset. Steps are added to what path
// already holds, so it must come in empty to give a path from the root.
const Json::Value* SourceMap::ValueAt(size_t offset, std::string& path) const {
    if (!m_parsed) return nullptr;
    const Json::Value* v = &m_root;
    for (;;) {
        const Json::Value* inner = nullptr;
        if (v->isObject()) {
            // The members' values do not overlap: the last one that starts at
            // or before the offset, in the order they are written.
            const std::vector<Member>& members = MembersInOrder(*v);
            const auto after = std::upper_bound(members.begin(), members.end(), offset,
                                                [](size_t at, const Member& m) { return at < m.start; });
            // The limit is tested because the offset may lie after that value, on the next key or
            // a comma; the object itself is then the answer.
            if (after != members.begin() && offset < Limit(*(after - 1)->value)) {
                path = JoinKey(path, (after - 1)->name);
                inner = (after - 1)->value;
            }
        } else if (v->isArray()) {
            // The elements lie in order: the last one that starts at or before the offset.
            Json::ArrayIndex lo = 0, hi = v->size();
            // Ends with lo as the number of elements starting at or before the offset. In [10, 20,
            // 30] they start at 1, 5 and 9, so offset 6 gives lo 2 and element 1.
            while (lo < hi) {
                const Json::ArrayIndex mid = lo + (hi - lo) / 2;
                if (Start((*v)[mid]) <= offset) {
                    lo = mid + 1;
                } else {
                    hi = mid;
                }
            }
            if (lo > 0 && offset < Limit((*v)[lo - 1])) {
                path += "[" + std::to_string(lo - 1) + "]";
                inner = &(*v)[lo - 1];
            }
        }
        if (inner == nullptr) return v;
        v = inner;
    }
}

const std::vector<SourceMap::Member>& SourceMap::MembersInOrder(const Json::Value& object) const {
    // Keyed by address, which works because m_root is left alone after the constructor and the map
    // cannot be copied. References to an unordered_map's entries outlast later insertions.
    std::vector<Member>& members = m_membersInOrder[&object];
    if (members.empty() && !object.empty()) {
        for (Json::Value::const_iterator it = object.begin(); it != object.end(); ++it) {
            members.push_back(Member{Start(*it), it.name(), &*it});
        }
        // JsonCpp iterates members by name, while ValueAt's binary search needs them by offset.
        std::stable_sort(members.begin(), members.end(),
                         [](const Member& a, const Member& b) { return a.start < b.start; });
    }
    return members;
}

bool SourceMap::DuplicateKey(std::string& path, size_t& offset) const {
    if (!m_parsed) return false;
    const std::string& errors = m_duplicateErrors;
    const size_t at = errors.find("Duplicate key: '");
    if (at == std::string::npos) return false;
    // 16 is the length of the text searched for, its opening quote included.
    const size_t start = at + 16;
    // Looks for the quote with the line end, so that a key such as it's is not cut at its
    // apostrophe.
    const size_t end = errors.find("'\n", start);
    const std::string key = errors.substr(start, end == std::string::npos ? std::string::npos : end - start);
    offset = ErrorOffset(errors);
    std::string holder;
    // The reader reports the place of the repeated key, which lies inside the object but in none
    // of its members' values, so ValueAt stops at the object holding it.
    ValueAt(offset, holder);
    path = JoinKey(holder, key);
    return true;
}

size_t SourceMap::TextAfterDocument() const {
    if (!m_parsed) return std::string::npos;
    const size_t i = m_text.find_first_not_of(" \t\r\n", RootEnd());
    if (i == std::string::npos || m_text.compare(i, 2, "//") == 0 || m_text.compare(i, 2, "/*") == 0) {
        return std::string::npos;
    }
    return i;
}

std::vector<SourceMap::Leniency> SourceMap::Leniencies() const {
    std::vector<Leniency> found;
    if (!m_parsed) return found;
    const std::string& t = m_text;
    // Past blanks and comments from i; the comments met are kept when keep is set.
    auto skip = [&t, &found](size_t i, bool keep) {
        for (;;) {
            while (i < t.size() && IsWhite(t[i])) ++i;
            if (t.compare(i, 2, "//") == 0) {
                if (keep) found.push_back(Leniency{i, true});
                i = t.find('\n', i);
                if (i == std::string::npos) return t.size();
            } else if (t.compare(i, 2, "/*") == 0) {
                if (keep) found.push_back(Leniency{i, true});
                const size_t end = t.find("*/", i + 2);
                if (end == std::string::npos) return t.size();
                i = end + 2;
            } else {
                return i;
            }
        }
    };
    const size_t end = RootEnd();
    for (size_t i = m_base; i < end;) {
        const char c = t[i];
        if (c == '"') {
            // Strings are passed over whole, so the slashes or commas in one are not taken for
            // comments or trailing commas. A backslash takes the next character with it, which
            // keeps \" from ending the string.
            for (++i; i < end && t[i] != '"'; ++i) {
                if (t[i] == '\\') ++i;
            }
            ++i;
        } else if (c == '/') {
            i = skip(i, true);
        } else if (c == ',') {
            const size_t next = skip(i + 1, false);
            if (next < t.size() && (t[next] == '}' || t[next] == ']')) found.push_back(Leniency{i, false});
            ++i;
        } else {
            ++i;
        }
    }
    return found;
}

}  // namespace ledctl
