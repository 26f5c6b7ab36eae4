// The document as its author wrote it: the check's own reading of the source
// text, to put each finding where it belongs. It knows where a key or value
// is written, what a value looks like, the byte-order mark, what follows the
// document and a key given twice; the rules of the document are not its
// business (the plugin's core tells those).
#ifndef LEDCTL_SOURCE_MAP_H
#define LEDCTL_SOURCE_MAP_H

#include <json/json.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "Tarvel/DocumentObserver.h"
#include "source_text.h"

namespace ledctl {

class SourceMap {
public:
    // The document's bytes, and the places the plugin's conversion cuts, which
    // are read as blanks so that the rest can be read.
    SourceMap(const std::string& bytes, const std::vector<DocumentReport::TextCut>& cuts);
    SourceMap(const SourceMap&) = delete;
    SourceMap& operator=(const SourceMap&) = delete;

    const SourceText& Source() const { return m_source; }
    // Where the document proper starts: after a byte-order mark.
    size_t Base() const { return m_base; }

    bool Parsed() const { return m_parsed; }
    // The JSON reader's complaint and where it is, when the text is no JSON.
    const std::string& SyntaxError() const { return m_syntaxError; }
    size_t SyntaxErrorOffset() const { return m_syntaxOffset; }
    const Json::Value& Root() const { return m_root; }
    // The first byte after the root value.
    size_t RootEnd() const;

    // Where the finding about the place a path names is to be shown: the key
    // of a member that is there (its value, for an object or array, unless
    // atKey), the element of an array, or, for a place that is not there,
    // the deepest object or array on the way to it.
    size_t Offset(const std::string& path, bool atKey = false) const;
    // The value the path names, or null.
    const Json::Value* Find(const std::string& path) const;

    size_t Start(const Json::Value& v) const { return m_base + static_cast<size_t>(v.getOffsetStart()); }
    size_t Limit(const Json::Value& v) const { return m_base + static_cast<size_t>(v.getOffsetLimit()); }
    // The key of an object member whose value is v; v's start when there is none.
    size_t KeyStart(const Json::Value& v) const;
    // The value as written, cut to about 24 characters.
    std::string Raw(const Json::Value& v) const;
    // "an integer (5)", "a string ("128")", "null".
    std::string Describe(const Json::Value& v) const;
    // The innermost value whose text holds the offset, and its path.
    const Json::Value* ValueAt(size_t offset, std::string& path) const;

    // The first key given twice in one object, with its path; false when none.
    bool DuplicateKey(std::string& path, size_t& offset) const;
    // Where text other than blanks and comments follows the document; npos when none.
    size_t TextAfterDocument() const;

    // What the plugin's reader takes but JSON does not: comments and commas
    // before a closing bracket, in the order they come.
    struct Leniency {
        size_t offset;
        bool comment;  // else a trailing comma
    };
    std::vector<Leniency> Leniencies() const;

private:
    struct Member {
        size_t start;
        std::string name;
        const Json::Value* value;
    };

    size_t ErrorOffset(const std::string& errors) const;
    // The members of an object in the order of their places, found once.
    const std::vector<Member>& MembersInOrder(const Json::Value& object) const;

    SourceText m_source;
    size_t m_base;
    std::string m_text;  // the bytes, the cut places blanked
    Json::Value m_root;
    bool m_parsed = false;
    std::string m_syntaxError;
    size_t m_syntaxOffset = 0;
    mutable std::unordered_map<const Json::Value*, std::vector<Member>> m_membersInOrder;
    std::string m_duplicateErrors;  // the reader's complaint about a key given twice, when it read the text
};

// "params.contents[1].triggerShow" as its steps: keys, and [n] for elements.
struct PathStep {
    std::string key;  // empty for an element
    size_t index = 0;
};
std::vector<PathStep> SplitPath(const std::string& path);

}  // namespace ledctl

#endif
