// The text of a document before its keys: the byte-order mark, characters the
// plugin cannot convert to GB2312, JSON syntax, what follows the document, a
// key given twice. The keys themselves are read by ReadDocumentFacts and the
// lines laid out by CheckLayout.
#include "document_check.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "document_facts.h"
#include "source_text.h"

namespace ledctl {
namespace {

// Settings of the plugin's own reader: what it accepts, the check accepts.
const int kMaxNesting = 1000;
// Character problems reported per document; a file that is not text at all
// would otherwise give one per byte.
const size_t kMaxCharProblems = 10;

std::unique_ptr<Json::CharReader> NewReader(bool rejectDuplicateKeys) {
    Json::CharReaderBuilder b;
    b["collectComments"] = false;
    b["stackLimit"] = kMaxNesting;
    if (rejectDuplicateKeys) b["rejectDupKeys"] = true;
    return std::unique_ptr<Json::CharReader>(b.newCharReader());
}

struct CharProblem {
    enum Kind { Zero, NotUtf8, NoCode } kind;
    size_t offset;
    long codePoint;
    std::string bytes;
};

// A character shown in quotes, unless it is blank or invisible.
std::string Shown(long cp, const std::string& utf8) {
    const bool invisible = cp < 0xA1 || (cp >= 0x2000 && cp <= 0x206F) || cp == 0xFEFF ||
                           (cp >= 0xE000 && cp <= 0xF8FF) || (cp >= 0xFFF0 && cp <= 0xFFFF);
    return invisible ? CodePointName(cp) : "'" + utf8 + "' (" + CodePointName(cp) + ")";
}

// The characters the plugin's conversion would stop at. Each is blanked in
// parseText (same length, so offsets hold) so that the rest can be read.
std::vector<CharProblem> ScanCharacters(const std::string& bytes, size_t from, const CharacterSet& charset,
                                        std::string& parseText) {
    std::vector<CharProblem> found;
    parseText = bytes;
    for (size_t i = from; i < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x01 && b < 0x80) {
            ++i;
            continue;
        }
        const Utf8Char c = DecodeUtf8At(bytes, i);
        const std::string seq = bytes.substr(i, c.length);
        CharProblem p{CharProblem::NoCode, i, c.codePoint, seq};
        if (b == 0) {
            p.kind = CharProblem::Zero;
        } else if (c.codePoint < 0) {
            p.kind = CharProblem::NotUtf8;
        } else if (charset.HasGb2312Code(seq)) {
            i += c.length;
            continue;
        }
        found.push_back(p);
        parseText.replace(i, c.length, c.length, ' ');
        i += c.length;
    }
    return found;
}

std::string Join(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + "." + key;
}

// The path of the innermost value whose text holds offset (relative to the
// parsed text), and that value.
const Json::Value* ValueAt(const Json::Value& v, size_t offset, std::string& path) {
    if (v.isObject()) {
        for (const std::string& key : v.getMemberNames()) {
            const Json::Value& m = v[key];
            if (static_cast<size_t>(m.getOffsetStart()) <= offset && offset < static_cast<size_t>(m.getOffsetLimit())) {
                path = Join(path, key);
                return ValueAt(m, offset, path);
            }
        }
    } else if (v.isArray()) {
        for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
            const Json::Value& e = v[i];
            if (static_cast<size_t>(e.getOffsetStart()) <= offset && offset < static_cast<size_t>(e.getOffsetLimit())) {
                path += "[" + std::to_string(i) + "]";
                return ValueAt(e, offset, path);
            }
        }
    }
    return &v;
}

class TextCheck {
public:
    TextCheck(const std::string& bytes, const CharacterSet& charset)
        : m_source(bytes), m_base(m_source.HasByteOrderMark() ? 3 : 0), m_charset(charset) {}

