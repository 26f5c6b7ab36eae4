/*
 * Draws the emulated screens as lines of text, two LED rows to a line, and keeps that drawing
 * current. RenderTerminal builds a complete drawing as one string from a snapshot of the live
 * state; Draw writes it only when it differs from m_shown, the drawing written last. A thread
 * running Loop calls Draw until Stop, which joins the thread before it draws once more itself, so
 * the two never use the stream and m_shown at once.
 */
#include "terminal_view.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

namespace ledsim {
namespace {

constexpr const char* kUpperHalf = "\xE2\x96\x80";  // U+2580
constexpr const char* kLowerHalf = "\xE2\x96\x84";  // U+2584
constexpr const char* kFullBlock = "\xE2\x96\x88";  // U+2588
constexpr size_t kReportLines = 3;

std::string Sgr(int layer, const Rgb& c) {
    return "\x1b[" + std::to_string(layer) + ";2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" +
           std::to_string(c.b) + "m";
}

// What ends a line: the colours reset and the rest of the old line erased on
// a terminal; nothing but the line's end otherwise.
const char* LineEnd(TerminalMode mode) {
    switch (mode) {
        case TerminalMode::Colour:
            // The reset comes before the erase because many terminals erase with the current
            // background, and the last LED's colour would then run on to the right edge.
            return "\x1b[0m\x1b[K\n";
        case TerminalMode::Monochrome:
            return "\x1b[K\n";
        default:
            return "\n";
    }
}

// A line of plain text cut to the terminal's width.
std::string Line(const std::string& text, int columns, TerminalMode mode) {
    std::string out;
    int width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so only first bytes count as a
        // column and a cut never splits a character.
        if ((c & 0xC0) != 0x80) {  // a character begins
            if (columns > 0 && width >= columns) break;
            ++width;
        }
        out += text[i];
    }
    return out + LineEnd(mode);
}

void DrawColourGrid(std::ostringstream& out, const LedGrid& grid, int columns, const BoardStyle& style) {
    const int width = columns > 0 ? std::min(grid.Width(), columns) : grid.Width();
    for (int y = 0; y < grid.Height(); y += 2) {
        bool first = true;
        Rgb fg, bg;
        for (int x = 0; x < width; ++x) {
            const Rgb top = grid.Lit(x, y) ? LedColour(grid.Colour(x, y)) : style.unlit;
            // With an odd height the last line has no lower LED: 17 rows make 9 lines, the ninth
            // with the board's colour below. The height is tested first, so no row past the grid
            // is read.
            const Rgb bottom = y + 1 >= grid.Height() ? style.board
                               : grid.Lit(x, y + 1)   ? LedColour(grid.Colour(x, y + 1))
                                                      : style.unlit;
            // A colour is sent only when it changes along the line, which keeps the drawing short;
            // first forces both out at the line's start, as the previous LineEnd has reset them.
            if (first || !(top == fg)) out << Sgr(38, top);
            if (first || !(bottom == bg)) out << Sgr(48, bottom);
            fg = top;
            bg = bottom;
            first = false;
            out << kUpperHalf;
        }
        out << LineEnd(TerminalMode::Colour);
    }
}

// Lit LEDs drawn, dark ones blank: no colour at all.
void DrawLitGrid(std::ostringstream& out, const LedGrid& grid, int columns, TerminalMode mode) {
    const int width = columns > 0 ? std::min(grid.Width(), columns) : grid.Width();
    for (int y = 0; y < grid.Height(); y += 2) {
        for (int x = 0; x < width; ++x) {
            const bool top = grid.Lit(x, y);
            const bool bottom = y + 1 < grid.Height() && grid.Lit(x, y + 1);
            out << (top && bottom ? kFullBlock : top ? kUpperHalf : bottom ? kLowerHalf : " ");
        }
        out << LineEnd(mode);
    }
}

int TerminalColumns(int fd) {
    struct winsize ws;
    // A width of 0, when fd is no terminal or reports none, tells the drawing functions not to cut
    // lines.
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 0;
}

}  // namespace

