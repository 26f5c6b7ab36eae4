#include "document_keys.h"

#include <algorithm>
#include <cctype>

#include "Tarvel/DocumentParser.h"
#include "nearest_word.h"

namespace ledctl {
namespace {

// Keys that tools put at the document's top and the plugin passes over.
const char kSchemaKey[] = "$schema";

std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Join(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + "." + key;
}

// Hears the keys the parser looks up.
class KeyListener : public DocumentReport::Observer {
public:
    explicit KeyListener(KeyGrammar& grammar) : m_grammar(grammar) {}
    void KeyRead(const DocumentReport::Path& at) override { m_grammar.Add(at.Pattern()); }

private:
    KeyGrammar& m_grammar;
};

size_t CommonPrefix(const std::string& a, const std::string& b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

// The place being walked, from the root: written out only for a finding.
struct Step {
    const Step* up;
    const char* key;  // a member's name, or null for an element
    size_t keyLength;
    Json::ArrayIndex index;
};

std::string PathOf(const Step* step) {
    std::vector<const Step*> steps;
    for (; step != nullptr; step = step->up) steps.push_back(step);
    std::string path;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const Step& s = **it;
        if (s.key == nullptr) {
            path += "[" + std::to_string(s.index) + "]";
        } else {
            if (!path.empty()) path += '.';
            path.append(s.key, s.keyLength);
        }
    }
    return path;
}

// What the walk keeps as it goes: the hints given so far, by the length of
// the holder's pattern and the unknown key's pattern, as a document's lines
// tend to repeat their unknown keys.
struct Walked {
    const SourceMap& map;
    const KeyGrammar& grammar;
    Findings& found;
    std::map<std::pair<size_t, std::string>, std::string> hints;
};

const size_t kHintsKept = 4096;

// Each object and array once; pattern is the place's pattern, extended and
// given back as the walk goes down and up.
void Walk(Walked& w, const Json::Value& v, std::string& pattern, const Step* at) {
    const KeyGrammar& grammar = w.grammar;
    const size_t length = pattern.size();
    if (v.isArray()) {
        pattern += "[]";
        for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
            const Json::Value& element = v[i];
            if (!element.isArray() && !element.isObject()) continue;
            const Step step{at, nullptr, 0, i};
            Walk(w, element, pattern, &step);
        }
        pattern.resize(length);
        return;
    }
    if (!v.isObject() || !grammar.IsHolder(pattern)) return;
    // Members in the order of their names, as getMemberNames gives them.
    for (Json::Value::const_iterator it = v.begin(); it != v.end(); ++it) {
        const char* end = nullptr;
        const char* name = it.memberName(&end);
        const size_t nameLength = static_cast<size_t>(end - name);
        if (!pattern.empty()) pattern += '.';
        pattern.append(name, nameLength);
        const Step step{at, name, nameLength, 0};
        if (grammar.IsKey(pattern)) {
            Walk(w, *it, pattern, &step);
        } else if (!(length == 0 && std::string(name, nameLength) == kSchemaKey)) {
            const auto known = w.hints.find(std::make_pair(length, pattern));
            const std::string hint = known != w.hints.end()
                                         ? known->second
                                         : grammar.Hint(pattern.substr(0, length), std::string(name, nameLength));
            if (known == w.hints.end() && w.hints.size() < kHintsKept) w.hints[std::make_pair(length, pattern)] = hint;
            w.found.Warning(Spot{PathOf(&step), w.map.KeyStart(*it)},
                            "unknown key, ignored by the plugin" + (hint.empty() ? std::string() : "; " + hint));
        }
        pattern.resize(length);
    }
}

}  // namespace

const KeyGrammar& KeyGrammar::Get() {
    static const KeyGrammar grammar = [] {
        KeyGrammar g;
        KeyListener listener(g);
        ReadDocumentKeys(listener);
        return g;
    }();
    return grammar;
}

void KeyGrammar::Add(const std::string& pattern) {
    if (!m_keys.insert(pattern).second) return;
    const size_t dot = pattern.rfind('.');
    const std::string holder = dot == std::string::npos ? std::string() : pattern.substr(0, dot);
    const std::string key = dot == std::string::npos ? pattern : pattern.substr(dot + 1);
    m_holders.insert(holder);
    // Each list in order, as the set of patterns has them.
    std::vector<Known>& keys = m_keysOf[holder];
    keys.insert(std::upper_bound(keys.begin(), keys.end(), key,
                                 [](const std::string& k, const Known& known) { return k < known.key; }),
                Known{key, Lower(key)});
    std::vector<std::string>& holders = m_holdersOf[key];
    holders.insert(std::upper_bound(holders.begin(), holders.end(), holder), holder);
}

std::vector<std::string> KeyGrammar::KeysOf(const std::string& holder) const {
    std::vector<std::string> keys;
    const auto it = m_keysOf.find(holder);
    if (it != m_keysOf.end()) {
        for (const Known& k : it->second) keys.push_back(k.key);
    }
    return keys;
}

std::string KeyGrammar::Hint(const std::string& holder, const std::string& key) const {
    const std::string lower = Lower(key);
    const size_t allowed = cli::EditsAllowed(key);
    std::string best;
    size_t bestDistance = allowed + 1;
    const auto known = m_keysOf.find(holder);
    for (size_t i = 0; known != m_keysOf.end() && i < known->second.size(); ++i) {
        const Known& k = known->second[i];
        const size_t d = cli::EditDistance(lower, k.lower, allowed);
        if (d < bestDistance) {
            best = k.key;
            bestDistance = d;
        }
    }
    if (!best.empty()) return "did you mean " + best + "?";
    // A key of this holder that the name is part of ("width" in a textArea
    // is its "regionWidth").
    if (lower.size() >= 4) {
        for (const std::string& known : KeysOf(holder)) {
            const std::string k = Lower(known);
            const bool suffix = k.size() > lower.size() && k.compare(k.size() - lower.size(), lower.size(), lower) == 0;
            const bool prefix = k.size() > lower.size() && k.compare(0, lower.size(), lower) == 0;
            if (suffix || prefix) return "did you mean " + known + "?";
        }
    }
    // The holder of that key nearest to this one.
    std::string where;
    bool found = false;
    size_t shared = 0;
    // A key with a dot may name a place further down: every holder is tried.
    const bool dotted = key.find('.') != std::string::npos;
    std::vector<std::string> candidates;
    if (dotted) {
        for (const std::string& h : m_holders) {
            if (IsKey(Join(h, key))) candidates.push_back(h);
        }
    }
    const auto listed = m_holdersOf.find(key);
    const std::vector<std::string>& holders = dotted || listed == m_holdersOf.end() ? candidates : listed->second;
    for (const std::string& h : holders) {
        const size_t n = CommonPrefix(h, holder);
        if (!found || n > shared) {
            where = h;
            shared = n;
            found = true;
        }
    }
    if (!found) return std::string();
    return key + " belongs in " + (where.empty() ? std::string("the document's top level") : where);
}

void UnknownKeys(const SourceMap& map, Findings& found) {
    if (!map.Parsed()) return;
    Walked w{map, KeyGrammar::Get(), found, {}};
    std::string pattern;
    Walk(w, map.Root(), pattern, nullptr);
}

}  // namespace ledctl
