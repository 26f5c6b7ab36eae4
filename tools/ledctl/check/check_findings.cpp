/*
 * Turns what the plugin's parser, layout and frame reported about one document into worded
 * findings, each a refusal or a warning tied to a path and an offset in the source. WordReports()
 * makes one Wording for one run. Its constructor indexes the reports by line and by path, so that
 * later steps can look up what else is known of a line or key. Run() then goes from characters and
 * JSON shape through protocol, colours, show modes and alignments to the layout and the frame. The
 * frame step speaks only of a document that nothing before it refuses.
 */
#include "check_findings.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "Tarvel/DisplayCodes.h"
#include "Tarvel/DocumentParser.h"
#include "Tarvel/FrameLimits.h"
#include "Tarvel/LineMapping.h"
#include "string/utf8_to_gb2312.h"
#include "string/utf8coder.h"
#include "area_overlaps.h"

namespace ledctl {
namespace {

using DocumentReport::Kind;

// Character problems reported per document; a file that is not text at all
// would otherwise give one per byte.
const size_t kMaxCharProblems = 10;

std::string N(long long v) { return std::to_string(v); }

// "1 byte", "3 bytes"
std::string Count(long long n, const char* one) { return N(n) + " " + one + (n == 1 ? "" : "s"); }

// Takes the number of lines that follow the one named: 0 adds nothing, 3 adds " and the 3 after
// it".
std::string AndTheRest(size_t after) {
    return after == 0 ? std::string() : " and the " + N(static_cast<long long>(after)) + " after it";
}

// Kinds other than object, array and integer fall to the default and are worded as a string.
std::string KindName(Kind kind) {
    switch (kind) {
        case Kind::Object:
            return "an object";
        case Kind::Array:
            return "an array";
        case Kind::Integer:
            return "an integer";
        default:
            return "a string";
    }
}

// Values other than 0, 1 and 2 read as left too, in step with Alignments(), which says that the
// plugin aligns such a line left.
std::string AlignName(long long align) {
    switch (align) {
        case 1:
            return "centre";
        case 2:
            return "right";
        default:
            return "left";
    }
}

// Callers pass the style of an entry in m_aligned; a style other than 1 is worded as right
// alignment.
std::string Alignment(VXPR_UINT8 style) { return style == 1 ? "centring" : "right alignment"; }

// Begins with its own blank and is empty for a mode without a name, so callers append it straight
// to the number.
std::string ModeName(long long mode) {
    const char* name = LineMapping::ShowModeName(static_cast<int>(mode));
    return name != nullptr ? std::string(" (") + name + ")" : std::string();
}

// "show mode 7 (snow) has no code on the screens", "show mode 200 is none the screens know"
std::string WithoutCode(long long mode) {
    // The name separates the two cases: a mode that has one is known but has no code, a mode
    // without one is not known at all.
    const char* name = LineMapping::ShowModeName(static_cast<int>(mode));
    return "show mode " + N(mode) +
           (name != nullptr ? std::string(" (") + name + ") has no code on the screens"
                            : std::string(" is none the screens know"));
}

std::string Rgb(const DocumentReport::ColourRead& c) {
    return "(" + N(c.iRed) + ", " + N(c.iGreen) + ", " + N(c.iBlue) + ")";
}

// Follows Rgb() directly, hence the blank in front; the open end lets each caller add what the
// plugin does instead.
const char kNoneOfFour[] = " is none of red, green, blue and yellow; ";

// A character shown in quotes, unless it is blank or invisible.
std::string Shown(long cp) {
    std::string utf8;
    gb2312::AppendUtf8(static_cast<unsigned long>(cp), utf8);
    // Below 0xA1 lie the controls, ASCII and the no-break space; the other ranges are general
    // punctuation with its zero-width marks, the byte-order mark, the private use area and the
    // specials. Characters there are given by code point alone, since quotes around them could
    // look empty.
    const bool invisible = cp < 0xA1 || (cp >= 0x2000 && cp <= 0x206F) || cp == 0xFEFF ||
                           (cp >= 0xE000 && cp <= 0xF8FF) || (cp >= 0xFFF0 && cp <= 0xFFFF);
    return invisible ? CodePointName(cp) : "'" + utf8 + "' (" + CodePointName(cp) + ")";
}

// True when the character (one UTF-8 sequence) has a GB2312 code, by the plugin's own converter.
bool HasGb2312Code(const std::string& utf8) {
    // The zeroed buffer is what makes the answer readable: a first byte still zero after the call
    // means that no code was written.
    unsigned char out[8] = {0};
    // The converter takes a pointer to non-const bytes, so it gets a copy instead of the caller's
    // string.
    std::string in = utf8;
    UTF_8ToGB2312(out, sizeof out, reinterpret_cast<unsigned char*>(&in[0]), static_cast<int>(in.size()));
    return out[0] != 0;
}

// A GB2312 character (two bytes) in UTF-8, through the plugin's own converter.
std::string Gb2312Char(unsigned char lead, unsigned char trail) {
    unsigned char in[2] = {lead, trail};
    // The result is read back as a C string, so the zeros left in the buffer end it; a GB2312
    // character needs at most three bytes in UTF-8.
    unsigned char out[8] = {0};
    GB2312ToUTF_8(out, sizeof out, in, 2);
    return reinterpret_cast<const char*>(out);
}

// Holds references to the caller's reports, map and findings, so it must not outlive them. It is
// meant for a single Run(): m_screenReported is not reset afterwards.
class Wording {
public:
    Wording(const Reports& r, const SourceMap& map, Findings& found) : m_r(r), m_map(map), m_found(found) {
        // One line with a section to send is enough. Warnings about codes the plugin would send,
        // or about defaults without effect, are pointless when no line sends anything.
        for (const Reports::Line& line : r.lines) m_sends = m_sends || !line.record.m_strSec.empty();
        for (const DocumentReport::AlignedLine& a : r.aligned) m_aligned[a.line] = a;
        for (const Reports::Mode& m : r.showModes) {
            // A negative line marks the document's default, which is no line's own entry. The
            // value stored is the mode in use for the line, which HowTextFalls() needs, not the
            // one written in its key.
            if (m.read.iLine >= 0) m_lineMode[m.read.iLine] = m.read.ui8Used;
        }
        for (const DocumentReport::SectionTextFit& t : r.sectionTexts) m_sectionText[t.line] = t;
        for (const Reports::Refused& refusal : r.refusals) m_refusedPaths.insert(refusal.path);
        // With no layouts at all this is true, so an empty list does not silence Frame().
        m_laidOutAll =
            std::none_of(r.layouts.begin(), r.layouts.end(), [](const Reports::Placement& l) { return !l.laidOut; });
    }

