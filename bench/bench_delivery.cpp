// Delivery rate: 1000 queued documents drained through one device to a
// stand-in screen, against a plain client doing the same 1000 exchanges with
// the same bytes against the same screen.
//
// Device arm: the plugin loaded with dlopen, the typical documents queued
// while the device is idle, so that its flush thread drains them without an
// idle pause; timed from Connect until the screen has kept every frame.
// Plain arm: for each frame the device arm delivered, connect (blocking),
// send the bytes, read 18 reply bytes, close; timed from the first connect
// until the screen has kept every frame. The screen serves one connection at
// a time and answers at once in every arm.
// Lingering arm: the plain client closing as the plugin's transport does
// (SO_LINGER on with 5 s, shutdown of both directions, close). Such a close
// returns only once the screen has acknowledged the end of the connection,
// so it shows what the transport's way of closing costs by itself.
// Transport arm: the plugin's own exchange, SendByNetwork, called for each
// frame in a loop: what is left beyond it is the device's own work (the flush
// loop, the queue, layout and packing).
//
// Every arm ends the same way: the main thread sleeps until the screen has
// handed over the last connection, and is woken once, then. The screen keeps
// each connection through a handler of this bench (the bytes and what the
// decoder made of them), which wakes the main thread only when the count it
// waits for is reached. (The device arm used to look at the screen's count
// every 200 us while the clients' arms slept in a join: only the device's
// arm had a thread waking some 2300 times a second, 8 us of CPU per
// exchange, taking the screen's lock on the screen's own path; under load
// that thread competed with the flush thread and the screen for the CPUs.)
//
// Many rounds per generation, the arms taking turns to go first; a round's
// ratio is a client's time over the device's in that round, the device's
// rate as a share of the client's, and the report takes the median of the
// rounds' ratios. The per-round times are in the output.
//
//   bench_delivery [--documents N] [--rounds R]      prints one JSON object
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Tarvel/TarvelDevice.h"
#include "bench_documents.h"
#include "harness_io.h"
#include "hosted_device.h"
#include "plain_client.h"
#include "standin_screen.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int documents = 1000;
    // 4 x 20 x 1000 exchanges per generation, each from a port of its own:
    // loopback reuses ports in TIME_WAIT (net.ipv4.tcp_tw_reuse, 2 by default).
    int rounds = 20;
};

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

enum Arm { kDevice, kPlain, kLinger, kTransport, kArms };
const char* const kArmNames[kArms] = {"device", "plain", "plain_linger", "transport"};

struct Round {
    double seconds[kArms] = {0, 0, 0, 0};
};

// What the screen made of one connection.
struct Delivered {
    std::vector<uint8_t> raw;
    bool whole = false;  // decoded, with the four sections of the typical document
    std::size_t replyBytes = 0;
    std::string error;
};

// The screen's connections as its thread hands them over, and the one wake-up
// of the thread that waits for the last of them.
class DeliveredFrames {
public:
    void Add(const screen::ReceivedFrame& f) {
        Delivered d;
        d.raw = f.raw;
        d.whole = f.decoded.ok && f.decoded.frame.program.sections.size() == 4;
        d.replyBytes = f.replyBytesSent;
        d.error = f.decoded.error;
        std::lock_guard<std::mutex> lock(m_lock);
        m_frames.push_back(std::move(d));
        if (m_frames.size() == m_awaited) m_reached.notify_one();
    }
    // True once n connections were handed over, within the time-out.
    bool WaitFor(std::size_t n, std::chrono::seconds timeout) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_awaited = n;
        const bool reached = m_reached.wait_for(lock, timeout, [&] { return m_frames.size() >= n; });
        m_awaited = 0;
        return reached;
    }
    std::vector<Delivered> Take() {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<Delivered> out;
        out.swap(m_frames);
        return out;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_reached;
    std::vector<Delivered> m_frames;
    std::size_t m_awaited = 0;  // the count a thread waits for; 0: none waits
};

