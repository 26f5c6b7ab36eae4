// A screen that answers one byte at a time holds up only its own device:
// while DestroyInstance waits for that device's send to end, other devices
// are created, called and destroyed without waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host_calls.h"
#include "log_capture.h"
#include "standin_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(SlowScreen, DestroyingItsDeviceDelaysNoOtherDevice) {
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
    ASSERT_TRUE(plugin.Loaded()) << plugin.Error();
    ASSERT_EQ(plugin.Table()->Init(), 0);
    const std::string slowAddress = "127.0.113.40";
    screen::Behaviour dribble;
    dribble.pieceBytes = 1;
    dribble.pieceGapMs = 100;  // the 18-byte answer takes 1.7 s
    screen::StandinScreen slow(slowAddress, screen::StandinScreen::kDefaultPort, dribble);
    ASSERT_TRUE(slow.Start()) << slow.LastError();

    host::LogCapture log;
    {
        host::HostedDevice other(plugin);  // connected to nothing that answers, called throughout
        ASSERT_EQ(other.Connect(UrlFor("127.0.113.41")), 0);

        host::HostedDevice dev(plugin);
        ASSERT_EQ(dev.SetRemoteConfig(Document("trt8", {LineJson("SLOW")})), 0);
        ASSERT_EQ(dev.Connect(UrlFor(slowAddress)), 0);
        ASSERT_TRUE(WaitForLine(log, {"Device[" + slowAddress + "] start V6 to send text"}, seconds(10)));

        std::atomic<bool> destroying{true};
        Clock::duration destroyTook{};
        std::thread destroy([&] {
            const Clock::time_point start = Clock::now();
            EXPECT_EQ(dev.Destroy(), 0);
            destroyTook = Clock::now() - start;
            destroying = false;
        });
        ASSERT_TRUE(WaitForLine(log, {"] - Destroy device instance [0x"}, seconds(10)));

        // The destroy now waits for the send to end; meanwhile the others go on.
        Clock::duration slowest{};
        int rounds = 0;
        const Clock::time_point until = Clock::now() + milliseconds(300);
        while (Clock::now() < until) {
            const Clock::time_point start = Clock::now();
            VxpluginHandle h = nullptr;
            EXPECT_EQ(plugin.Table()->CreateInstance(&h), 0);
            EXPECT_EQ(ConnectionState(other), 0);
            EXPECT_EQ(plugin.Table()->DestroyInstance(h), 0);
            slowest = std::max(slowest, Clock::now() - start);
            ++rounds;
        }
        const bool overlapped = destroying;
        destroy.join();

        EXPECT_TRUE(overlapped) << "the destroy ended before the other devices were measured";
        EXPECT_GT(destroyTook, milliseconds(300));
        EXPECT_GT(rounds, 0);
        // A few milliseconds in a plain build; the bound leaves room for sanitizers.
        EXPECT_LT(slowest, milliseconds(150)) << std::chrono::duration_cast<milliseconds>(slowest).count() << " ms";
        EXPECT_EQ(other.DisConnect(), 0);
    }
    EXPECT_EQ(plugin.Table()->Uninit(), 0);
}

}  // namespace
