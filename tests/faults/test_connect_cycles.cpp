// One hundred Connect and DisConnect cycles, on twenty devices at once, leave
// no descriptor and no thread behind. Every other cycle sends a document, so
// the cycles open and close sockets as well as flush threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "documents.h"
#include "fault_support.h"
#include "hosted_device.h"
#include "standin_screen.h"

namespace {

using std::chrono::seconds;

const int kDevices = 20;
const int kCyclesEach = 5;  // 100 cycles in all

std::string AddressOf(int device) { return "127.0.11." + std::to_string(100 + device); }

TEST(ConnectCycles, LeaveNoDescriptorOrThreadBehind) {
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
    ASSERT_TRUE(plugin.Loaded()) << plugin.Error();
    ASSERT_EQ(plugin.Table()->Init(), 0);
    {
        std::vector<std::unique_ptr<screen::StandinScreen>> screens;
        std::vector<std::unique_ptr<host::HostedDevice>> devices;
        for (int i = 0; i < kDevices; ++i) {
            screens.emplace_back(new screen::StandinScreen(AddressOf(i)));
            ASSERT_TRUE(screens.back()->Start()) << screens.back()->LastError();
            devices.emplace_back(new host::HostedDevice(plugin));
            ASSERT_NE(devices.back()->handle, nullptr);
        }

        const long screensOnly = Threads();
        // One cycle first, so that whatever the plugin sets up once is not counted.
        ASSERT_EQ(devices[0]->SetRemoteConfig(Document("trt8", {LineJson("WARM")})), 0);
        ASSERT_EQ(devices[0]->Connect(UrlFor(AddressOf(0))), 0);
        ASSERT_TRUE(screens[0]->WaitForFrames(1, seconds(10)));
        ASSERT_EQ(devices[0]->DisConnect(), 0);
        ASSERT_TRUE(screens[0]->WaitForConnections(1, seconds(10)));

        const long fdsBefore = OpenDescriptors();
        // The warm-up's flush thread was joined, yet may still be listed for
        // a moment; a thread the plugin keeps stays, and is counted after the wait.
        const long threadsBefore = ThreadsOnceAtMost(screensOnly, seconds(1));
        ASSERT_GT(fdsBefore, 0);
        ASSERT_GT(threadsBefore, 0);

        std::atomic<int> failures{0};
        std::vector<std::thread> workers;
        for (int i = 0; i < kDevices; ++i) {
            workers.emplace_back([&, i] {
                host::HostedDevice& dev = *devices[i];
                screen::StandinScreen& s = *screens[i];
                const size_t already = s.Frames().size();
                size_t sent = 0;
                for (int c = 0; c < kCyclesEach; ++c) {
                    const bool withDocument = c % 2 == 0;
                    if (withDocument && dev.SetRemoteConfig(Document("T1", {LineJson("C" + std::to_string(c))})) != 0) {
                        ++failures;
                    }
                    if (dev.Connect(UrlFor(AddressOf(i))) != 0) ++failures;
                    // Queued before Connect, so the thread sends it before its first sleep.
                    if (withDocument && !s.WaitForFrames(already + ++sent, seconds(10))) ++failures;
                    if (dev.DisConnect() != 0) ++failures;
                }
                if (!s.WaitForConnections(already + sent, seconds(10))) ++failures;
            });
        }
        for (std::thread& w : workers) w.join();
        ASSERT_EQ(failures.load(), 0);

        EXPECT_EQ(OpenDescriptors(), fdsBefore);
        EXPECT_EQ(ThreadsOnceAtMost(threadsBefore, seconds(5)), threadsBefore);
        for (int i = 0; i < kDevices; ++i) {
            const size_t expected = (i == 0 ? 1u : 0u) + (kCyclesEach + 1) / 2;
            EXPECT_EQ(screens[i]->Frames().size(), expected) << AddressOf(i);
        }
    }
    EXPECT_EQ(plugin.Table()->Uninit(), 0);
}

}  // namespace
