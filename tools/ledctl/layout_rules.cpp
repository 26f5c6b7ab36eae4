// The rules on a document's lines as the plugin sends them: each line must be
// laid out, or nothing of the document reaches the screen; then how its text
// falls into its area, and what the frame has room for.
#include <algorithm>

#include "document_facts.h"
#include "line_layout.h"

namespace ledctl {
namespace {

// A section carries at most this many text bytes.
const size_t kSectionText = 461;
// The frame's text budget: 20 bytes a line, one more, and the text bytes.
const long long kTextBudget = 486;
// Bytes of sections a frame carries: V5 in its 487-byte program area, V6 what
// is left of 512 content bytes after the set-parameter and program headers.
const long long kRoomV5 = 487;
// This leaves 457 bytes. A section's header takes 26 of them, so even a lone V6 line carries at
// most 431 text bytes, although the section limit would allow 461.
const long long kRoomV6 = 512 - 30 - 25;
// V5 stops packing when fewer than this many bytes of the area are left.
const long long kLeastRoomV5 = 28;

std::string N(long long v) { return std::to_string(v); }

// "1 byte", "3 bytes"
std::string Count(long long n, const char* one) { return N(n) + " " + one + (n == 1 ? "" : "s"); }

std::string AndTheRest(size_t after) {
    return after == 0 ? std::string() : " and the " + N(static_cast<long long>(after)) + " after it";
}

// Judges the lines of one document. Run lays them out, passes a line that failed to Fault and one
// that succeeded to HowTextFalls, and calls Frame only when no line failed, since a refused
// document has no frame to judge. It keeps references, so the document and the findings must
// outlive it.
class LayoutCheck {
public:
    LayoutCheck(const DocumentFacts& doc, Findings& found) : m_doc(doc), m_found(found) {}
    void Run();

private:
    void Fault(const LineFacts& line, const LineInput& in, const LineLayout& l);
    void HowTextFalls(const LineFacts& line, const LineInput& in, const LineLayout& l);
    void Frame(const std::vector<LineLayout>& layouts);