    void Run();

private:
    Spot At(const std::string& path, bool atKey = false) const { return Spot{path, m_map.Offset(path, atKey)}; }
    // An index without a record still gets a path, built from the number, so that a finding about
    // it can be worded and placed.
    std::string LinePath(int line) const {
        return line >= 0 && static_cast<size_t>(line) < m_r.lines.size() ? m_r.lines[line].path
                                                                         : "params.contents[" + N(line) + "]";
    }
    // The rest is given relative to triggerShow: "textArea.x" becomes the line's path followed by
    // ".triggerShow.textArea.x".
    std::string Key(int line, const char* rest) const { return LinePath(line) + ".triggerShow." + rest; }
    // The line's text fields, or the deepest holder there is.
    Spot TextSpot(int line) const;
    // True when a refusal concerns the key at path or something inside it.
    bool RefusedWithin(const std::string& path) const;
    // "13 is", or "missing, and 0 is" for a key that reads as 0.
    std::string Value(const std::string& path, long long value, const char* verb) const;
    // A key that is there and not null.
    bool Given(const std::string& path) const {
        const Json::Value* v = m_map.Find(path);
        return v != nullptr && !v->isNull();
    }

    void Cuts();
    void Refusals();
    void Protocol();
    void Colours();
    void ShowModes();
    void Alignments();
    void Taken();
    void Layouts();
    void Fault(const Reports::Placement& l);
    void Overlaps();
    void WideLetters();
    void HowTextFalls(const Reports::Placement& l);
    void Frame();