TerminalMode ChooseTerminalMode(bool isTerminal, const char* noColor, const std::string& when) {
    if (when == "always") return TerminalMode::Colour;
    if (!isTerminal) return TerminalMode::Plain;
    if (when == "never") return TerminalMode::Monochrome;
    return noColor != nullptr && *noColor != '\0' ? TerminalMode::Monochrome : TerminalMode::Colour;
}

std::string RenderTerminal(const std::vector<ScreenView>& screens, std::chrono::steady_clock::time_point now,
                           int columns, const BoardStyle& style, TerminalMode mode) {
    const bool colour = mode == TerminalMode::Colour;
    std::ostringstream out;
    // The cursor goes home without a clear, so the new text replaces the old in place; LineEnd
    // erases the rest of each line, and the erase at the end removes leftover lines below.
    if (mode != TerminalMode::Plain) out << "\x1b[H";
    for (const ScreenView& s : screens) {
        std::string title = s.label + "  " + s.behaviour;
        if (s.frame > 0) title += "  frame " + std::to_string(s.frame);
        out << (colour ? "\x1b[1m" : "") << Line(title, columns, mode);
        // The grid at rest does not depend on the time. A moving one would differ between turns of
        // the loop, and Draw would append another drawing each time.
        if (s.picture && mode == TerminalMode::Plain) {
            DrawLitGrid(out, s.picture->grid, columns, mode);
        } else if (s.picture) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - s.shownAt).count();
            const LedGrid grid = ComposeScreen(*s.picture, ms, EffectClock::Repeating);
            if (colour) {
                DrawColourGrid(out, grid, columns, style);
            } else {
                DrawLitGrid(out, grid, columns, mode);
            }
        } else {
            out << Line("  waiting for a frame", columns, mode);
        }
        for (size_t i = 0; i < s.reports.size() && i < kReportLines; ++i) {
            const FrameReport& r = s.reports[i];
            const std::string first = r.text.substr(0, r.text.find('\n'));
            // Sent outside Line, which would count the sequence's bytes as columns and could cut
            // it; the LineEnd that Line adds switches the colour off again.
            if (colour) out << (r.malformed ? "\x1b[31m" : "\x1b[2m");
            out << Line("  " + first, columns, mode);
        }
        out << Line("", columns, mode);
    }
    if (mode != TerminalMode::Plain) out << "\x1b[J";
    return out.str();
}

// Destroying a std::thread that is still joinable would terminate the program.
TerminalView::~TerminalView() { Stop(); }

void TerminalView::Start() {
    if (m_thread.joinable()) return;
    if (m_mode != TerminalMode::Plain) m_out << "\x1b[?25l\x1b[2J" << std::flush;  // hide the cursor, clear
    // Must come before the thread starts: after an earlier Stop the flag is still set, and Loop
    // would return at once.
    m_stop = false;
    m_thread = std::thread(&TerminalView::Loop, this);
}

void TerminalView::Stop() {
    if (!m_thread.joinable()) return;
    // Loop may be asleep when the flag is set, so the join can take about kRefreshMs.
    m_stop = true;
    m_thread.join();
    Draw();  // what came after the last turn of the loop, a frame of --once too
    if (m_mode == TerminalMode::Colour) m_out << "\x1b[0m";
    if (m_mode != TerminalMode::Plain) m_out << "\x1b[?25h";
    m_out << std::flush;
}

void TerminalView::Draw() {
    const std::string now = RenderTerminal(m_state.Snapshot(), std::chrono::steady_clock::now(), TerminalColumns(m_fd),
                                           BoardStyle(), m_mode);
    if (now == m_shown) return;
    m_out << now << std::flush;
    m_shown = now;
}

void TerminalView::Loop() {
    while (!m_stop) {
        Draw();
        std::this_thread::sleep_for(std::chrono::milliseconds(kRefreshMs));
    }
}

}  // namespace ledsim
