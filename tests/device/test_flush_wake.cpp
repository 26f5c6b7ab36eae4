// The flush thread of an idle connected device sleeps until a document is
// queued or the device disconnects, and wakes at once for either.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "device_helpers.h"
#include "standin_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Well under the half second an idle thread used to sleep between looks at the queue.
const milliseconds kPrompt(100);

std::string Document(const std::string& text) {
    return "{\"params\":{\"width\":64,\"height\":16,\"treatyTypeId\":\"trt8\",\"contents\":[{\"triggerShow\":{"
           "\"tagTexts\":[{\"column\":1,\"tagText\":\"" +
           text +
           "\"}],\"fontConfig\":{\"size\":16},\"showConfig\":{\"showMode\":1},"
           "\"textArea\":{\"x\":0,\"y\":0,\"regionWidth\":64,\"regionHeight\":16}}}]}}";
}

DEV_INT Give(CTarvelDevice& dev, const std::string& doc) {
    std::string text = doc;
    return dev.SetRemoteConfig(nullptr, &text[0], static_cast<DEV_UINT>(text.size()));
}

// Waits until the device's flush thread has taken every queued document
// from the queue (it alone takes them); the moment it saw the queue empty.
bool WaitUntilTaken(CTarvelDevice& dev, Clock::time_point& taken) {
    const Clock::time_point until = Clock::now() + milliseconds(5000);
    while (dev.Snapshot().uiQueued != 0) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(milliseconds(1));
    }
    taken = Clock::now();
    return true;
}

// The idle thread takes each document up promptly, whenever in its idle time
// it comes, and the document reaches the screen; several at random spacing,
// so that a thread that only looks now and then cannot pass by luck. What is
// timed is the thread's wake-up, up to its taking the document from the
// queue: the layout, the connection and the screen's answer that follow are
// work, not sleep, and on a loaded machine take what they take.
TEST(Connection, DocumentWakesAnIdleDevice) {
    screen::StandinScreen s("127.0.41.5");
    ASSERT_TRUE(s.Start()) << s.LastError();
    CTarvelDevice dev;
    char url[] = "CONNECT=TCP/IP;Target=127.0.41.5;Port=10000;";
    ASSERT_EQ(dev.Connect(url), 0);
    std::mt19937 random(14);
    std::uniform_int_distribution<int> gap(5, 60);
    for (size_t k = 0; k < 5; ++k) {
        std::this_thread::sleep_for(milliseconds(gap(random)));
        const Clock::time_point given = Clock::now();
        ASSERT_EQ(Give(dev, Document("D" + std::to_string(k))), 0);
        Clock::time_point taken;
        ASSERT_TRUE(WaitUntilTaken(dev, taken)) << "document " << k << " never taken";
        EXPECT_LT(taken - given, kPrompt) << "document " << k;
        ASSERT_TRUE(s.WaitForFrames(k + 1, milliseconds(5000))) << "document " << k;
    }
    EXPECT_EQ(dev.DisConnect(), 0);
    ASSERT_EQ(s.Frames().size(), 5u);
    EXPECT_EQ(s.Frames()[4].decoded.frame.program.sections.at(0).text, "D4");
}

// DisConnect and the destructor of an idle connected device wake its thread
// instead of waiting out a sleep.
TEST(Connection, StoppingAnIdleDeviceIsPrompt) {
    std::mt19937 random(41);
    std::uniform_int_distribution<int> gap(5, 60);
    for (int k = 0; k < 6; ++k) {
        CTarvelDevice* dev = new CTarvelDevice();
        char url[] = "CONNECT=TCP/IP;Target=127.0.41.6;Port=10000;";
        ASSERT_EQ(dev->Connect(url), 0);
        std::this_thread::sleep_for(milliseconds(gap(random)));
        const Clock::time_point stop = Clock::now();
        if (k % 2 == 0) {
            EXPECT_EQ(dev->DisConnect(), 0);
            EXPECT_LT(Clock::now() - stop, kPrompt) << "DisConnect " << k;
            EXPECT_FALSE(dev->Snapshot().bFlushThread);
            delete dev;
        } else {
            delete dev;
            EXPECT_LT(Clock::now() - stop, kPrompt) << "destructor " << k;
        }
    }
}

}  // namespace
