// 200 devices, each with a stand-in screen of its own on its own loopback
// address, 20 documents each: every document arrives, in order per screen.
// Prints the time it took and the peak memory of the process.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "documents.h"
#include "hosted_device.h"
#include "standin_screen.h"
#include "vxlog_hook.h"

namespace {

using Clock = std::chrono::steady_clock;

const int kDevices = 200;
const int kDocuments = 20;

std::string AddressOf(int device) { return "127.0.10." + std::to_string(device + 1); }

std::string UrlFor(const std::string& address) { return "CONNECT=TCP/IP;Target=" + address + ";Port=10000;"; }

// Marks document k of device d; fits one row of the line's area.
std::string TextOf(int device, int k) {
    char text[16];
    snprintf(text, sizeof text, "%03d-%02d", device, k);
    return text;
}

long long MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Every screen and every transfer holds descriptors of its own.
void RaiseDescriptorLimit() {
    struct rlimit r;
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

TEST(Load, TwoHundredScreensGetEveryDocumentInOrder) {
    // Errors only: 4000 sends would log megabytes of hex dumps.
    setenv("VXLOG_LEVEL", "ERROR", 1);
    vxlog_reconfigure();
    RaiseDescriptorLimit();

    const Clock::time_point start = Clock::now();
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
    ASSERT_TRUE(plugin.Loaded()) << plugin.Error();
    ASSERT_EQ(plugin.Table()->Init(), 0);
    {
        std::vector<std::unique_ptr<screen::StandinScreen>> screens;
        std::vector<std::unique_ptr<host::HostedDevice>> devices;
        for (int d = 0; d < kDevices; ++d) {
            screens.emplace_back(new screen::StandinScreen(AddressOf(d)));
            ASSERT_TRUE(screens.back()->Start()) << screens.back()->LastError();
            devices.emplace_back(new host::HostedDevice(plugin));
            ASSERT_NE(devices.back()->handle, nullptr);
            // Half the screens of each generation; all queued before Connect.
            const char* proto = d % 2 == 0 ? "T1" : "trt8";
            for (int k = 0; k < kDocuments; ++k) {
                ASSERT_EQ(devices.back()->SetRemoteConfig(Document(proto, {LineJson(TextOf(d, k))})), 0);
            }
        }

        const Clock::time_point connected = Clock::now();
        for (int d = 0; d < kDevices; ++d) ASSERT_EQ(devices[d]->Connect(UrlFor(AddressOf(d))), 0);
        for (int d = 0; d < kDevices; ++d) {
            ASSERT_TRUE(screens[d]->WaitForFrames(kDocuments, std::chrono::seconds(60))) << AddressOf(d);
        }
        const long long deliveryMs = MsSince(connected);

        // DisConnect waits out each thread's idle sleep: stop them all at once.
        std::vector<std::thread> stoppers;
        for (int d = 0; d < kDevices; ++d) stoppers.emplace_back([&devices, d] { devices[d]->DisConnect(); });
        for (std::thread& t : stoppers) t.join();

        for (int d = 0; d < kDevices; ++d) {
            std::vector<screen::ReceivedFrame> frames = screens[d]->Frames();
            ASSERT_EQ(frames.size(), static_cast<size_t>(kDocuments)) << AddressOf(d);
            const screen::Generation gen = d % 2 == 0 ? screen::Generation::V5 : screen::Generation::V6;
            for (int k = 0; k < kDocuments; ++k) {
                const screen::DecodeResult& r = frames[k].decoded;
                ASSERT_TRUE(r.ok) << AddressOf(d) << " frame " << k << ": " << r.error;
                EXPECT_EQ(r.frame.generation, gen) << AddressOf(d) << " frame " << k;
                ASSERT_EQ(r.frame.program.sections.size(), 1u) << AddressOf(d) << " frame " << k;
                EXPECT_EQ(r.frame.program.sections[0].text, TextOf(d, k)) << AddressOf(d) << " frame " << k;
                EXPECT_EQ(frames[k].replyBytesSent, 18u) << AddressOf(d) << " frame " << k;
            }
        }

        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        printf("load: %d screens x %d documents: delivered in %lld ms, %lld ms in all, peak RSS %ld MiB\n", kDevices,
               kDocuments, deliveryMs, MsSince(start), usage.ru_maxrss / 1024);
        fflush(stdout);
        RecordProperty("delivery_ms", static_cast<int>(deliveryMs));
        RecordProperty("peak_rss_kib", static_cast<int>(usage.ru_maxrss));
    }
    EXPECT_EQ(plugin.Table()->Uninit(), 0);
}

}  // namespace