class GenerationRun {
public:
    GenerationRun(host::PluginLibrary& plugin, const char* proto, const char* address, const Options& opt)
        : m_plugin(plugin), m_proto(proto), m_address(address), m_opt(opt), m_screen(address) {}

    bool Prepare(std::string& error) {
        m_screen.SetConnectionHandler([this](const screen::ReceivedFrame& f) { m_delivered.Add(f); });
        if (!m_screen.Start()) {
            error = m_screen.LastError();
            return false;
        }
        m_device.reset(new host::HostedDevice(m_plugin));
        if (m_device->handle == nullptr) {
            error = "CreateInstance failed";
            return false;
        }
        for (int k = 0; k < m_opt.documents; ++k) {
            char mark[16];
            snprintf(mark, sizeof mark, "%04d", k);
            m_documents.push_back(bench::TypicalDocument(m_proto, mark));
        }
        m_addr = bench::ScreenAddress(m_address);
        return true;
    }

    bool DeviceArm(double& seconds, std::string& error) {
        m_delivered.Take();
        for (const std::string& doc : m_documents) {
            if (m_device->SetRemoteConfig(doc) != 0) {
                error = "a document was refused";
                return false;
            }
        }
        const std::size_t n = m_documents.size();
        const Clock::time_point start = Clock::now();
        if (m_device->Connect("CONNECT=TCP/IP;Target=" + m_address + ";Port=10000;") != 0) {
            error = "Connect failed";
            return false;
        }
        const bool all = m_delivered.WaitFor(n, std::chrono::seconds(120));
        seconds = SecondsSince(start);
        m_device->DisConnect();
        if (!all) {
            error = "the screen did not get every frame";
            return false;
        }
        std::vector<Delivered> frames = m_delivered.Take();
        if (frames.size() != n) {
            error = "the screen got more frames than documents";
            return false;
        }
        std::vector<std::vector<uint8_t>> raw;
        for (Delivered& f : frames) {
            if (!f.whole || f.replyBytes != 18) {
                error = "a frame was not delivered whole: " + f.error;
                return false;
            }
            raw.push_back(std::move(f.raw));
        }
        if (m_frames.empty()) {
            m_frames = raw;
        } else if (raw != m_frames) {
            error = "the device sent other bytes than in the first round";
            return false;
        }
        return true;
    }

    bool ClientArm(Arm arm, double& seconds, std::string& error) {
        m_delivered.Take();
        std::vector<char> ip(m_address.begin(), m_address.end());
        ip.push_back('\0');
        std::vector<std::vector<uint8_t>> sent = m_frames;  // the transport takes them writable
        const Clock::time_point start = Clock::now();
        bool allok = true;
        std::thread worker([&] {
            for (std::vector<uint8_t>& frame : sent) {
                const bool ok = arm == kTransport
                                    ? CTarvelDevice::SendByNetwork(ip.data(), TARVEL_SCREEN_PORT, frame.data(),
                                                                   static_cast<int>(frame.size()), 1, 18)
                                    : bench::PlainExchange(m_addr, frame, arm == kLinger);
                if (!ok) allok = false;
            }
        });
        worker.join();
        if (!allok) return false;
        const bool all = m_delivered.WaitFor(m_frames.size(), std::chrono::seconds(120));
        seconds = SecondsSince(start);
        if (!all) {
            error = std::string("the screen did not get every frame of the ") + kArmNames[arm] + " client";
            return false;
        }
        const std::vector<Delivered> frames = m_delivered.Take();
        if (frames.size() != m_frames.size()) {
            error = std::string("the screen got more frames than the ") + kArmNames[arm] + " client sent";
            return false;
        }
        for (std::size_t k = 0; k < frames.size(); ++k) {
            if (frames[k].raw != m_frames[k] || frames[k].replyBytes != 18) {
                error = std::string("the ") + kArmNames[arm] + " client's frames differ from the device's";
                return false;
            }
        }
        return true;
    }

    const std::vector<std::vector<uint8_t>>& Frames() const { return m_frames; }

