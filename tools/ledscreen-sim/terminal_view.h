// The screens drawn in a terminal: two LEDs per character cell, one above
// the other, as the upper half block (U+2580) in the upper LED's colour on
// the lower LED's colour, in 24-bit colour. Each screen is labelled with its
// address, and the first line of its last reports follows it. The view is
// redrawn in place, and only when it changed.
#ifndef LEDSCREEN_SIM_TERMINAL_VIEW_H
#define LEDSCREEN_SIM_TERMINAL_VIEW_H

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "board_image.h"
#include "live_state.h"

namespace ledsim {

// One drawing of every screen as it is at now, for a terminal columns wide
// (0: no limit); starts at the top left, so it overwrites the one before.
std::string RenderTerminal(const std::vector<ScreenView>& screens, std::chrono::steady_clock::time_point now,
                           int columns, const BoardStyle& style = BoardStyle());

class TerminalView {
public:
    static constexpr int kRefreshMs = 50;

    TerminalView(LiveState& state, FILE* out) : m_state(state), m_out(out) {}
    ~TerminalView();
    TerminalView(const TerminalView&) = delete;
    TerminalView& operator=(const TerminalView&) = delete;

    // Clears the terminal and draws on a thread of its own until Stop.
    void Start();
    // Leaves the last drawing, and the cursor below it.
    void Stop();

private:
    void Loop();

    LiveState& m_state;
    FILE* m_out;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

}  // namespace ledsim

#endif
