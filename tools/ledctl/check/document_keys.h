// The keys of the display document, as the plugin's parser looks them up
// (ReadDocumentKeys of the plugin's core), and the keys of a document that
// are none of them: unknown keys, each with the known key it was probably
// meant to be.
#ifndef LEDCTL_DOCUMENT_KEYS_H
#define LEDCTL_DOCUMENT_KEYS_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "findings.h"
#include "source_map.h"

namespace ledctl {

// Places are patterns: "params.contents[].triggerShow.textArea.x".
class KeyGrammar {
public:
    // The parser's keys, read once.
    static const KeyGrammar& Get();

    bool IsKey(const std::string& pattern) const { return m_keys.count(pattern) != 0; }
    // An object the parser looks into.
    bool IsHolder(const std::string& pattern) const { return m_holders.count(pattern) != 0; }
    std::vector<std::string> KeysOf(const std::string& holder) const;
    // What to tell about an unknown key in that holder: "did you mean
    // horAlign?" for a near miss of one of its keys, "size belongs in
    // params.contents[].triggerShow.fontConfig" for a key of another holder,
    // or empty.
    std::string Hint(const std::string& holder, const std::string& key) const;

    void Add(const std::string& pattern);

private:
    struct Known {
        std::string key;    // as the parser looks it up
        std::string lower;  // in lower case, for the near misses
    };

    std::set<std::string> m_keys;
    std::set<std::string> m_holders;
    std::map<std::string, std::vector<Known>> m_keysOf;           // by holder
    std::map<std::string, std::vector<std::string>> m_holdersOf;  // by key: the holders that have it, in order
};

// A warning for every key of an object the plugin reads that it does not
// look up ("$schema" at the top is the editors', and known).
void UnknownKeys(const SourceMap& map, Findings& found);

}  // namespace ledctl

#endif
