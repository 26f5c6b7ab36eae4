/*
 * Warns about document keys that the plugin's parser does not look up, with a suggestion where one
 * can be found. The known keys are gathered by running ReadDocumentKeys once with a listener that
 * adds the pattern of each key read to a shared KeyGrammar. UnknownKeys then walks the parsed
 * document beside that grammar, and Hint words the suggestion for each key it does not hold.
 */
#include "document_keys.h"

#include <algorithm>
#include <cctype>

#include "Tarvel/DocumentParser.h"

namespace ledctl {
namespace {

// Keys that tools put at the document's top and the plugin passes over.
const char kSchemaKey[] = "$schema";

std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edits (insert, delete, replace, swap two neighbours) from a to b.
size_t Distance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i characters of a and the first j of b, so row and
    // column 0 are plain deletions and insertions.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two swapped neighbours count as one edit: "widht" to "width" takes d[3][3] + 1 = 1,
            // where two replacements would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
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

// pattern and path advance together: the grammar is asked about "params.contents[]" while the
// warning names "params.contents[2]".
void Walk(const SourceMap& map, const KeyGrammar& grammar, const Json::Value& v, const std::string& pattern,
          const std::string& path, Findings& found) {
    if (v.isArray()) {
        for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
            Walk(map, grammar, v[i], pattern + "[]", path + "[" + std::to_string(i) + "]", found);
        }
        return;
    }
    // An object in which the parser looks up no keys is not entered. An unknown key is not entered
    // either, so one warning covers everything under it.
    if (!v.isObject() || !grammar.IsHolder(pattern)) return;
    for (const std::string& key : v.getMemberNames()) {
        const std::string keyPattern = Join(pattern, key);
        const std::string keyPath = Join(path, key);
        if (grammar.IsKey(keyPattern)) {
            Walk(map, grammar, v[key], keyPattern, keyPath, found);
        } else if (!(pattern.empty() && key == kSchemaKey)) {
            const std::string hint = grammar.Hint(pattern, key);
            found.Warning(Spot{keyPath, map.KeyStart(v[key])},
                          "unknown key, ignored by the plugin" + (hint.empty() ? std::string() : "; " + hint));
        }
    }
}

}  // namespace

const KeyGrammar& KeyGrammar::Get() {
    // Built on the first call and kept for the rest of the run; the listener refers to g only
    // while the keys are being gathered.
    static const KeyGrammar grammar = [] {
        KeyGrammar g;
        KeyListener listener(g);
        ReadDocumentKeys(listener);
        return g;
    }();
    return grammar;
}

// Only the immediate holder is recorded: "a.b" adds "a", and a name without a dot adds the empty
// pattern, the top level. Walk therefore reaches a nested key only when the keys above it were
// added as well.
void KeyGrammar::Add(const std::string& pattern) {
    m_keys.insert(pattern);
    const size_t dot = pattern.rfind('.');
    m_holders.insert(dot == std::string::npos ? std::string() : pattern.substr(0, dot));
}

std::vector<std::string> KeyGrammar::KeysOf(const std::string& holder) const {
    std::vector<std::string> keys;
    for (const std::string& k : m_keys) {
        const size_t dot = k.rfind('.');
        const std::string of = dot == std::string::npos ? std::string() : k.substr(0, dot);
        if (of == holder) keys.push_back(dot == std::string::npos ? k : k.substr(dot + 1));
    }
    return keys;
}

std::string KeyGrammar::Hint(const std::string& holder, const std::string& key) const {
    const std::string lower = Lower(key);
    const size_t allowed = key.size() <= 4 ? 1 : 2;
    std::string best;
    // Starting one above the limit lets the strict comparison accept only distances within it; on
    // a tie the first known key stays. Case costs nothing, as both names are lowered.
    size_t bestDistance = allowed + 1;
    for (const std::string& known : KeysOf(holder)) {
        const size_t d = Distance(lower, Lower(known));
        if (d < bestDistance) {
            best = known;
            bestDistance = d;
        }
    }
    if (!best.empty()) return "did you mean " + best + "?";
    // A key of this holder that the name is part of ("width" in a textArea
    // is its "regionWidth").
    if (lower.size() >= 4) {
        for (const std::string& known : KeysOf(holder)) {
            const std::string k = Lower(known);
            // The size test must come first: it keeps the subtraction from wrapping below zero.
            const bool suffix = k.size() > lower.size() && k.compare(k.size() - lower.size(), lower.size(), lower) == 0;
            const bool prefix = k.size() > lower.size() && k.compare(0, lower.size(), lower) == 0;
            if (suffix || prefix) return "did you mean " + known + "?";
        }
    }
    // The holder of that key nearest to this one.
    std::string where;
    bool found = false;
    size_t shared = 0;
    // Here the key must match exactly, case included. The holder sharing the longest prefix wins:
    // under "params.contents[]", "params" shares 6 characters and the top level none. The found
    // flag lets a holder that shares nothing still be taken.
    for (const std::string& h : m_holders) {
        if (!IsKey(Join(h, key))) continue;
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
    // A document that did not parse gets no key warnings.
    if (map.Parsed()) Walk(map, KeyGrammar::Get(), map.Root(), std::string(), std::string(), found);
}

}  // namespace ledctl
