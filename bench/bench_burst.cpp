// Burst: one document to each of 1000 connected idle devices at once,
// against 1000 plain clients released together.
//
// Every device has a screen address of its own (127.1.0.1 and up), all
// served by one fast stand-in screen. Device arm: the plugin loaded with
// dlopen, every device connected and idle; 1000 host threads, one per
// device, wait at a gate and each hands its device the typical document when
// the gate opens. Plain arm: 1000 threads wait at the same kind of gate and
// each does one plain exchange (blocking connect, send, read 18 bytes,
// close) with the frame its device sent, to the same address. Each arm is
// timed from the gate's opening to the last frame's last byte at the screen.
//
// Many rounds, the arms taking turns to go first; the report takes the median
// of the rounds' ratios, and the spread is that of the rounds. Each round also notes
// when the last thread got through the gate (the cost of releasing that many
// threads, the same in both arms) and, for the devices, when the last
// SetRemoteConfig returned.
//
//   bench_burst [--devices N] [--rounds R]           prints one JSON object
#include <linux/futex.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_documents.h"
#include "fast_screen.h"
#include "harness_io.h"
#include "hosted_device.h"
#include "plain_client.h"

namespace {

using bench::Clock;

struct Options {
    int devices = 1000;
    int rounds = 20;
};

std::string AddressOf(int i) { return "127.1." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250); }

