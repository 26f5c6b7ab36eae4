// The send path of a typical four-line document without the network, against
// one loopback exchange of the frame it makes.
//
// BM_SendPath: a whole V5 or V6 send (layout of every line, section, program
// and frame packing, the hex dumps of the send log) to 224.0.0.1, which the
// transport refuses at its address check before any socket exists. Each
// iteration first copies the four line records, as the flush thread's pop
// does, because the layout rewrites them; BM_CopyLines is that copy alone.
//
// BM_LoopbackExchange: SendByNetwork of the same frame to a stand-in screen on
// 127.0.12.1:10000: connect, send, the 18-byte reply, close. The screen
// serves one connection at a time and answers at once.
//
// Run with VXLOG_LEVEL=OFF: the log calls then return at once, but the dumps
// are still built, as they are at every level.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Tarvel/TarvelDevice.h"
#include "bench_documents.h"
#include "standin_screen.h"

namespace {

const char kScreenAddress[] = "127.0.12.1";
const char kRefusedAddress[] = "224.0.0.1";

// A device that has taken the typical document, with its lines at hand.
struct SendDevice : CTarvelDevice {
    QueuedDocument queued;
    std::vector<CLineParam>& lines = queued.lines;
    bool ready = false;

    explicit SendDevice(const char* proto) {
        const std::string doc = bench::TypicalDocument(proto);
        std::vector<char> text(doc.begin(), doc.end());
        text.push_back('\0');
        char id[] = "";
        ready = SetRemoteConfig(id, text.data(), static_cast<DEV_UINT>(doc.size())) == 0 && PopVector(queued) &&
                lines.size() == 4;
    }

    bool Send(bool bV6, const char* address, std::vector<CLineParam>& batch) {
        std::vector<char> ip(address, address + strlen(address) + 1);
        const Layout::ScreenSize& screen = queued.plan.stScreen;
        return bV6 ? SendTextToLedByNetV6(ip.data(), batch, screen) : SendTextToLedByNetV5(ip.data(), batch, screen);
    }
};

screen::StandinScreen& Screen() {
    static screen::StandinScreen s(kScreenAddress);
    static const bool started = s.Start();
    (void)started;
    return s;
}

struct Generation {
    SendDevice device;
    std::vector<uint8_t> frame;  // the bytes one send puts on the wire
    std::string error;

    explicit Generation(bool bV6) : device(bV6 ? "trt8" : "T1") {
        if (!device.ready) {
            error = "the typical document is not accepted";
            return;
        }
        screen::StandinScreen& s = Screen();
        if (!s.LastError().empty()) {
            error = s.LastError();
            return;
        }
        s.Clear();
        std::vector<CLineParam> batch = device.lines;
        if (!device.Send(bV6, kScreenAddress, batch) || !s.WaitForFrames(1, std::chrono::seconds(5))) {
            error = "the stand-in screen got no frame";
            return;
        }
        const screen::ReceivedFrame got = s.Frames()[0];
        if (!got.decoded.ok || got.decoded.frame.program.sections.size() != 4) {
            error = "the frame does not carry four sections: " + got.decoded.error;
            return;
        }
        frame = got.raw;
        s.Clear();
    }
};

Generation& Gen(bool bV6) {
    static std::map<bool, Generation*> gens;
    Generation*& g = gens[bV6];
    if (g == nullptr) g = new Generation(bV6);  // kept for the whole run
    return *g;
}

void BM_CopyLines(benchmark::State& state) {
    Generation& g = Gen(state.range(0) != 0);
    if (!g.error.empty()) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    for (auto _ : state) {
        std::vector<CLineParam> batch = g.device.lines;
        benchmark::DoNotOptimize(batch.data());
    }
}
BENCHMARK(BM_CopyLines)->ArgName("v6")->Arg(0)->Arg(1)->UseRealTime();

void BM_SendPath(benchmark::State& state) {
    const bool bV6 = state.range(0) != 0;
    Generation& g = Gen(bV6);
    if (!g.error.empty()) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    for (auto _ : state) {
        std::vector<CLineParam> batch = g.device.lines;
        bool sent = g.device.Send(bV6, kRefusedAddress, batch);
        benchmark::DoNotOptimize(sent);
    }
}
BENCHMARK(BM_SendPath)->ArgName("v6")->Arg(0)->Arg(1)->UseRealTime();

void BM_LoopbackExchange(benchmark::State& state) {
    Generation& g = Gen(state.range(0) != 0);
    if (!g.error.empty()) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    screen::StandinScreen& s = Screen();
    char ip[sizeof kScreenAddress];
    memcpy(ip, kScreenAddress, sizeof ip);
    std::vector<uint8_t> frame = g.frame;
    size_t failed = 0;
    int64_t n = 0;
    for (auto _ : state) {
        if (!CTarvelDevice::SendByNetwork(ip, TARVEL_SCREEN_PORT, frame.data(), static_cast<int>(frame.size()), 1,
                                          18)) {
            ++failed;
        }
        // The screen keeps every frame; let it forget them now and then.
        if ((++n & 1023) == 0) {
            state.PauseTiming();
            s.WaitForConnections(1024, std::chrono::seconds(5));
            s.Clear();
            state.ResumeTiming();
        }
    }
    if (failed != 0) state.SkipWithError("an exchange failed");
    s.Clear();
}
// A fixed count: every exchange leaves a client port in TIME_WAIT for a minute.
BENCHMARK(BM_LoopbackExchange)->ArgName("v6")->Arg(0)->Arg(1)->UseRealTime()->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
