/*
 * Keeps the state of each screen behind one mutex and wakes readers when it changes. Shown and
 * Refused write through Keep, which raises the version; a reader takes a Snapshot with its version
 * and passes that to WaitForChange to learn of anything newer.
 */
#include "live_state.h"

namespace ledsim {

LiveState::LiveState(std::vector<ScreenView> screens) : m_screens(std::move(screens)) {}

// The caller must hold m_lock. The newest report goes to the front, so the one dropped at the back
// is the oldest.
void LiveState::Keep(ScreenView& s, FrameReport report) {
    s.reports.push_front(std::move(report));
    if (s.reports.size() > kKeptReports) s.reports.pop_back();
    ++m_version;
    m_changed.notify_all();
}

void LiveState::Shown(size_t screen, size_t frame, std::shared_ptr<const ScreenPicture> picture,
                      const std::string& report) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (screen >= m_screens.size()) return;
    ScreenView& s = m_screens[screen];
    s.frame = frame;
    s.picture = std::move(picture);
    s.shownAt = std::chrono::steady_clock::now();
    Keep(s, FrameReport{frame, false, report});
}

void LiveState::Refused(size_t screen, size_t frame, const std::string& report) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (screen >= m_screens.size()) return;
    Keep(m_screens[screen], FrameReport{frame, true, report});
}

std::vector<ScreenView> LiveState::Snapshot(uint64_t* version) const {
    std::lock_guard<std::mutex> guard(m_lock);
    if (version != nullptr) *version = m_version;
    return m_screens;
}

bool LiveState::WaitForChange(uint64_t seen, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_lock);
    // The predicate is tested before sleeping, so a change made since the caller's snapshot
    // returns at once, and spurious wakes do not end the wait.
    m_changed.wait_for(lock, timeout, [&] { return m_closed || m_version > seen; });
    return !m_closed && m_version > seen;
}

void LiveState::Close() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_closed = true;
    m_changed.notify_all();
}

bool LiveState::Closed() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_closed;
}

}  // namespace ledsim