// Threads wait here for the next round; Open lets each through once. The
// round number is a futex word: one system call wakes every waiter, and none
// of them then queues for a lock, so that the threads really start together.
class Gate {
public:
    void Open() { Wake(); }
    void Close() {
        m_stop.store(true);
        Wake();
    }
    // Waits for a round after seen; false when the gate is closed for good.
    bool Wait(int& seen) {
        for (;;) {
            if (m_stop.load()) return false;
            const int round = m_round.load();
            if (round > seen) {
                seen = round;
                return true;
            }
            syscall(SYS_futex, reinterpret_cast<int*>(&m_round), FUTEX_WAIT_PRIVATE, round, nullptr, nullptr, 0);
        }
    }

private:
    void Wake() {
        m_round.fetch_add(1);
        syscall(SYS_futex, reinterpret_cast<int*>(&m_round), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
    }

    std::atomic<int> m_round{0};
    std::atomic<bool> m_stop{false};
};

// A thread per device or client, each running its task once per round.
class Crowd {
public:
    template <class Task>
    Crowd(int n, Task task) {
        for (int i = 0; i < n; ++i) {
            m_threads.emplace_back([this, i, task] {
                int seen = 0;
                while (m_gate.Wait(seen)) task(i);
            });
        }
    }
    ~Crowd() {
        m_gate.Close();
        for (std::thread& t : m_threads) t.join();
    }
    void Release() { m_gate.Open(); }

private:
    Gate m_gate;
    std::vector<std::thread> m_threads;
};

bool RaiseDescriptorLimit(rlim_t want) {
    rlimit r;
    if (getrlimit(RLIMIT_NOFILE, &r) != 0) return false;
    if (r.rlim_cur != RLIM_INFINITY && r.rlim_cur >= want) return true;
    if (r.rlim_max != RLIM_INFINITY && r.rlim_max < want) return false;
    r.rlim_cur = want;
    return setrlimit(RLIMIT_NOFILE, &r) == 0;
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The latest of the times, or start when all are earlier.
Clock::time_point Latest(const std::vector<Clock::time_point>& times, Clock::time_point start) {
    Clock::time_point last = start;
    for (const Clock::time_point& t : times) last = std::max(last, t);
    return last;
}

// What one arm of one round measured, in seconds from the gate's opening.
struct Round {
    double lastFrame = 0;   // the last frame's last byte at the screen
    double lastBegun = 0;   // the last thread through the gate
    double lastHanded = 0;  // the last SetRemoteConfig returned (devices only)
};

// Seconds from the start to the last arrival, once all n frames came to n
// different screens; negative on failure.
double Burst(const bench::FastScreen& screen, size_t n, Clock::time_point start) {
    if (!screen.WaitForFrames(n, std::chrono::seconds(60))) return -1;
    const std::vector<bench::Arrival> arrivals = screen.Arrivals();
    if (arrivals.size() != n) return -1;
    std::vector<bool> seen(n, false);
    Clock::time_point last = start;
    for (const bench::Arrival& a : arrivals) {
        if (a.screen >= n || seen[a.screen]) return -1;
        seen[a.screen] = true;
        last = std::max(last, a.at);
    }
    return Seconds(start, last);
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!bench::ReadOptions(argc, argv, "[--devices N] [--rounds R]",
                            {{"--devices", &opt.devices, nullptr, 1}, {"--rounds", &opt.rounds, nullptr, 1}})) {
        return 2;
    }
    if (opt.devices > 250 * 250) {
        fprintf(stderr, "bench_burst: at most 62500 devices, one address each in 127.1.0.0/16\n");
        return 2;
    }
    const size_t n = static_cast<size_t>(opt.devices);
    // Listeners, the screen's connections and the clients' sockets, with room to spare.
    if (!RaiseDescriptorLimit(static_cast<rlim_t>(4 * n + 256))) {
        fprintf(stderr, "bench_burst: cannot raise the descriptor limit (ulimit -n) to %zu\n", 4 * n + 256);
        return 1;
    }
    std::vector<std::string> addresses;
    for (int i = 0; i < opt.devices; ++i) addresses.push_back(AddressOf(i));
    bench::FastScreen screen(addresses, true);
    if (!screen.Start()) {
        fprintf(stderr, "bench_burst: %s\n", screen.LastError().c_str());
        return 1;
    }
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
    if (!plugin.Loaded() || plugin.Table()->Init() != 0) {
        fprintf(stderr, "bench_burst: the plugin does not load: %s\n", plugin.Error().c_str());
        return 1;
    }

    std::string out;
    {
        std::vector<std::unique_ptr<host::HostedDevice>> devices;
        for (int i = 0; i < opt.devices; ++i) {
            devices.emplace_back(new host::HostedDevice(plugin));
            if (devices.back()->handle == nullptr ||
                devices.back()->Connect("CONNECT=TCP/IP;Target=" + addresses[i] + ";Port=10000;") != 0) {
                fprintf(stderr, "bench_burst: device %d does not connect\n", i);
                return 1;
            }
        }
        const std::string doc = bench::TypicalDocument("trt8");
        std::vector<int> refused(n, 0);
        std::vector<std::vector<uint8_t>> frames(n);
        std::vector<int> failed(n, 0);
        std::vector<sockaddr_in> targets;
        for (const std::string& a : addresses) targets.push_back(bench::ScreenAddress(a));

        std::vector<Clock::time_point> begun(n), handed(n);
        Crowd hosts(opt.devices, [&](int i) {
            begun[i] = Clock::now();
            refused[i] += devices[i]->SetRemoteConfig(doc) != 0;
            handed[i] = Clock::now();
        });
        Crowd clients(opt.devices, [&](int i) {
            begun[i] = Clock::now();
            failed[i] += !bench::PlainExchange(targets[i], frames[i], false);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // every thread waits

        std::vector<Round> deviceRounds, plainRounds;
        for (int r = 0; r < opt.rounds; ++r) {
            for (int k = 0; k < 2; ++k) {
                // The devices go first in the first round: their frames are the clients'.
                const bool deviceTurn = (r + k) % 2 == 0;
                screen.Clear();
                const Clock::time_point start = Clock::now();
                (deviceTurn ? hosts : clients).Release();
                const double s = Burst(screen, n, start);
                if (s < 0) {
                    fprintf(stderr, "bench_burst: the %s did not deliver one frame to each screen\n",
                            deviceTurn ? "devices" : "plain clients");
                    return 1;
                }
                Round round;
                round.lastFrame = s;
                round.lastBegun = Seconds(start, Latest(begun, start));
                if (deviceTurn) round.lastHanded = Seconds(start, Latest(handed, start));
                (deviceTurn ? deviceRounds : plainRounds).push_back(round);
                if (deviceTurn && frames[0].empty()) {
                    for (const bench::Arrival& a : screen.Arrivals()) frames[a.screen] = a.raw;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(200));  // connections closed, threads waiting
            }
        }
        for (size_t i = 0; i < n; ++i) {
            if (refused[i] != 0 || failed[i] != 0) {
                fprintf(stderr, "bench_burst: a document was refused or an exchange failed\n");
                return 1;
            }
        }
        char text[256];
        out = "{\"burst\": {\"devices\": " + std::to_string(n) +
              ", \"bytes_per_frame\": " + std::to_string(frames[0].size()) + ", \"rounds\": [";
        for (size_t r = 0; r < deviceRounds.size(); ++r) {
            const Round& d = deviceRounds[r];
            const Round& p = plainRounds[r];
            snprintf(text, sizeof text,
                     "%s{\"device_s\": %.6f, \"device_begun_s\": %.6f, \"device_handed_s\": %.6f, "
                     "\"plain_s\": %.6f, \"plain_begun_s\": %.6f}",
                     r == 0 ? "" : ", ", d.lastFrame, d.lastBegun, d.lastHanded, p.lastFrame, p.lastBegun);
            out += text;
        }
        out += "]}}";
        for (std::unique_ptr<host::HostedDevice>& d : devices) d->DisConnect();
    }
    plugin.Table()->Uninit();
    screen.Stop();
    printf("%s\n", out.c_str());
    return 0;
}