    void Finish() {
        m_device.reset();
        m_screen.Stop();
    }

private:
    host::PluginLibrary& m_plugin;
    std::string m_proto;
    std::string m_address;
    Options m_opt;
    DeliveredFrames m_delivered;  // filled on the screen's thread, so made before the screen and gone after it
    screen::StandinScreen m_screen;
    std::unique_ptr<host::HostedDevice> m_device;
    std::vector<std::string> m_documents;
    std::vector<std::vector<uint8_t>> m_frames;
    struct sockaddr_in m_addr;
};

// One generation's rounds as a JSON object; empty text and an error on failure.
std::string RunGeneration(host::PluginLibrary& plugin, const char* name, const char* proto, const char* address,
                          const Options& opt, std::string& error) {
    GenerationRun run(plugin, proto, address, opt);
    if (!run.Prepare(error)) return std::string();
    std::vector<Round> rounds(static_cast<std::size_t>(opt.rounds));
    // The arms take turns to go first; the first round's device arm supplies
    // the bytes, so it goes first.
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        for (std::size_t k = 0; k < kArms; ++k) {
            const Arm arm = static_cast<Arm>((r + k) % kArms);
            double& seconds = rounds[r].seconds[arm];
            const bool ok = arm == kDevice ? run.DeviceArm(seconds, error) : run.ClientArm(arm, seconds, error);
            if (!ok) return std::string();
        }
    }
    std::size_t bytes = 0;
    for (const std::vector<uint8_t>& f : run.Frames()) bytes += f.size();
    run.Finish();

    const double n = static_cast<double>(run.Frames().size());
    char text[512];
    snprintf(text, sizeof text, "{\"generation\": \"%s\", \"documents\": %zu, \"bytes_per_frame\": %.1f", name,
             run.Frames().size(), static_cast<double>(bytes) / n);
    std::string out = text;
    double best[kArms];
    for (std::size_t a = 0; a < kArms; ++a) {
        best[a] = rounds[0].seconds[a];
        for (const Round& r : rounds) best[a] = std::min(best[a], r.seconds[a]);
        snprintf(text, sizeof text, ", \"%s_rate\": %.1f", kArmNames[a], n / best[a]);
        out += text;
        if (a != kDevice) {
            snprintf(text, sizeof text, ", \"ratio_%s\": %.4f", kArmNames[a], best[a] / best[kDevice]);
            out += text;
        }
    }
    out += ", \"rounds\": [";
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        out += r == 0 ? "{" : ", {";
        for (std::size_t a = 0; a < kArms; ++a) {
            snprintf(text, sizeof text, "%s\"%s_s\": %.6f", a == 0 ? "" : ", ", kArmNames[a], rounds[r].seconds[a]);
            out += text;
        }
        out += "}";
    }
    return out + "]}";
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!bench::ReadOptions(argc, argv, "[--documents N] [--rounds R]",
                            {{"--documents", &opt.documents, nullptr, 1}, {"--rounds", &opt.rounds, nullptr, 1}})) {
        return 2;
    }
    const char* level = getenv("VXLOG_LEVEL");
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
    if (!plugin.Loaded()) {
        fprintf(stderr, "bench_delivery: %s\n", plugin.Error().c_str());
        return 1;
    }
    if (plugin.Table()->Init() != 0) {
        fprintf(stderr, "bench_delivery: Init failed\n");
        return 1;
    }
    std::string out = "{\"log_level\": \"" + std::string(level != nullptr ? level : "INFO") + "\", \"delivery\": [";
    const char* const gens[2][3] = {{"V5", "T1", "127.0.12.2"}, {"V6", "trt8", "127.0.12.3"}};
    for (int g = 0; g < 2; ++g) {
        std::string error;
        std::string item = RunGeneration(plugin, gens[g][0], gens[g][1], gens[g][2], opt, error);
        if (item.empty()) {
            fprintf(stderr, "bench_delivery: %s: %s\n", gens[g][0], error.c_str());
            return 1;
        }
        out += (g == 0 ? "" : ", ") + item;
    }
    out += "]}";
    plugin.Table()->Uninit();
    printf("%s\n", out.c_str());
    return 0;
}