    CheckResult Run();

private:
    bool Parse();
    size_t ErrorOffset(const std::string& errors) const;
    void SyntaxError(const std::string& errors);
    void ReportCharacters(bool parsed);
    void TextAfterDocument();
    void DuplicateKey();

    SourceText m_source;
    size_t m_base;
    const CharacterSet& m_charset;
    std::string m_parseText;
    std::vector<CharProblem> m_chars;
    Json::Value m_root;
    Findings m_found;
};

bool TextCheck::Parse() {
    const char* begin = m_parseText.data() + m_base;
    const char* end = m_parseText.data() + m_parseText.size();
    // The plugin reads up to the first zero byte; the check reads on, the zero
    // bytes being reported and blanked already.
    std::string errors;
    try {
        if (NewReader(false)->parse(begin, end, &m_root, &errors)) return true;
    } catch (const Json::Exception&) {
        m_found.Refused(kCodeValue, Spot{"", m_base}, "nests deeper than " + std::to_string(kMaxNesting) + " levels");
        return false;
    }
    SyntaxError(errors);
    return false;
}

// JsonCpp's errors begin "* Line L, Column C", the column counted in bytes
// from the start of what it read; the offset of that place in the document.
size_t TextCheck::ErrorOffset(const std::string& errors) const {
    int line = 1, column = 1;
    sscanf(errors.c_str(), "* Line %d, Column %d", &line, &column);
    size_t offset = m_base;
    for (int l = 1; l < line && offset < m_parseText.size(); ++l) {
        const size_t nl = m_parseText.find('\n', offset);
        offset = nl == std::string::npos ? m_parseText.size() : nl + 1;
    }
    return std::min(offset + static_cast<size_t>(std::max(column, 1) - 1), m_parseText.size());
}

// "* Line L, Column C\n  MESSAGE\n"
void TextCheck::SyntaxError(const std::string& errors) {
    const size_t offset = ErrorOffset(errors);

    std::string what;
    const size_t nl = errors.find('\n');
    if (nl != std::string::npos) {
        const size_t end = errors.find('\n', nl + 1);
        what = errors.substr(nl + 1, end == std::string::npos ? std::string::npos : end - nl - 1);
    }
    what.erase(0, what.find_first_not_of(' '));
    if (what.compare(0, 14, "Syntax error: ") == 0) what.erase(0, 14);
    while (!what.empty() && (what.back() == '.' || what.back() == ' ')) what.pop_back();
    if (!what.empty()) what[0] = static_cast<char>(tolower(static_cast<unsigned char>(what[0])));
    m_found.Refused(kCodeValue, Spot{"", offset}, "not JSON: " + what);
}

void TextCheck::ReportCharacters(bool parsed) {
    const size_t rootEnd = parsed ? m_base + static_cast<size_t>(m_root.getOffsetLimit()) : m_parseText.size();
    size_t reported = 0;
    for (const CharProblem& p : m_chars) {
        if (reported++ == kMaxCharProblems) break;
        std::string path;
        std::string what;
        if (parsed && p.offset < rootEnd) {
            const Json::Value* v = ValueAt(m_root, p.offset - m_base, path);
            if (v->isString()) {
                // Characters of the text before this one, from after the opening quote.
                size_t n = 1;
                for (size_t i = m_base + static_cast<size_t>(v->getOffsetStart()) + 1; i < p.offset; ++n) {
                    i += DecodeUtf8At(m_source.Bytes(), i).length;
                }
                what = ", character " + std::to_string(n) + " of the text,";
            }
        }
        const bool after = p.offset >= rootEnd;
        std::string message;
        if (p.kind == CharProblem::Zero) {
            message = "a zero byte" + what + (after ? "" : " ends the document");
        } else if (p.kind == CharProblem::NotUtf8) {
            char buf[64];
            snprintf(buf, sizeof buf, "byte 0x%02X", static_cast<unsigned char>(p.bytes[0]));
            message = std::string(buf) + what + " is not UTF-8";
        } else {
            message = Shown(p.codePoint, p.bytes) + what + " has no GB2312 code";
        }
        if (after) {
            m_found.Warning(Spot{"", p.offset}, message + " after the end of the document; the plugin ignores it");
        } else {
            const char* cut = p.kind == CharProblem::Zero ? "the plugin reads no further and refuses it"
                                                          : "the plugin cuts the document here and refuses it";
            m_found.Report(Severity::Error, Refusal::Intake, kCodeValue, Spot{path, p.offset}, message, cut);
        }
    }
}