    const Reports& m_r;
    const SourceMap& m_map;
    Findings& m_found;
    // Whether at least one line has section text to send.
    bool m_sends = false;
    bool m_laidOutAll = true;
    // Set by the first refusal over a screen without columns or rows, and shared by both, so that
    // the fault is told once and not again for each line.
    bool m_screenReported = false;
    std::map<int, DocumentReport::AlignedLine> m_aligned;
    // The show mode in use, by line; a line without an entry is not judged for how its text fits.
    std::map<int, VXPR_UINT8> m_lineMode;
    std::map<int, DocumentReport::SectionTextFit> m_sectionText;
    std::set<std::string> m_refusedPaths;  // where the refusals are, in order
};

// Tries the two text lists in this order, then triggerShow, then the line itself, so the finding
// points at something the document really contains. A list counts as soon as its key is found,
// whatever it holds.
Spot Wording::TextSpot(int line) const {
    for (const char* key : {"tagTexts", "customTexts"}) {
        const std::string path = Key(line, key);
        if (m_map.Find(path) != nullptr) return At(path);
    }
    const std::string trigger = LinePath(line) + ".triggerShow";
    return At(m_map.Find(trigger) != nullptr ? trigger : LinePath(line));
}

// Lets the colour, mode and alignment steps pass over a key that Refusals() already reports, so
// that one mistake does not give two findings.
bool Wording::RefusedWithin(const std::string& path) const {
    // The path itself, or the first path after path + "." or path + "[" in
    // their order, if it begins with it.
    if (m_refusedPaths.count(path) != 0) return true;
    // The separator belongs to the prefix: for the path "a.color", a refusal at "a.color.red" or
    // "a.color[0]" counts, but one at "a.colors" does not.
    for (const char next : {'.', '['}) {
        const std::string below = path + next;
        // In a sorted set the strings that begin with below follow directly from its own place, so
        // looking at the first of them settles the question.
        const auto it = m_refusedPaths.lower_bound(below);
        if (it != m_refusedPaths.end() && it->compare(0, below.size(), below) == 0) return true;
    }
    return false;
}

// For a key that is absent or null the value passed in is not used; the wording says 0 outright,
// as such a key reads as 0.
std::string Wording::Value(const std::string& path, long long value, const char* verb) const {
    return (Given(path) ? N(value) : std::string("missing, and 0")) + verb;
}

// The steps do not build on each other's findings, since each reads the reports and the source
// map; the order here is just the order in which findings are added.
void Wording::Run() {
    Cuts();
    Refusals();
    Protocol();
    Colours();
    ShowModes();
    Alignments();
    Taken();
    Layouts();
    WideLetters();
    Frame();
}

void Wording::Cuts() {
    // Works on a copy, as the reports are const. Sorting by offset makes the limit below keep the
    // earliest problems in the document.
    std::vector<DocumentReport::TextCut> cuts = m_r.cuts;
    std::sort(cuts.begin(), cuts.end(), [](const DocumentReport::TextCut& a, const DocumentReport::TextCut& b) {
        return a.uiOffset < b.uiOffset;
    });
    const std::string& bytes = m_map.Source().Bytes();
    const size_t rootEnd = m_map.RootEnd();
    size_t reported = 0;
    for (const DocumentReport::TextCut& cut : cuts) {
        // The counter is compared before it grows, so ten cuts are worded and the eleventh ends
        // the loop. A byte-order mark counts as one of the ten.
        if (reported++ == kMaxCharProblems) break;
        // The same character further on in the document is an ordinary one without a GB2312 code
        // and takes the general wording below. The mark at the start belongs to no value, so its
        // finding is built by hand without a path.
        if (cut.uiOffset == 0 && cut.lCodePoint == 0xFEFF && m_map.Source().HasByteOrderMark()) {
            Diagnostic bom;
            bom.refusal = RefusingStep::Intake;
            bom.code = CodeText(DocumentCode::kValue);
            bom.what = "byte-order mark at the start";
            bom.message = bom.what + ": the plugin refuses the document";
            m_found.Add(bom);
            continue;
        }
        // What lies past the end of the root value is only warned about, whereas the same problem
        // inside the document is an error.
        const bool after = cut.uiOffset >= rootEnd;
        std::string path;
        std::string which;
        if (!after) {
            // Besides returning the value, the call fills path, which the error below uses for its
            // spot.
            const Json::Value* v = m_map.ValueAt(cut.uiOffset, path);
            if (v != nullptr && v->isString()) {
                // Characters of the text before this one, from after the opening quote.
                size_t n = 1;
                // Walks the source from the byte after the opening quote, one character at a time.
                // With the quote at offset 10, two ASCII letters and the cut at 13, i goes 11, 12,
                // 13 and n ends at 3: the third character, as written in the source.
                for (size_t i = m_map.Start(*v) + 1; i < cut.uiOffset; ++n) i += DecodeUtf8At(bytes, i).length;
                which = ", character " + N(static_cast<long long>(n)) + " of the text,";
            }
        }
        std::string message;
        // The order of these cases matters: a zero byte is told first, and a negative code point
        // then means a lone surrogate if it was written as an escape and a broken byte if it was
        // not. What remains is a real character that GB2312 lacks.
        if (cut.bZeroByte) {
            message = "a zero byte" + which + (after ? "" : " ends the document");
        } else if (cut.lCodePoint < 0 && cut.bEscape) {
            message = bytes.substr(cut.uiOffset, cut.uiLength) + which + " is a lone surrogate, not a character";
        } else if (cut.lCodePoint < 0) {
            char buf[64];
            // The cast keeps a byte such as 0xE9 from being sign-extended where char is signed,
            // which would print it as 0xFFFFFFE9.
            snprintf(buf, sizeof buf, "byte 0x%02X", static_cast<unsigned char>(bytes[cut.uiOffset]));
            message = std::string(buf) + which + " is not UTF-8";
        } else {
            // For an escape both forms are shown, the character and the text as written, because
            // the reader will find only the latter in the file.
            message = Shown(cut.lCodePoint) +
                      (cut.bEscape ? ", written " + bytes.substr(cut.uiOffset, cut.uiLength) : "") + which +
                      " has no GB2312 code";
        }
        if (after) {
            m_found.Warning(Spot{"", cut.uiOffset}, message + " after the end of the document; the plugin ignores it");
        } else {
            // Both consequences end in a refusal; they differ in whether the plugin stops reading
            // or cuts the text itself.
            const char* consequence = cut.bZeroByte ? "the plugin reads no further and refuses it"
                                                    : "the plugin cuts the document here and refuses it";
            m_found.Report(Severity::Error, RefusingStep::Intake, DocumentCode::kValue, Spot{path, cut.uiOffset},
                           message, consequence);
        }
    }
}

// Words each reason the parser gave for refusing. The value at the path may be gone or null, so
// wherever its text is quoted there is a fallback for a null v.
void Wording::Refusals() {
    for (const Reports::Refused& r : m_r.refusals) {
        const Json::Value* v = m_map.Find(r.path);
        switch (r.key.why) {
            case DocumentReport::Refusal::NoText:
                // If characters were cut, Cuts() has already told why no text was left, and
                // calling the document empty as well would mislead.
                if (m_r.cuts.empty()) m_found.Refused(r.key.code, Spot{"", 0}, "the document is empty");
                break;
            case DocumentReport::Refusal::NotJson:
                // Both the place and the message come from the source map's own parse, so there is
                // something to word only if that parse failed too.
                if (!m_map.Parsed()) {
                    m_found.Refused(r.key.code, Spot{"", m_map.SyntaxErrorOffset()},
                                    "not JSON: " + m_map.SyntaxError());
                }
                break;
            case DocumentReport::Refusal::TooDeep:
                m_found.Refused(r.key.code, Spot{"", m_map.Base()},
                                "nests deeper than " + N(kDocumentMaxNesting) + " levels");
                break;
            case DocumentReport::Refusal::Missing:
                m_found.Refused(r.key.code, At(r.path), "missing");
                break;
            case DocumentReport::Refusal::ColumnOutOfRange:
                m_found.Refused(r.key.code, At(r.path),
                                (v != nullptr ? m_map.Raw(*v) : std::string("the column")) + " is outside 1 to " +
                                    N(FrameLimits::kMaxColumn));
                break;
            case DocumentReport::Refusal::WrongKind: {
                const std::string found = v != nullptr ? m_map.Describe(*v) : std::string("null");
                std::string message;
                // A path ending in "]" names an element of a list, and what stands before its last
                // "[" is the list: "...tagTexts[3]" gives "...tagTexts". Elements of the two text
                // lists get a message that names the keys they need, instead of the plain "an
                // object".
                const size_t close = r.path.size() > 0 && r.path.back() == ']' ? r.path.rfind('[') : std::string::npos;
                const std::string list = close == std::string::npos ? std::string() : r.path.substr(0, close);
                if (r.path.empty()) {
                    // The length test comes first so that the subtraction cannot wrap below zero;
                    // 8 and 11 are the lengths of the two names compared.
                    message = "the document must be an object, not " + found;
                } else if (list.size() > 8 && list.compare(list.size() - 8, 8, "tagTexts") == 0) {
                    message = "must be an object with column and tagText, not " + found;
                } else if (list.size() > 11 && list.compare(list.size() - 11, 11, "customTexts") == 0) {
                    message = "must be an object with column and customText, not " + found;
                } else {
                    message = "must be " + KindName(r.key.wanted) + ", not " + found;
                }
                m_found.Refused(r.key.code, At(r.path, true), message);
                break;
            }
        }
    }
}

void Wording::Protocol() {
    if (!m_r.protocolRead) return;
    const std::string& t = m_r.protocol;
    std::string folded;
    // Drops blanks and lowers letters. A type that equals the V6 name after this but not before
    // differs from it only in case or blanks.
    for (char ch : t) {
        // isspace and tolower accept only unsigned char values and EOF, and a byte of a hanzi is
        // negative where char is signed.
        if (!isspace(static_cast<unsigned char>(ch)))
            folded += static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    }
    const std::string v6 = kGenerationV6.pszTypeName;
    const std::string v5 = kGenerationV5.pszTypeName;
    const Json::Value* v = m_map.Find(m_r.protocolPath);
    const std::string written = v != nullptr ? m_map.Raw(*v) : "\"" + t + "\"";
    // The near miss must be tested before the general case, which it would also satisfy, because
    // its message can name the exact mistake. Either way the plugin takes the screen for a V5 one.
    if (t != v6 && folded == v6) {
        m_found.Warning(At(m_r.protocolPath, true),
                        written + " is not \"" + v6 +
                            "\" (letter case and blanks count); the plugin takes the screen for a V5 one");
    } else if (t != v6 && t != v5) {
        m_found.Warning(At(m_r.protocolPath, true), written +
                                                        " is no protocol type the plugin knows; it takes the screen "
                                                        "for a V5 one (\"" +
                                                        v5 + "\"), and a V6 screen is \"" + v6 + "\"");
    }
}

void Wording::Colours() {
    const Reports::Colour* def = nullptr;
    // The default is looked up in a pass of its own, since the lines below are judged against it
    // wherever it stands in the list.
    for (const Reports::Colour& c : m_r.colours) {
        if (c.read.iLine < 0) def = &c;
    }
    if (def != nullptr && !RefusedWithin(def->path) && def->read.bGiven && def->read.iCode == FontColor_NO) {
        m_found.Warning(At(def->path),
                        Rgb(def->read) + kNoneOfFour + "lines without a colour of their own get colour code 0");
    }
    // Given and recognised are kept apart: a default that is written but matches no colour cannot
    // stand in for a line's colour, yet it must not be called missing.
    const bool defaultGiven = def != nullptr && def->read.bGiven;
    const bool defaultRecognised = def != nullptr && def->read.iCode != FontColor_NO;
    const std::string defaultPath = def != nullptr ? def->path : std::string("params.fontConfig.color");
    for (const Reports::Colour& c : m_r.colours) {
        if (c.read.iLine < 0 || RefusedWithin(c.path)) continue;
        // A line whose own colour matches none of the four falls back on the default if that one
        // is recognised, and to code 0 otherwise.
        if (c.read.bGiven && c.read.iCode == FontColor_NO) {
            m_found.Warning(At(c.path), Rgb(c.read) + kNoneOfFour +
                                            (defaultRecognised ? "the plugin uses " + defaultPath + " instead"
                                                               : std::string("the plugin sends colour code 0")));
        } else if (!c.read.bGiven && !defaultGiven && m_sends) {
            // Only a colour missing in both places is told here. A default that is present but not
            // recognised already has its own warning above, and repeating it for each line would
            // add nothing.
            m_found.Warning(At(c.path),
                            "missing, and " + defaultPath + " gives none either; the plugin sends colour code 0");
        }
    }
}

void Wording::ShowModes() {
    auto cut = [this](const Reports::Mode& m) {
        // A difference between the value written and the one kept means that the 8-bit field lost
        // part of it, such as 263 kept as 7.
        if (!m.read.bGiven || m.read.iValue == m.read.ui8Kept) return;
        m_found.Warning(At(m.path), N(m.read.iValue) + " does not fit the field's 8 bits; the plugin keeps " +
                                        N(m.read.ui8Kept) + ModeName(m.read.ui8Kept));
    };
    const Reports::Mode* def = nullptr;
    for (const Reports::Mode& m : m_r.showModes) {
        if (m.read.iLine < 0) def = &m;
    }
    // 0 stands for no show mode, so a document without a default behaves here like one whose
    // default is 0.
    const VXPR_UINT8 fallback = def != nullptr ? def->read.ui8Kept : 0;
    if (def != nullptr && !RefusedWithin(def->path)) {
        cut(*def);
        // A default of 0 is passed over: it names no mode, so it cannot be a mode without a code.
        if (fallback != 0 && def->read.ui8Code == 0) {
            m_found.Warning(At(def->path),
                            WithoutCode(fallback) + "; lines without a show mode of their own get show code 0");
        }
    }
    const std::string defaultPath = def != nullptr ? def->path : std::string("params.showConfig.showMode");
    for (const Reports::Mode& m : m_r.showModes) {
        if (m.read.iLine < 0 || RefusedWithin(m.path)) continue;
        cut(m);
        // Decided by the kept value, not the written one: 256 is kept as 0, so the line is warned
        // about by cut() and then counts as having no mode of its own.
        if (m.read.ui8Kept != 0) {
            if (m.read.ui8Code == 0)
                m_found.Warning(At(m.path), WithoutCode(m.read.ui8Kept) + "; the plugin sends show code 0");
        } else if (fallback == 0 && m_sends) {
            // Reached only if neither the line nor the default names a mode, and told only if
            // something is sent.
            m_found.Warning(At(m.path), "no show mode here or in " + defaultPath + "; the plugin sends show code 0");
        }
    }
}

void Wording::Alignments() {
    const Reports::Mode* def = nullptr;
    bool someLineWithout = false;
    for (const Reports::Mode& m : m_r.alignments) {
        if (m.read.iLine < 0) {
            def = &m;
            continue;
        }
        // Noted before the line can be skipped, because the warning after the loop depends on the
        // lines that give no horAlign.
        someLineWithout = someLineWithout || !m.read.bGiven;
        if (!m.read.bGiven || RefusedWithin(m.path)) continue;
        const VXPR_UINT8 kept = m.read.ui8Kept;
        // Both this and the next warning can come for one key: 263 kept as 7 does not fit the
        // field, and 7 is none of the three alignments either.
        if (m.read.iValue != kept) {
            m_found.Warning(At(m.path), N(m.read.iValue) + " does not fit the field's 8 bits; the plugin keeps " +
                                            N(kept) + " (" + AlignName(kept) + ")");
        }
        if (kept > 2) {
            m_found.Warning(At(m.path), N(kept) +
                                            " is none of 0 (left), 1 (centre) and 2 (right); the plugin aligns "
                                            "the line left");
        }
    }
    // The default is mentioned only where someone could expect it to act: it is given and not 0,
    // some line has no horAlign of its own, and there is text to send.
    if (def != nullptr && !RefusedWithin(def->path) && m_sends && someLineWithout && def->read.bGiven &&
        def->read.iValue != 0) {
        m_found.Warning(At(def->path), "has no effect; the plugin aligns a line without a horAlign of its own left");
    }
}

void Wording::Taken() {
    for (const Reports::Taken& t : m_r.taken) {
        const Json::Value* v = m_map.Find(t.column);
        // Placed at the column of the text that loses; the owner named in the message is the one
        // that is shown.
        m_found.Warning(At(t.column), "column " + (v != nullptr ? m_map.Raw(*v) : std::string("?")) + " is taken by " +
                                          t.owner + "; the plugin shows that text, not this one");
    }
}

void Wording::Layouts() {
    for (const DocumentReport::UnalignedLine& n : m_r.notAligned) {
        m_found.Warning(At(Key(n.line, "showConfig.horAlign")),
                        "only static lines (show mode 1) are aligned; the plugin draws this one from its area's left "
                        "edge");
    }
    // A line is either laid out and judged for how its text falls, or has a fault that refuses it.
    // Overlaps() runs after them because it compares lines with each other.
    for (const Reports::Placement& l : m_r.layouts) {
        if (l.laidOut) {
            HowTextFalls(l);
        } else {
            Fault(l);
        }
    }
    Overlaps();
}

// Two laid-out lines whose areas share a pixel: the screen draws one over the other.
void Wording::Overlaps() {
    // The two lists run in parallel and leave out lines without a layout, so k counts laid-out
    // lines; the line's number in the document is l.line.
    std::vector<const Reports::Placement*> placed;
    std::vector<Area> areas;
    for (const Reports::Placement& l : m_r.layouts) {
        if (!l.laidOut) continue;
        const Layout::LineGeometry& g = l.geometry;
        placed.push_back(&l);
        areas.push_back(Area{g.iX, g.iY, g.iXEnd, g.iYEnd});
    }
    // Each line with the first line placed before it that it overlaps.
    const std::vector<size_t> first = FirstEarlierOverlaps(areas);
    for (size_t k = 0; k < placed.size(); ++k) {
        // A line is warned about once at most, against the earliest line it meets: if the third
        // overlaps both the first and the second, only the first is named.
        if (first[k] == std::string::npos) continue;
        const Reports::Placement& l = *placed[k];
        const Reports::Placement* earlier = placed[first[k]];
        const Layout::LineGeometry& g = l.geometry;
        const Layout::LineGeometry& e = earlier->geometry;
        m_found.Warning(At(Key(l.line, "textArea")),
                        "its area on the screen, (" + N(g.iX) + "," + N(g.iY) + ")-(" + N(g.iXEnd) + "," + N(g.iYEnd) +
                            "), overlaps that of " + LinePath(earlier->line) + ", (" + N(e.iX) + "," + N(e.iY) + ")-(" +
                            N(e.iXEnd) + "," + N(e.iYEnd) + "); the screen draws the two over each other");
    }
}

// A Latin letter the screens have in GB2312 only as a full-width character
// ("Café": the é) is drawn as wide as a hanzi, beside narrow ASCII letters.
void Wording::WideLetters() {
    for (const Reports::Line& line : m_r.lines) {
        for (const char* list : {"tagTexts", "customTexts"}) {
            const std::string listPath = line.path + ".triggerShow." + list;
            const Json::Value* fields = m_map.Find(listPath);
            // A list that is missing or of another kind has no fields to look through.
            if (fields == nullptr || !fields->isArray()) continue;
            for (Json::ArrayIndex j = 0; j < fields->size(); ++j) {
                const std::string textPath = listPath + "[" + N(j) + "]." + (list[0] == 't' ? "tagText" : "customText");
                const Json::Value* text = m_map.Find(textPath);
                if (text == nullptr || !text->isString()) continue;
                const std::string value = text->asString();
                // Advances by the length of each decoded character, so i stays at the start of
                // one.
                for (size_t i = 0; i < value.size();) {
                    const Utf8Char c = DecodeUtf8At(value, i);
                    // From 0xC0 to 0x24F lie the accented and extended Latin letters; 0xD7 and
                    // 0xF7 are the multiplication and division signs in their midst.
                    const bool latin =
                        c.codePoint >= 0xC0 && c.codePoint <= 0x24F && c.codePoint != 0xD7 && c.codePoint != 0xF7;
                    // Letters without a GB2312 code are left out, as they cannot be drawn wide;
                    // the wording of those belongs to Cuts().
                    if (latin && HasGb2312Code(value.substr(i, c.length))) {
                        m_found.Warning(At(textPath, true),
                                        "'" + value.substr(i, c.length) +
                                            "' is drawn full-width, as wide as a hanzi: GB2312 has it in no narrow "
                                            "form; its letter without the mark stays narrow");
                        // One warning per text is enough. This leaves only the loop over the
                        // characters, so the next field is still looked at.
                        break;
                    }
                    i += c.length;
                }
            }
        }
    }
}

// Finds the key to blame for a line that could not be laid out. The geometry tells which limit was
// hit, and the line's record gives the coordinates to quote.
void Wording::Fault(const Reports::Placement& l) {
    const Layout::LineGeometry& g = l.geometry;
    // The cast turns a negative line number into a huge one, so this single comparison rejects
    // both ends; the geometry's own start then stands in for the record's.
    const CLineParam* record = static_cast<size_t>(l.line) < m_r.lines.size() ? &m_r.lines[l.line].record : nullptr;
    const long long givenX = record != nullptr ? record->stArea.iXBegin : g.stArea.iXBegin;
    const long long givenY = record != nullptr ? record->stArea.iYBegin : g.stArea.iYBegin;
    const std::string font = N(g.iFontSize);
    const std::string sizePath = Key(l.line, "fontConfig.size");
    const std::string widthPath = Key(l.line, "textArea.regionWidth");
    const std::string heightPath = Key(l.line, "textArea.regionHeight");
    const std::string xPath = Key(l.line, "textArea.x");
    const std::string yPath = Key(l.line, "textArea.y");
    const int code = DocumentCode::kValue;
    switch (l.fault) {
        case Layout::Fault::FontTooSmall:
            m_found.Refused(code, At(sizePath),
                            Given(sizePath) ? "font size " + font + " is below 2"
                                            : std::string("missing, so the line has no font size"));
            break;
        // The least width and height are two pixels below the font size: size 16 needs 14.
        case Layout::Fault::TooNarrow:
            m_found.Refused(code, At(widthPath),
                            Value(widthPath, g.stArea.iLength, " is") + " too narrow for font size " + font +
                                ", which needs at least " + N(g.iFontSize - 2));
            break;
        case Layout::Fault::TooLow:
            m_found.Refused(code, At(heightPath),
                            Value(heightPath, g.stArea.iHeight, " is") + " too low for font size " + font +
                                ", which needs at least " + N(g.iFontSize - 2));
            break;
        case Layout::Fault::EndsBeforeBegins:
            // The end lies before the begin on one of the two axes; x is looked at first, and
            // otherwise the fault is in y.
            if (g.iXEnd < g.iX) {
                // Tells whether the area's own width or the screen's edge is to blame. On a screen
                // 128 wide, x 100 with width 0 gives 100, so the width is; x 130 with width 20
                // gives 150, so the edge is. The sum is made in long long to keep large values
                // from overflowing.
                const bool clipped = static_cast<long long>(g.iX) + g.stArea.iLength >= g.iScreenWidth;
                if (!clipped) {
                    m_found.Refused(code, At(widthPath),
                                    Value(widthPath, g.stArea.iLength, " leaves") + " the area no column");
                } else if (g.iScreenWidth < 1) {
                    // A screen without columns fails its lines for the same reason, so the first
                    // refusal stands for the rest.
                    if (!m_screenReported) {
                        m_found.Refused(code, At("params.width"), N(g.iScreenWidth) + " leaves no column for a line");
                    }
                    m_screenReported = true;
                } else if (m_aligned.count(l.line) != 0) {
                    // The alignment has set the start, so horAlign is blamed and not the x that
                    // the document gives.
                    const DocumentReport::AlignedLine& a = m_aligned.at(l.line);
                    m_found.Refused(code, At(Key(l.line, "showConfig.horAlign")),
                                    Alignment(a.style) + " moves the area to x " + N(a.toX) +
                                        ", at or beyond the screen's right edge (width " + N(g.iScreenWidth) + ")");
                } else {
                    m_found.Refused(
                        code, At(xPath),
                        N(givenX) + " is at or beyond the screen's right edge (width " + N(g.iScreenWidth) + ")");
                }
            } else {
                // The same test for the rows. There is no case for alignment here, as it moves a
                // line only in x.
                const bool clipped = static_cast<long long>(g.iY) + g.stArea.iHeight >= g.iScreenHeight;
                if (!clipped) {
                    m_found.Refused(code, At(heightPath),
                                    Value(heightPath, g.stArea.iHeight, " leaves") + " the area no row");
                } else if (g.iScreenHeight < 1) {
                    if (!m_screenReported) {
                        m_found.Refused(code, At("params.height"), N(g.iScreenHeight) + " leaves no row for a line");
                    }
                    m_screenReported = true;
                } else {
                    m_found.Refused(
                        code, At(yPath),
                        N(givenY) + " is at or below the screen's bottom edge (height " + N(g.iScreenHeight) + ")");
                }
            }
            break;
        case Layout::Fault::OffScreen:
            // With both coordinates off the screen only x is named; a start that is not left of
            // the screen is taken to be above it.
            if (g.iX < 0) {
                m_found.Refused(code, At(xPath), N(givenX) + " is left of the screen");
            } else {
                m_found.Refused(code, At(yPath), N(givenY) + " is above the screen");
            }
            break;
        case Layout::Fault::NoText:
            m_found.Refused(code, TextSpot(l.line), "no text, next to lines with text");
            break;
        case Layout::Fault::EmptyRow:
            // Both end columns count, hence the 1: from x 122 to 127 there are 6 columns, too few
            // for one byte of font size 16, which is 8 wide.
            m_found.Refused(code, At(xPath),
                            "from x " + N(g.iX) + " the area keeps " + N(g.iXEnd - g.iX + 1) +
                                " columns before the screen's right edge, less than a character of "
                                "font size " +
                                font + ", and its text breaks lines");
            break;
    }
}

// Judges a laid-out line: first where its start landed, then whether its section carries the text,
// and last, for text that stays in place, how it falls into the rows of the area.
void Wording::HowTextFalls(const Reports::Placement& l) {
    const Layout::LineGeometry& g = l.geometry;
    const CLineParam* record = static_cast<size_t>(l.line) < m_r.lines.size() ? &m_r.lines[l.line].record : nullptr;
    if (record == nullptr) return;
    const long long areaX = record->stArea.iXBegin;
    const long long areaWidth = record->stArea.iLength;
    const auto aligned = m_aligned.find(l.line);
    // The area's last column is its start plus its width less 1, so x 20 with width 50 covers 20
    // to 69 and an aligned start at 70 is already outside.
    if (aligned != m_aligned.end() && (g.iX < areaX || g.iX > areaX + areaWidth - 1)) {
        m_found.Warning(At(Key(l.line, "showConfig.horAlign")),
                        Alignment(aligned->second.style) + " puts the text at x " + N(g.iX) + ", outside its area (x " +
                            N(areaX) + " to " + N(areaX + areaWidth - 1) +
                            "); the plugin counts the aligned start from the screen's left edge");
    }
    if (aligned == m_aligned.end() && areaX < 0) {
        m_found.Warning(At(Key(l.line, "textArea.x")), N(areaX) + " is left of the screen; the plugin snaps it to 0");
    }
    const auto text = m_sectionText.find(l.line);
    // Only texts cut at the limit of a single section are told here; those that ran into the
    // budget of the whole frame are left to Frame().
    if (text != m_sectionText.end() && !text->second.budget) {
        m_found.Warning(TextSpot(l.line),
                        "the text is " + N(static_cast<long long>(text->second.text)) + " bytes" +
                            (record->m_strDisContent.find('\n') != std::string::npos ? " after the blank fill" : "") +
                            "; a section carries at most " + N(TARVEL_SECTION_TEXT_MAX) +
                            ", the plugin sends the first " + N(static_cast<long long>(text->second.carried)));
    }
    // Text that stays in place must fit its area; moving text is not judged here.
    const auto mode = m_lineMode.find(l.line);
    // No entry for the line, or no row for its mode, leaves row null, and the text is then not
    // judged for fit.
    const DisplayCodes::ShowModeRow* row = mode == m_lineMode.end() ? nullptr : DisplayCodes::ShowModeOf(mode->second);
    if (row == nullptr || !row->textInPlace) return;
    // If the section carries only part of the text, that part is what the area has to hold.
    const long long shown = text != m_sectionText.end() ? static_cast<long long>(text->second.carried)
                                                        : static_cast<long long>(l.text.size());
    // Each byte takes half the font size in width: at size 16 an ASCII letter is 8 wide and a
    // hanzi, two bytes, 16.
    const long long cell = g.iFontSize / 2;
    // Bytes that do not fit whole are dropped: 100 columns at 8 each give 12 bytes in a row.
    const long long bytesPerRow = cell > 0 ? (static_cast<long long>(g.iXEnd) - g.iX + 1) / cell : 0;
    // Rounded up, so a row that is only partly inside counts: 40 pixels at font size 16 give 55 /
    // 16, which is 3 rows.
    const long long rows = (static_cast<long long>(g.iYEnd) - g.iY + 1 + g.iFontSize - 1) / g.iFontSize;
    // Besides telling the fault, the return protects the divisions by bytesPerRow below.
    if (bytesPerRow <= 0) {
        m_found.Warning(TextSpot(l.line), "the area is narrower than a character of font size " + N(g.iFontSize) +
                                              "; the screen shows none of the text");
        return;
    }
    const long long capacity = bytesPerRow * rows;
    if (shown > capacity) {
        // Rounded up to whole rows. With 30 bytes, 12 to a row and 2 rows, the capacity is 24, the
        // text needs 41 / 12 = 3 rows, and its last 6 bytes are left out.
        const long long needed = (shown + bytesPerRow - 1) / bytesPerRow;
        m_found.Warning(TextSpot(l.line), "the text takes " + Count(needed, "row") + " of " +
                                              Count(bytesPerRow, "byte") + ", the area shows " + N(rows) +
                                              "; the screen leaves the last " + Count(shown - capacity, "byte") +
                                              " out");
    }
    const long long visible = std::min(shown, capacity);
    // Must walk from the start of the text, since both bytes of a hanzi have the high bit set and
    // cannot be told apart in the middle. The bound p + 1 keeps the second byte within what is
    // visible.
    for (long long p = 0; p + 1 < visible; ++p) {
        const unsigned char lead = static_cast<unsigned char>(l.text[static_cast<size_t>(p)]);
        if (lead < 0x80) continue;
        // The first byte sits in the last place of its row: with 12 bytes to a row, a hanzi at p
        // 11 ends row 1 and begins row 2. The first such character ends the search.
        if (p % bytesPerRow == bytesPerRow - 1) {
            const unsigned char trail = static_cast<unsigned char>(l.text[static_cast<size_t>(p + 1)]);
            m_found.Warning(TextSpot(l.line), "'" + Gb2312Char(lead, trail) +
                                                  "' falls on two rows (its bytes end row " + N(p / bytesPerRow + 1) +
                                                  " and begin row " + N(p / bytesPerRow + 2) +
                                                  "); the screen draws it in two halves");
            return;
        }
        ++p;  // the second byte of the character
    }
}

void Wording::Frame() {
    // Characters past the end of the document do not count, because the plugin ignores them and
    // still sends.
    const bool cut = std::any_of(m_r.cuts.begin(), m_r.cuts.end(),
                                 [this](const DocumentReport::TextCut& c) { return c.uiOffset < m_map.RootEnd(); });
    // What the frame makes of the lines is told only of a document the plugin would send.
    if (!m_r.refusals.empty() || cut || !m_laidOutAll) return;
    if (!m_sends) {
        m_found.Warning(At("params.contents"),
                        "no line carries text; the plugin accepts the document and sends nothing");
        return;
    }
    const size_t n = m_r.lines.size();
    // An 8-bit count holds at most 255, so 300 lines, for example, would be told as 44.
    if (m_r.sectionCount.lines > 0xFF) {
        m_found.Warning(At("params.contents"), N(static_cast<long long>(m_r.sectionCount.lines)) +
                                                   " lines; the frame counts its sections in 8 bits and says " +
                                                   N(m_r.sectionCount.told));
    }
    // The first line the frame does not carry whole: from it on the room of
    // the sections decides, whatever the text budget left them.
    const DocumentReport::SectionRoomFit* room =
        m_r.sectionRooms.empty()
            ? nullptr
            : &*std::min_element(m_r.sectionRooms.begin(), m_r.sectionRooms.end(),
                                 [](const DocumentReport::SectionRoomFit& a, const DocumentReport::SectionRoomFit& b) {
                                     return a.line < b.line;
                                 });
    // The number of leading lines that the frame carries whole, which is also the index of the
    // first one it does not; without a room report that is the full count.
    const size_t whole = room != nullptr ? static_cast<size_t>(room->line) : n;
    for (const DocumentReport::SectionTextFit& t : m_r.sectionTexts) {
        // Texts cut at the limit of a single section are passed over here, as HowTextFalls() has
        // told them.
        if (!t.budget) continue;
        // Past the budget a line's section goes without text, and so does
        // every later one, as far as the sections' room carries them.
        const size_t line = static_cast<size_t>(t.line);
        const std::string budget = "the frame's text budget (" + N(FrameLimits::kBudgetPerLine) +
                                   " bytes a line and the text, " + N(FrameLimits::kTextBudget) +
                                   " in all) runs out here";
        // Counts only up to the last line with room: if the budget ends at index 5 and 8 lines are
        // carried whole, this line and the 2 after it go without text.
        if (line < whole) {
            // In the branches after this one room cannot be null: without it whole equals the
            // number of lines, and a line's index lies below that.
            m_found.Warning(At(LinePath(t.line)),
                            budget + "; the plugin sends this line" + AndTheRest(whole - 1 - line) + " without text");
        } else if (room->dropped) {
            m_found.Warning(At(LinePath(t.line)), budget +
                                                      ", where the V5 frame has no room left for the line (its "
                                                      "sections share " +
                                                      N(static_cast<long long>(room->room)) +
                                                      " bytes); the plugin drops it" + AndTheRest(n - 1 - line));
        } else {
            m_found.Warning(At(LinePath(t.line)), budget + ", past the room of the frame's sections (they share " +
                                                      N(static_cast<long long>(room->room)) +
                                                      " bytes); the screen gets none of this line" +
                                                      AndTheRest(n - 1 - line));
        }
        // The first line at which the budget runs out speaks for the later ones, which its message
        // already counts.
        break;
    }
    if (room != nullptr) {
        const DocumentReport::SectionRoomFit& s = *room;
        // Lines that follow the affected one: index 7 of 10 lines leaves 2.
        const size_t after = n - 1 - static_cast<size_t>(s.line);
        if (s.dropped) {
            m_found.Warning(At(LinePath(s.line)), "the V5 frame has no room left for this line (its sections share " +
                                                      N(static_cast<long long>(s.room)) +
                                                      " bytes); the plugin drops it" + AndTheRest(after));
        } else {
            const long long head = TARVEL_SECTION_HEAD_LEN;
            // The carried bytes include the section's head, which is taken off to leave the text.
            // The cast to a signed type and the lower bound of 0 cover a section cut within its
            // head, where the difference is negative.
            const long long kept = std::max<long long>(0, static_cast<long long>(s.carried) - head);
            m_found.Warning(At(LinePath(s.line)),
                            "the frame has room for " + N(kept) + " of this line's " +
                                Count(static_cast<long long>(s.section) - head, "text byte") + " (its sections share " +
                                N(static_cast<long long>(s.room)) + " bytes); " +
                                (after > 0 ? "the lines after it do not reach the screen" : "the rest is cut"));
        }
    }
    for (const Reports::Told& t : m_r.told) {
        // Negative line numbers stand for the screen's own fields: -1 is the width, and the others
        // are taken as the height.
        if (t.line < 0) {
            m_found.Warning(At(t.line == -1 ? "params.width" : "params.height"),
                            N(t.value) + " does not fit the field's 16 bits; the screen is told " + N(t.told));
        } else {
            // The screen and the layout then disagree: a size of 264 would be told as 8 while the
            // areas were computed with 264.
            m_found.Warning(At(Key(t.line, "fontConfig.size")), N(t.value) +
                                                                    " does not fit the field's 8 bits; the screen is "
                                                                    "told " +
                                                                    N(t.told) + ", the layout uses " + N(t.value));
        }
    }
}

}  // namespace

// The Wording lives only for this call, so the references it holds stay valid throughout.
void WordReports(const Reports& reports, const SourceMap& map, Findings& found) { Wording(reports, map, found).Run(); }

}  // namespace ledctl
