/*
 * Draws the live state into a terminal with escape sequences, on a thread of its own. Loop takes a
 * snapshot every kRefreshMs, RenderTerminal turns it into one string for the whole view, and the
 * string is written only if it differs from the last. Start and Stop bracket the thread: Start
 * hides the cursor before it runs, and Stop ends it and shows the cursor again.
 */
#include "terminal_view.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <sstream>

namespace ledsim {
namespace {

constexpr const char* kUpperHalf = "\xE2\x96\x80";  // U+2580
constexpr size_t kReportLines = 3;

std::string Sgr(int layer, const Rgb& c) {
    return "\x1b[" + std::to_string(layer) + ";2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" +
           std::to_string(c.b) + "m";
}

// A line of plain text cut to the terminal's width.
std::string Line(const std::string& text, int columns) {
    std::string out;
    int width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // UTF-8 continuation bytes have the form 10xxxxxx. They are copied but not counted, so a
        // cut falls between characters and not inside one.
        if ((c & 0xC0) != 0x80) {  // a character begins
            if (columns > 0 && width >= columns) break;
            ++width;
        }
        out += text[i];
    }
    // The colours are reset before the rest of the line is erased, so the erased part does not
    // take them on and nothing of a longer earlier line remains.
    return out + "\x1b[0m\x1b[K\n";
}

void DrawGrid(std::ostringstream& out, const LedGrid& grid, int columns, const BoardStyle& style) {
    const int width = columns > 0 ? std::min(grid.Width(), columns) : grid.Width();
    for (int y = 0; y < grid.Height(); y += 2) {
        bool first = true;
        Rgb fg, bg;
        for (int x = 0; x < width; ++x) {
            const Rgb top = grid.Lit(x, y) ? LedColour(grid.Colour(x, y)) : style.unlit;
            // With an odd height the last line has no lower LED, and its lower half shows the
            // board colour.
            const Rgb bottom = y + 1 >= grid.Height() ? style.board
                               : grid.Lit(x, y + 1)   ? LedColour(grid.Colour(x, y + 1))
                                                      : style.unlit;
            // Colour codes go out only when a colour changes, which keeps the string short. first
            // forces both at the start of a line, where the reset before it has cleared them.
            if (first || !(top == fg)) out << Sgr(38, top);
            if (first || !(bottom == bg)) out << Sgr(48, bottom);
            fg = top;
            bg = bottom;
            first = false;
            out << kUpperHalf;
        }
        out << "\x1b[0m\x1b[K\n";
    }
}

int TerminalColumns(FILE* out) {
    struct winsize ws;
    // The call fails when out is not a terminal, and the 0 then returned means no limit.
    if (ioctl(fileno(out), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 0;
}

}  // namespace

std::string RenderTerminal(const std::vector<ScreenView>& screens, std::chrono::steady_clock::time_point now,
                           int columns, const BoardStyle& style) {
    std::ostringstream out;
    // Moves to the top left without clearing, so the new drawing replaces the old one in place.
    out << "\x1b[H";
    for (const ScreenView& s : screens) {
        std::string title = s.label + "  " + s.behaviour;
        if (s.frame > 0) title += "  frame " + std::to_string(s.frame);
        out << "\x1b[1m" << Line(title, columns);
        if (s.picture) {
            // The effect runs from the moment the picture was shown, so the same snapshot gives a
            // different string as now advances.
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - s.shownAt).count();
            DrawGrid(out, ComposeScreen(*s.picture, ms, EffectClock::Repeating), columns, style);
        } else {
            out << Line("  waiting for a frame", columns);
        }
        for (size_t i = 0; i < s.reports.size() && i < kReportLines; ++i) {
            const FrameReport& r = s.reports[i];
            // Without a line break find returns npos, and substr then takes the whole text.
            const std::string first = r.text.substr(0, r.text.find('\n'));
            out << (r.malformed ? "\x1b[31m" : "\x1b[2m") << Line("  " + first, columns);
        }
        out << Line("", columns);
    }
    // Erases what is left below, for example when an earlier drawing had more lines.
    out << "\x1b[J";
    return out.str();
}

// Destroying a std::thread that is still joinable ends the program, so the thread is joined first.
TerminalView::~TerminalView() { Stop(); }

void TerminalView::Start() {
    // A second Start while the thread runs does nothing; after Stop the thread is no longer
    // joinable and can be started again.
    if (m_thread.joinable()) return;
    fputs("\x1b[?25l\x1b[2J", m_out);  // hide the cursor, clear
    fflush(m_out);
    // Must come before the thread starts: after an earlier Stop the flag is still true, and Loop
    // would end at once.
    m_stop = false;
    m_thread = std::thread(&TerminalView::Loop, this);
}

void TerminalView::Stop() {
    if (!m_thread.joinable()) return;
    m_stop = true;
    // The thread must be finished before the cursor is restored, or its output could mix with
    // these codes. The wait can last one refresh interval, as Loop looks at m_stop only between
    // drawings.
    m_thread.join();
    fputs("\x1b[0m\x1b[?25h", m_out);
    fflush(m_out);
}

void TerminalView::Loop() {
    std::string shown;
    while (!m_stop) {
        const std::string now =
            RenderTerminal(m_state.Snapshot(), std::chrono::steady_clock::now(), TerminalColumns(m_out));
        if (now != shown) {
            fwrite(now.data(), 1, now.size(), m_out);
            fflush(m_out);
            shown = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kRefreshMs));
    }
}

}  // namespace ledsim