    const DocumentFacts& m_doc;
    Findings& m_found;
    // A screen that leaves no column or no row is a fault of the document, not of one line, so the
    // first such fault is reported and this flag silences the rest.
    bool m_screenReported = false;
};

void LayoutCheck::Run() {
    bool sends = false;
    for (const LineFacts& line : m_doc.lines) sends = sends || !line.text.empty();
    if (!m_doc.usable) return;  // refused at intake: nothing is laid out
    if (!sends) {
        m_found.Warning(m_doc.contents, "no line carries text; the plugin accepts the document and sends nothing");
        return;
    }
    const ScreenSize screen{m_doc.width.value, m_doc.height.value};
    const size_t n = m_doc.lines.size();
    std::vector<LineLayout> layouts;
    bool all = true;
    // The V5 sender lays a line out only while its sections' area has room
    // for one more: the lines beyond are never laid out, so they cannot
    // refuse the document.
    long long budget = 20 * static_cast<long long>(n) + 1;
    long long at = 0;
    for (const LineFacts& line : m_doc.lines) {
        // After a fault the document is refused whatever the room, so the loop no longer stops
        // early and faults in the remaining lines are reported too. A break leaves layouts shorter
        // than the document's lines; Frame takes the difference as dropped lines.
        if (!m_doc.v6 && all && kRoomV5 - at < kLeastRoomV5) break;
        LineInput in;
        in.text = line.text;
        in.fontSize = line.size.value;
        in.showCode = ShowCode(LineShowMode(m_doc, line), m_doc.v6);
        // Only the low 8 bits count: 257 acts as 1, centring, and 256 as 0.
        in.centreStyle = static_cast<int>(line.horAlign.value & 0xFF);
        in.x = line.x.value;
        in.y = line.y.value;
        in.width = line.width.value;
        in.height = line.height.value;
        const LineLayout l = LayOutLine(screen, in);
        if (l.fault != LayoutFault::None) {
            Fault(line, in, l);
            all = false;
        } else {
            HowTextFalls(line, in, l);
            budget += static_cast<long long>(l.sent.size());
            const long long text =
                budget <= kTextBudget ? std::min<long long>(static_cast<long long>(l.sent.size()), kSectionText) : 0;
            at = std::min(at + 26 + text, kRoomV5);
        }
        layouts.push_back(l);
    }
    if (all) Frame(layouts);
}

void LayoutCheck::Fault(const LineFacts& line, const LineInput& in, const LineLayout& l) {
    const std::string font = N(in.fontSize);
    // "13 is", or "missing, and 0 is" for a key that reads as 0.
    auto value = [](const IntKey& k, const char* verb) {
        return (k.present ? N(k.value) : std::string("missing, and 0")) + verb;
    };
    switch (l.fault) {
        case LayoutFault::FontTooSmall:
            m_found.NotLaidOut(line.size.at, line.size.present ? "font size " + font + " is below 2"
                                                               : "missing, so the line has no font size");
            break;
        case LayoutFault::TooNarrow:
            m_found.NotLaidOut(line.width.at, value(line.width, " is") + " too narrow for font size " + font +
                                                  ", which needs at least " + N(in.fontSize - 2));
            break;
        case LayoutFault::TooLow:
            m_found.NotLaidOut(line.height.at, value(line.height, " is") + " too low for font size " + font +
                                                   ", which needs at least " + N(in.fontSize - 2));
            break;
        case LayoutFault::ScreenNoColumn:
            if (!m_screenReported)
                m_found.NotLaidOut(m_doc.width.at, N(m_doc.width.value) + " leaves no column for a line");
            m_screenReported = true;
            break;
        case LayoutFault::ScreenNoRow:
            if (!m_screenReported)
                m_found.NotLaidOut(m_doc.height.at, N(m_doc.height.value) + " leaves no row for a line");
            m_screenReported = true;
            break;
        case LayoutFault::RightOfScreen:
            // When alignment set the start, the document's x is not what failed, so the message
            // points at the alignment key and gives the computed position.
            if (l.aligned) {
                m_found.NotLaidOut(line.horAlign.at, std::string(in.centreStyle == 1 ? "centring" : "right alignment") +
                                                         " moves the area to x " + N(l.alignedX) +
                                                         ", at or beyond the screen's right edge (width " +
                                                         N(m_doc.width.value) + ")");
            } else {
                m_found.NotLaidOut(line.x.at, N(in.x) + " is at or beyond the screen's right edge (width " +
                                                  N(m_doc.width.value) + ")");
            }
            break;
        case LayoutFault::BelowScreen:
            m_found.NotLaidOut(
                line.y.at, N(in.y) + " is at or below the screen's bottom edge (height " + N(m_doc.height.value) + ")");
            break;
        case LayoutFault::NoColumn:
            m_found.NotLaidOut(line.width.at, value(line.width, " leaves") + " the area no column");
            break;
        case LayoutFault::NoRow:
            m_found.NotLaidOut(line.height.at, value(line.height, " leaves") + " the area no row");
            break;
        case LayoutFault::LeftOfScreen:
            m_found.NotLaidOut(line.x.at, N(in.x) + " is left of the screen");
            break;
        case LayoutFault::AboveScreen:
            m_found.NotLaidOut(line.y.at, N(in.y) + " is above the screen");
            break;
        case LayoutFault::NoText:
            m_found.NotLaidOut(line.textAt, "no text, next to lines with text");
            break;
        case LayoutFault::EmptyRow:
            m_found.NotLaidOut(line.x.at, "from x " + N(l.x) + " the area keeps " + N(l.xEnd - l.x + 1) +
                                              " columns before the screen's right edge, less than a character of "
                                              "font size " +
                                              font + ", and its text breaks lines");
            break;
        case LayoutFault::None:
            break;
    }
}

void LayoutCheck::HowTextFalls(const LineFacts& line, const LineInput& in, const LineLayout& l) {
    if (l.aligned && (l.x < in.x || l.x > in.x + in.width - 1)) {
        m_found.Warning(line.horAlign.at, std::string(in.centreStyle == 1 ? "centring" : "right alignment") +
                                              " puts the text at x " + N(l.x) + ", outside its area (x " + N(in.x) +
                                              " to " + N(in.x + in.width - 1) +
                                              "); the plugin counts the aligned start from the screen's left edge");
    }
    if (!l.aligned && in.x < 0) {
        m_found.Warning(line.x.at, N(in.x) + " is left of the screen; the plugin snaps it to 0");
    }
    const long long sent = static_cast<long long>(l.sent.size());
    if (l.sent.size() > kSectionText) {
        m_found.Warning(line.textAt, "the text is " + N(sent) + " bytes" +
                                         (line.text.find('\n') != std::string::npos ? " after the blank fill" : "") +
                                         "; a section carries at most 461, the plugin sends the first 461");
    }
    // Text that stays in place must fit its area; moving text is not judged here.
    const long long mode = LineShowMode(m_doc, line);
    if (mode != 1 && mode != 6) return;
    // Allows for the section limit but not for the frame's budget or room, which depend on the
    // other lines and are judged in Frame.
    const long long shown = std::min<long long>(sent, kSectionText);
    // The return also keeps a zero bytesPerRow away from the divisions and remainders below.
    if (l.bytesPerRow <= 0) {
        m_found.Warning(line.textAt, "the area is narrower than a character of font size " + N(in.fontSize) +
                                         "; the screen shows none of the text");
        return;
    }
    const long long capacity = l.bytesPerRow * l.rows;
    if (shown > capacity) {
        // Rounds up to whole rows. With 16 bytes a row, 2 rows and 40 bytes shown, the capacity is
        // 32, the text takes (40 + 15) / 16 = 3 rows, and the last 8 bytes are left out.
        const long long rows = (shown + l.bytesPerRow - 1) / l.bytesPerRow;
        m_found.Warning(line.textAt, "the text takes " + Count(rows, "row") + " of " + Count(l.bytesPerRow, "byte") +
                                         ", the area shows " + N(l.rows) + "; the screen leaves the last " +
                                         Count(shown - capacity, "byte") + " out");
    }
    // Looks for a two-byte character cut by the end of a row. A byte of 0x80 or more begins one,
    // and wide counts those already passed, which makes it the index into wideChars. With 16 bytes
    // a row, a wide character after 15 ASCII bytes has its first byte at p 15, so it ends row 1
    // and begins row 2. The first one found ends the search.
    size_t wide = 0;
    const long long visible = std::min(shown, capacity);
    // The bound p + 1 < visible leaves out a character whose second byte is not sent or not shown.
    for (long long p = 0; p + 1 < visible; ++p) {
        if (static_cast<unsigned char>(l.sent[static_cast<size_t>(p)]) < 0x80) continue;
        if (p % l.bytesPerRow == l.bytesPerRow - 1 && wide < line.wideChars.size()) {
            m_found.Warning(line.textAt, "'" + line.wideChars[wide] + "' falls on two rows (its bytes end row " +
                                             N(p / l.bytesPerRow + 1) + " and begin row " + N(p / l.bytesPerRow + 2) +
                                             "); the screen draws it in two halves");
            return;
        }
        ++wide;
        ++p;  // the second byte of the character
    }
}

// Expects each layout it is given to be free of faults; for V5 there may be fewer of them than
// lines. The text budget is shared out before the sections are packed, because a section's size
// depends on whether the budget left its line any text. Both sums repeat those in Run and must
// change with them, or the two would disagree on where V5 stops.
void LayoutCheck::Frame(const std::vector<LineLayout>& layouts) {
    const size_t n = m_doc.lines.size();
    const size_t reached = layouts.size();
    // The announced count wraps at 256: 300 lines are announced as 44, and 256 as 0.
    if (n > 255) {
        m_found.Warning(m_doc.contents, N(static_cast<long long>(n)) +
                                            " lines; the frame counts its sections in 8 bits "
                                            "and says " +
                                            N(static_cast<long long>(n & 0xFF)));
    }
    // The text budget: once it is spent, lines go without text.
    std::vector<long long> text(reached, 0);
    long long budget = 20 * static_cast<long long>(n) + 1;
    bool spent = false;
    for (size_t i = 0; i < reached; ++i) {
        budget += static_cast<long long>(layouts[i].sent.size());
        // The budget counts the whole text, not just the 461 bytes a section takes. A lone line of
        // 465 bytes comes to 21 + 465 = 486 and sends 461 of them; with 466 it sends no text at
        // all.
        if (budget <= kTextBudget) {
            text[i] = std::min<long long>(static_cast<long long>(layouts[i].sent.size()), kSectionText);
        } else if (!spent) {
            spent = true;
            m_found.Warning(m_doc.lines[i].line,
                            "the frame's text budget (20 bytes a line and the text, 486 in all) "
                            "runs out here; the plugin sends this line" +
                                AndTheRest(n - 1 - i) + " without text");
        }
    }
    // The room for sections, 26 bytes of header and the text each.
    const long long room = m_doc.v6 ? kRoomV6 : kRoomV5;
    long long at = 0;
    for (size_t i = 0; i < n; ++i) {
        // The test of i against reached keeps text[i] below in range, as text has one entry per
        // line laid out. For V6, Run lays out each line, so reached equals n.
        if (!m_doc.v6 && (i >= reached || room - at < kLeastRoomV5)) {
            m_found.Warning(m_doc.lines[i].line,
                            "the V5 frame has no room left for this line (its sections share "
                            "487 bytes); the plugin drops it" +
                                AndTheRest(n - 1 - i));
            return;
        }
        const long long section = 26 + text[i];
        if (at + section <= room) {
            at += section;
            continue;
        }
        // What is left after the header, or 0 when not even the header fits. If a V5 line of 200
        // bytes is followed by one of 245, at is 226, and 487 - 226 - 26 = 235 bytes of the second
        // are kept.
        const long long kept = std::max<long long>(0, room - at - 26);
        m_found.Warning(m_doc.lines[i].line,
                        "the frame has room for " + N(kept) + " of this line's " + Count(text[i], "text byte") +
                            " (its sections share " + N(room) + " bytes); " +
                            (i + 1 < n ? "the lines after it do not reach the screen" : "the rest is cut"));
        return;
    }
}

}  // namespace

void CheckLayout(const DocumentFacts& doc, Findings& found) { LayoutCheck(doc, found).Run(); }

}  // namespace ledctl
