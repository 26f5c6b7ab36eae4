// Latency: from SetRemoteConfig on an idle connected device to the frame at
// a fast stand-in screen, against one plain exchange of the same frame.
//
// Device arm: the plugin loaded with dlopen, one device connected and idle
// (its queue empty). Each document is handed over after a random pause of 2
// to 20 ms, so that it finds the flush thread at any point of its idle time;
// the latency runs from the call to the moment the screen has read the
// frame's last byte. The next document waits for that frame.
// Plain arm: the same frames, each sent by a plain client (blocking connect,
// send, read 18 bytes, close) after the same kind of pause, timed from the
// start of the connect to the frame's last byte at the screen.
//
// Several rounds, the arms taking turns to go first.
//
//   bench_latency [--documents N] [--rounds R]       prints one JSON object
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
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
    int documents = 100;  // per round and arm
    int rounds = 3;
};

const char kAddress[] = "127.0.12.4";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class LatencyRun {
public:
    LatencyRun(host::PluginLibrary& plugin, const Options& opt)
        : m_opt(opt), m_screen({kAddress}, true, 1), m_device(plugin) {}

    bool Prepare(std::string& error) {
        if (!m_screen.Start()) {
            error = m_screen.LastError();
            return false;
        }
        if (m_device.handle == nullptr) {
            error = "CreateInstance failed";
            return false;
        }
        for (int k = 0; k < m_opt.documents; ++k) {
            char mark[16];
            snprintf(mark, sizeof mark, "%04d", k);
            const std::string doc = bench::TypicalDocument("trt8", mark);
            m_documents.emplace_back(doc.begin(), doc.end());
            m_documents.back().push_back('\0');
        }
        if (m_device.Connect(std::string("CONNECT=TCP/IP;Target=") + kAddress + ";Port=10000;") != 0) {
            error = "Connect failed";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the flush thread waits
        m_addr = bench::ScreenAddress(kAddress);
        return true;
    }

    bool DeviceArm(std::vector<double>& ms, std::string& error) {
        m_screen.Clear();
        char id[] = "";
        std::vector<std::vector<uint8_t>> frames;
        for (size_t k = 0; k < m_documents.size(); ++k) {
            Pause();
            std::vector<char>& doc = m_documents[k];
            const Clock::time_point given = Clock::now();
            if (m_device.config->SetRemoteConfig(m_device.handle, id, doc.data(),
                                                 static_cast<DEV_UINT>(doc.size() - 1)) != 0) {
                error = "a document was refused";
                return false;
            }
            if (!m_screen.WaitForFrames(k + 1, std::chrono::seconds(10))) {
                error = "a frame did not arrive";
                return false;
            }
            const bench::Arrival a = m_screen.Arrivals()[k];
            ms.push_back(Ms(a.at - given));
            frames.push_back(a.raw);
        }
        if (m_frames.empty()) m_frames = frames;
        return true;
    }

    bool PlainArm(std::vector<double>& ms, std::string& error) {
        m_screen.Clear();
        for (size_t k = 0; k < m_frames.size(); ++k) {
            Pause();
            const Clock::time_point start = Clock::now();
            if (!bench::PlainExchange(m_addr, m_frames[k], false) ||
                !m_screen.WaitForFrames(k + 1, std::chrono::seconds(10))) {
                error = "a plain exchange failed";
                return false;
            }
            ms.push_back(Ms(m_screen.Arrivals()[k].at - start));
        }
        return true;
    }

    void Finish() {
        m_device.DisConnect();
        m_screen.Stop();
    }

private:
    void Pause() { std::this_thread::sleep_for(std::chrono::microseconds(m_gap(m_random))); }

    Options m_opt;
    bench::FastScreen m_screen;
    host::HostedDevice m_device;
    std::vector<std::vector<char>> m_documents;
    std::vector<std::vector<uint8_t>> m_frames;
    sockaddr_in m_addr = {};
    std::mt19937 m_random{1414};
    std::uniform_int_distribution<int> m_gap{2000, 20000};
};

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!bench::ReadOptions(argc, argv, "[--documents N] [--rounds R]",
                            {{"--documents", &opt.documents, nullptr, 1}, {"--rounds", &opt.rounds, nullptr, 1}})) {
        return 2;
    }
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
    if (!plugin.Loaded() || plugin.Table()->Init() != 0) {
        fprintf(stderr, "bench_latency: the plugin does not load: %s\n", plugin.Error().c_str());
        return 1;
    }
    std::string out;
    {
        LatencyRun run(plugin, opt);
        std::string error;
        if (!run.Prepare(error)) {
            fprintf(stderr, "bench_latency: %s\n", error.c_str());
            return 1;
        }
        out = "{\"latency\": {\"documents_per_round\": " + std::to_string(opt.documents) + ", \"rounds\": [";
        // The device goes first in the first round: its frames are the plain client's.
        for (int r = 0; r < opt.rounds; ++r) {
            std::vector<double> device, plain;
            const bool deviceFirst = r % 2 == 0;
            bool ok = deviceFirst ? run.DeviceArm(device, error) && run.PlainArm(plain, error)
                                  : run.PlainArm(plain, error) && run.DeviceArm(device, error);
            if (!ok) {
                fprintf(stderr, "bench_latency: %s\n", error.c_str());
                return 1;
            }
            out += (r == 0 ? "{" : ", {") + std::string("\"device_ms\": ") + bench::JsonNumbers(device, "%.4f") +
                   ", \"plain_ms\": " + bench::JsonNumbers(plain, "%.4f") + "}";
        }
        out += "]}}";
        run.Finish();
    }
    plugin.Table()->Uninit();
    printf("%s\n", out.c_str());
    return 0;
}
