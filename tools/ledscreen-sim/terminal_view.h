// The screens drawn in a terminal: two LEDs per character cell, one above
// the other. Each screen is labelled with its address, and the first line of
// its last reports follows it. Three ways, chosen by where standard output
// goes (ChooseTerminalMode):
//   - Colour, on a terminal: the upper half block (U+2580) in the upper
//     LED's colour on the lower LED's colour, in 24-bit colour, redrawn in
//     place as the effects move, and only when the drawing changed;
//   - Monochrome, on a terminal when NO_COLOR is set: the same without any
//     colour, a lit LED drawn and a dark one left blank (the blocks U+2580,
//     U+2584, U+2588);
//   - Plain, to a file or a pipe: no escape sequences at all; a new drawing,
//     of the screens at rest, is added below the last one each time a frame
//     arrives, in the characters of Monochrome.
#ifndef LEDSCREEN_SIM_TERMINAL_VIEW_H
#define LEDSCREEN_SIM_TERMINAL_VIEW_H

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "board_image.h"
#include "live_state.h"

namespace ledsim {

enum class TerminalMode { Colour, Monochrome, Plain };

// As --color says (when: auto, always or never). auto: Plain unless standard
// output is a terminal, Monochrome when NO_COLOR is set to anything but the
// empty text (noColor is its value, or null); always: Colour, wherever the
// output goes; never: Monochrome on a terminal, Plain elsewhere.
TerminalMode ChooseTerminalMode(bool isTerminal, const char* noColor, const std::string& when = "auto");

// One drawing of every screen as it is at now (Plain: at rest), for a
// terminal columns wide (0: no limit). Colour and Monochrome start at the top
// left, so that it overwrites the one before.
std::string RenderTerminal(const std::vector<ScreenView>& screens, std::chrono::steady_clock::time_point now,
                           int columns, const BoardStyle& style = BoardStyle(),
                           TerminalMode mode = TerminalMode::Colour);

class TerminalView {
public:
    static constexpr int kRefreshMs = 50;

    // out is the stream on file descriptor fd, whose width the view reads.
    TerminalView(LiveState& state, std::ostream& out, int fd, TerminalMode mode)
        : m_state(state), m_out(out), m_fd(fd), m_mode(mode) {}
    ~TerminalView();
    TerminalView(const TerminalView&) = delete;
    TerminalView& operator=(const TerminalView&) = delete;

    // Clears the terminal and draws on a thread of its own until Stop.
    void Start();
    // Leaves the last drawing, and the cursor below it.
    void Stop();

private:
    // Draws the screens as they are now, unless that is what was drawn last.
    void Draw();
    void Loop();

    LiveState& m_state;
    std::ostream& m_out;
    const int m_fd;
    const TerminalMode m_mode;
    std::string m_shown;  // the last drawing
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

}  // namespace ledsim

#endif