void TextCheck::TextAfterDocument() {
    size_t i = m_base + static_cast<size_t>(m_root.getOffsetLimit());
    i = m_parseText.find_first_not_of(" \t\r\n", i);
    if (i == std::string::npos || m_parseText.compare(i, 2, "//") == 0 || m_parseText.compare(i, 2, "/*") == 0) return;
    m_found.Warning(Spot{"", i}, "text after the end of the document; the plugin ignores it");
}

// The plugin's reader keeps the last of two members with the same key.
void TextCheck::DuplicateKey() {
    Json::Value ignored;
    std::string errors;
    const char* begin = m_parseText.data() + m_base;
    if (NewReader(true)->parse(begin, m_parseText.data() + m_parseText.size(), &ignored, &errors)) return;
    const size_t at = errors.find("Duplicate key: '");
    if (at == std::string::npos) return;
    const size_t start = at + 16;
    const size_t end = errors.find("'\n", start);
    const std::string key = errors.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t offset = ErrorOffset(errors);
    std::string path;
    ValueAt(m_root, offset - m_base, path);
    m_found.Warning(Spot{Join(path, key), offset}, "key given twice; the plugin uses the last value");
}

CheckResult TextCheck::Run() {
    CheckResult result;
    if (m_source.Bytes().empty()) {
        m_found.Refused(kCodeValue, Spot{"", 0}, "the document is empty");
    } else {
        if (m_source.HasByteOrderMark()) {
            Diagnostic bom;
            bom.refusal = Refusal::Intake;
            bom.code = kCodeValue;
            bom.what = "byte-order mark at the start";
            bom.message = bom.what + ": the plugin refuses the document";
            m_found.Add(bom);
        }
        m_chars = ScanCharacters(m_source.Bytes(), m_base, m_charset, m_parseText);
        const bool parsed = Parse();
        ReportCharacters(parsed);
        if (parsed) {
            TextAfterDocument();
            DuplicateKey();
            DocumentFacts facts;
            ReadDocumentFacts(m_root, JsonSpan(m_parseText, m_base), m_found, facts);
            CheckLayout(facts, m_found);
            for (const LineFacts& line : facts.lines) result.carriesText = result.carriesText || !line.text.empty();
        }
    }
    result.diagnostics = std::move(m_found.All());
    for (Diagnostic& d : result.diagnostics) d.position = m_source.At(d.offset);
    std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.offset < b.offset; });
    return result;
}

}  // namespace

size_t CheckResult::Errors() const {
    return static_cast<size_t>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                             [](const Diagnostic& d) { return d.severity == Severity::Error; }));
}

size_t CheckResult::Warnings() const { return diagnostics.size() - Errors(); }

const Diagnostic* CheckResult::IntakeRefusal(const std::string& code) const {
    // The parser stops at the first problem it meets, which need not come first in the text.
    const Diagnostic* withCode = nullptr;
    const Diagnostic* first = nullptr;
    for (const Diagnostic& d : diagnostics) {
        if (d.refusal != Refusal::Intake) continue;
        if (d.code == code && (withCode == nullptr || d.order < withCode->order)) withCode = &d;
        if (first == nullptr || d.order < first->order) first = &d;
    }
    return withCode != nullptr ? withCode : first;
}

CheckResult CheckDocument(const std::string& bytes, const CharacterSet& charset) {
    return TextCheck(bytes, charset).Run();
}

}  // namespace ledctl
