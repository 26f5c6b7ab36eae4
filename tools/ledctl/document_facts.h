// What the check reads out of a document for the rules that span several
// keys (colours and show modes that fall back, the layout of each line, the
// frame's limits), and where it collects what it finds.
#ifndef LEDCTL_DOCUMENT_FACTS_H
#define LEDCTL_DOCUMENT_FACTS_H

#include <json/json.h>

#include <cstddef>
#include <string>
#include <vector>

#include "diagnostic.h"

namespace ledctl {

// The parser's two codes.
extern const char kCodeValue[];      // 0x04335385: not JSON, or an integer key missing or not an integer
extern const char kCodeStructure[];  // 0x04335017: an object, array or text key missing or of another kind

// A key: its JSON path, and the byte offset to point at (the key itself, or,
// when it is missing, the object that would hold it).
struct Spot {
    std::string path;
    size_t offset = 0;
};

// An integer key as read: present (not missing, not null) and an integer.
struct IntKey {
    bool present = false;
    bool valid = true;  // false: present with another kind of value
    long long value = 0;
    Spot at;
};

struct ColourKey {
    bool valid = true;        // every number in it is an integer
    bool given = false;       // a colour object is there
    bool recognised = false;  // it is one of the four screen colours
    long long red = 0, green = 0, blue = 0;
    Spot at;
};

struct LineFacts {
    Spot line;                           // params.contents[i]
    bool usable = true;                  // no error that refuses the document inside the line
    std::string text;                    // as the plugin joins it; one byte per ASCII character, two per other
    std::vector<std::string> wideChars;  // the text's two-byte characters in UTF-8, in order
    Spot textAt;                         // the text's fields, or the deepest holder there is
    IntKey size, showMode, horAlign, x, y, width, height;
    ColourKey colour;
    Spot fontAt;  // triggerShow.fontConfig, for a colour that is missing
};

struct DocumentFacts {
    bool usable = true;  // width, height, protocol type and every line read without error
    IntKey width, height;
    bool v6 = false;
    IntKey showMode, horAlign;  // the document's defaults
    ColourKey colour;
    Spot contents;
    std::vector<LineFacts> lines;
};

class Findings {
public:
    // An error the plugin refuses the document for at intake, with its code.
    void Refused(const char* code, const Spot& at, const std::string& message);
    // An error that keeps a line from being laid out: the plugin refuses the
    // document at intake, with code A, as it could never send it.
    void NotLaidOut(const Spot& at, const std::string& message);
    void Warning(const Spot& at, const std::string& message);
    // Any other: "what; consequence".
    void Report(Severity severity, Refusal refusal, const char* code, const Spot& at, const std::string& what,
                const std::string& consequence);
    void Add(Diagnostic d) {
        d.order = m_found.size();
        m_found.push_back(std::move(d));
    }
    std::vector<Diagnostic>& All() { return m_found; }

private:
    std::vector<Diagnostic> m_found;
};

// Where the parsed values lie in the document's text.
class JsonSpan {
public:
    // text: the document; base: where the parsed part starts (after a byte-order mark).
    JsonSpan(const std::string& text, size_t base) : m_text(text), m_base(base) {}
    size_t Start(const Json::Value& v) const;
    size_t Limit(const Json::Value& v) const;
    // The key of an object member whose value is v; v's start when it cannot be found.
    size_t KeyStart(const Json::Value& v) const;
    // The value as written.
    std::string Token(const Json::Value& v) const;
    // The value as written, cut to about 24 characters.
    std::string Raw(const Json::Value& v) const;

private:
    const std::string& m_text;
    size_t m_base;
};

// Reads the document's keys as the plugin's parser does, reporting every key
// of a wrong kind, a missing one, an unknown one, and the values that fall
// back or are cut; fills facts for CheckLayout.
void ReadDocumentFacts(const Json::Value& root, const JsonSpan& span, Findings& found, DocumentFacts& facts);

// The screens' code for a document show mode (0 when they have none), and the
// show mode a line is sent with: its own, or the document's for 0 or none.
int ShowCode(long long mode, bool v6);
long long LineShowMode(const DocumentFacts& doc, const LineFacts& line);

// The rules on the lines and the frame: each line's layout, how its text falls
// into its area, the frame's text budget and section room.
void CheckLayout(const DocumentFacts& doc, Findings& found);

}  // namespace ledctl

#endif
