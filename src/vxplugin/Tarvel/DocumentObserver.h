// What the parser and the frame builder decide about a document, told to
// whoever watches as it is decided: the key that refuses the document and
// with which code, a value that falls back or is cut to its field, how each
// line is laid out and how much of it the frame carries.
//
// The plugin's own intake and sends watch nothing: with no observer the
// reports cost a test of a null pointer. ledctl's check attaches one and
// turns the reports into its diagnostics, so that what it says about a
// document is what the plugin does with it.
#ifndef TARVEL_DOCUMENT_OBSERVER_H
#define TARVEL_DOCUMENT_OBSERVER_H

#include <cstddef>
#include <string>

#include "Tarvel/LayoutTerms.h"
#include "Tarvel/LedConfigDef.h"

struct Generation;

namespace DocumentReport {

// A place in the document: the keys and element numbers from the root, as
// the parser descends. Each step lives on the parser's stack; an observer
// that keeps a place copies it with Text().
struct Path {
    const Path* pUp;
    const char* pszKey;  // a member of an object; null for an element of an array
    size_t uiIndex;      // the element's number, when pszKey is null

    static Path Root() { return Path{nullptr, nullptr, 0}; }
    Path Key(const char* key) const { return Path{this, key, 0}; }
    Path Element(size_t index) const { return Path{this, nullptr, index}; }
    bool IsRoot() const { return pUp == nullptr; }

    // "params.contents[1].triggerShow"; the root is "".
    std::string Text() const;
    // The same with every element number left out: "params.contents[].triggerShow".
    std::string Pattern() const;
};

// The kinds of value the parser asks for.
enum class Kind { Object, Array, Integer, String };

// Why the parser refuses a document.
enum class Refusal {
    NoText,            // the text is empty, or empty once converted
    NotJson,           // the JSON reader refuses the text
    TooDeep,           // it nests deeper than the reader goes
    Missing,           // a required key is missing or null
    WrongKind,         // a key holds another kind of value than the one asked for
    ColumnOutOfRange,  // a text field names a column outside 1 to FrameLimits::kMaxColumn
};

// Where the conversion to GB2312 cuts the document: the first character the
// screens' encoding has no code for. The plugin reads no further.
struct TextCut {
    size_t uiOffset;  // in the document as given, bytes
    size_t uiLength;  // of the character or escape as written there
    long lCodePoint;  // the character; -1 for bytes or escapes that are not well-formed text
    bool bZeroByte;   // a zero byte, which ends the text
    bool bEscape;     // written as a \u escape
};

// A colour as the parser reads it; iLine -1 is the document's default.
struct ColourRead {
    int iLine;
    bool bGiven;  // the colour object is there
    int iRed, iGreen, iBlue;
    int iCode;  // its FontColor code; FontColor_NO when it is none of the four
    int iSent;  // the code the line goes with, after the fall-back to the default
};

// A show mode or an alignment as the parser reads it; iLine -1 is the
// document's default.
struct ModeRead {
    int iLine;
    bool bGiven;         // the key is there
    int iValue;          // as written (0 when missing)
    VXPR_UINT8 ui8Kept;  // its low 8 bits
    VXPR_UINT8 ui8Used;  // show mode: the line's after the fall-back to the default; alignment: as kept
    VXPR_UINT8 ui8Code;  // show mode: the screens' code for it, 0 for none; alignment: 0
};

// ---- what the reports carry

// The document is refused with code: why, and the kind of value the parser
// asked for there.
struct RefusedKey {
    int code;
    Refusal why;
    Kind wanted;
};

// Alignment moved a static line's area from fromX to toX.
struct AlignedLine {
    int line;
    int fromX, toX;
    VXPR_UINT8 style;
};

// A line asks for centring or right alignment but moves: it is not aligned.
struct UnalignedLine {
    int line;
    VXPR_UINT8 style;
};

// A line the layout cannot place, and why; nothing of the document is sent.
struct LayoutFailure {
    int line;
    Layout::Fault fault;
    Layout::LineGeometry geometry;
};

// A line laid out: its corners and the text that goes into its section
// (before the budget and the section's limit).
struct LaidOutLine {
    int line;
    Layout::LineGeometry geometry;
    const std::string& text;
};

// The text a line's section carries: carried of text bytes, the rest cut at
// the section's limit or, with budget, left out for the frame's text budget.
struct SectionTextFit {
    int line;
    size_t text, carried;
    bool budget;
};

// The frame carries carried of the section's section bytes, in room bytes
// (dropped: the section was never packed, and no later line is laid out).
struct SectionRoomFit {
    int line;
    size_t section, carried, room;
    bool dropped;
};

// A field of the frame narrower than its value: what the screen is told.
struct SectionCountField {
    size_t lines;
    unsigned told;
};
struct ScreenSizeField {
    int width, height;
    unsigned widthTold, heightTold;
};
struct FontSizeField {
    int line;
    unsigned size, told;
};

class Observer {
public:
    virtual ~Observer() = default;

    // True: go on past a refusal and past a line that cannot be laid out, to
    // report everything; the document's verdict stays the first refusal.
    // False: stop at the first, as the plugin does.
    virtual bool WantsEverything() const { return false; }

    // ---- the parser

    // The parser looked the key up (whether it is there or not).
    virtual void KeyRead(const Path&) {}
    // The document is refused at that place.
    virtual void Refused(const Path& /*at*/, const RefusedKey&) {}
    // The conversion to GB2312 cuts the text.
    virtual void Cut(const TextCut&) {}
    // The protocol type and the generation it selects.
    virtual void Protocol(const Path&, const std::string& /*type*/, const Generation&) {}
    virtual void Colour(const Path&, const ColourRead&) {}
    virtual void ShowMode(const Path&, const ModeRead&) {}
    virtual void Alignment(const Path&, const ModeRead&) {}
    // A text field's column is already taken by an earlier field of the line.
    virtual void ColumnTaken(const Path& /*column*/, const Path& /*owner*/) {}
    // A "contents" element became this line record (texts in GB2312).
    virtual void LineRead(int /*line*/, const Path&, const CLineParam&) {}

    // ---- the frame builder, numbering lines from 0

    virtual void Aligned(const AlignedLine&) {}
    virtual void NotAligned(const UnalignedLine&) {}
    virtual void CannotLayOut(const LayoutFailure&) {}
    virtual void LaidOut(const LaidOutLine&) {}
    virtual void SectionText(const SectionTextFit&) {}
    virtual void SectionRoom(const SectionRoomFit&) {}
    // What the frame tells the screen where a field is narrower than the value.
    virtual void SectionCount(const SectionCountField&) {}
    virtual void ScreenSizeTold(const ScreenSizeField&) {}
    virtual void FontSizeTold(const FontSizeField&) {}
};

}  // namespace DocumentReport

#endif
