// A fast stand-in screen for the timing benchmarks: listens on many loopback
// addresses at once (port 10000), reads each connection's frame, notes the
// moment its last byte arrived, answers the 18-byte reply at once and closes
// when the peer does. A few threads share the listeners, each serving its
// own with epoll, so that the screen is never what a client waits for.
//
//   bench::FastScreen screen({"127.1.0.1", "127.1.0.2"});
//   if (!screen.Start()) ... screen.LastError() ...
//   ... clients send frames ...
//   screen.WaitForFrames(2, std::chrono::seconds(10));
//   for (const bench::Arrival& a : screen.Arrivals()) ... a.screen, a.at ...
#ifndef BENCH_FAST_SCREEN_H
#define BENCH_FAST_SCREEN_H

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

struct Arrival {
    size_t screen = 0;         // index of the address it came to
    Clock::time_point at;      // when its last byte was read
    std::vector<uint8_t> raw;  // the frame's bytes, when kept
};

class FastScreen {
public:
    // keepBytes: keep each frame's bytes in its Arrival.
    explicit FastScreen(std::vector<std::string> addresses, bool keepBytes = false, size_t threads = 4);
    ~FastScreen();
    FastScreen(const FastScreen&) = delete;
    FastScreen& operator=(const FastScreen&) = delete;

    bool Start();
    void Stop();
    const std::string& LastError() const { return m_lastError; }

    // True once at least n frames arrived since the last Clear.
    bool WaitForFrames(size_t n, std::chrono::milliseconds timeout) const;
    std::vector<Arrival> Arrivals() const;
    size_t Count() const;
    void Clear();

private:
    struct Worker;
    void Serve(Worker& w);

    std::vector<std::string> m_addresses;
    bool m_keepBytes;
    size_t m_threadCount;
    std::string m_lastError;
    std::vector<Worker*> m_workers;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_arrived;
    std::vector<Arrival> m_arrivals;
};

}  // namespace bench

#endif
