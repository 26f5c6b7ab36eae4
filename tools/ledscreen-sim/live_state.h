// What the live views (the page, the terminal) show of every screen: its
// latest picture, when it arrived, and the reports of its last frames. The
// emulator's reporting thread fills it; the views read copies of it from
// their own threads.
#ifndef LEDSCREEN_SIM_LIVE_STATE_H
#define LEDSCREEN_SIM_LIVE_STATE_H

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "screen_render.h"

namespace ledsim {

struct FrameReport {
    size_t frame = 0;  // the process's frame number
    bool malformed = false;
    std::string text;  // the report as printed, several lines
};

struct ScreenView {
    std::string label;                              // "ADDR:PORT"
    std::string behaviour;                          // how the screen answers
    size_t frame = 0;                               // the frame shown; 0 before the first
    std::shared_ptr<const ScreenPicture> picture;   // null before the first frame
    std::chrono::steady_clock::time_point shownAt;  // the clock of its effects
    std::deque<FrameReport> reports;                // newest first
};

class LiveState {
public:
    static constexpr size_t kKeptReports = 20;

    explicit LiveState(std::vector<ScreenView> screens);

    // A frame that was drawn: the screen now shows it, its effects from now.
    void Shown(size_t screen, size_t frame, std::shared_ptr<const ScreenPicture> picture, const std::string& report);
    // A frame that could not be drawn: the screen keeps what it showed.
    void Refused(size_t screen, size_t frame, const std::string& report);

    // A copy of every screen, and the version of the state it was taken from.
    std::vector<ScreenView> Snapshot(uint64_t* version = nullptr) const;
    // Waits until the state is newer than version seen, at most timeout;
    // false on timeout or once the state is closed.
    bool WaitForChange(uint64_t seen, std::chrono::milliseconds timeout) const;
    // Wakes every waiter for good: the emulator is stopping.
    void Close();
    bool Closed() const;

private:
    void Keep(ScreenView& s, FrameReport report);

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<ScreenView> m_screens;
    uint64_t m_version = 1;
    bool m_closed = false;
};

}  // namespace ledsim

#endif
