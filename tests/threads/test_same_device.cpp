// Two host threads call one device at the same moment: the calls run one
// after the other and end as some sequential order of them would have.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "host_calls.h"
#include "log_capture.h"
#include "plugin_fixture.h"
#include "run_together.h"
#include "standin_screen.h"

namespace {

using std::chrono::seconds;

struct Seen {
    size_t logined;       // "Device has logined": a Connect that found the device connected
    size_t connected;     // Connect's line for a thread started
    size_t disconnected;  // "Device DisConnect suc."
    size_t threadEnded;   // the flush thread's end line
    DEV_INT state;        // GetConnectStatus afterwards: 0 connected, 1 not
};

struct OverlapCase {
    const char* name;
    const char* address;
    bool connectedBefore;
    Op first, second;
    int rounds;
    // What the log and the state must show after one round.
    std::function<void(const Seen&)> check;
};

std::ostream& operator<<(std::ostream& os, const OverlapCase& c) { return os << c.name; }

using SameDevice = InitialisedPlugin<::testing::TestWithParam<OverlapCase>>;

TEST_P(SameDevice, OverlappingCallsEndAsInSomeSequence) {
    const OverlapCase& c = GetParam();
    const std::string address = c.address;
    screen::StandinScreen s(address);  // answers the probe of GetStatus and any frame
    ASSERT_TRUE(s.Start()) << s.LastError();
    host::LogCapture log;
    host::HostedDevice dev(plugin);
    ASSERT_NE(dev.handle, nullptr);

    for (int round = 0; round < c.rounds; ++round) {
        if (c.connectedBefore) {
            ASSERT_EQ(dev.Connect(UrlFor(address)), 0);
        }
        log.Clear();
        CallResult a, b;
        RunTogether(c.name, {[&] { a = Call(c.first, dev, dev.handle, address); },
                             [&] { b = Call(c.second, dev, dev.handle, address); }});
        EXPECT_TRUE(SequentialAnswer(c.first, a)) << OpName(c.first) << " answered " << a.code << " " << a.reply;
        EXPECT_TRUE(SequentialAnswer(c.second, b)) << OpName(c.second) << " answered " << b.code << " " << b.reply;

        Seen seen;
        seen.logined = CountLines(log, {"] - Device has logined"});
        seen.connected = CountLines(log, {"[Connect:", "] - Device[" + address + "] add suc."});
        seen.disconnected = CountLines(log, {"] - Device DisConnect suc."});
        seen.threadEnded = CountLines(log, {"] - Device[" + address + "] Flush led thread end."});
        seen.state = ConnectionState(dev);
        c.check(seen);
        if (::testing::Test::HasFailure()) break;
        ASSERT_EQ(dev.DisConnect(), 0);
    }
}

const OverlapCase kCases[] = {
    {"TwoConnects", "127.0.113.1", false, Op::Connect, Op::Connect, 6,
     [](const Seen& s) {
         EXPECT_EQ(s.connected, 1u);  // one flush thread
         EXPECT_EQ(s.logined, 1u);    // the other Connect found the device connected
         EXPECT_EQ(s.state, 0);
     }},
    {"TwoRefusedConnects", "127.0.113.2", false, Op::RefusedConnect, Op::RefusedConnect, 100,
     [](const Seen& s) {
         EXPECT_EQ(s.connected, 0u);
         EXPECT_EQ(s.state, 1);
     }},
    {"TwoDisConnects", "127.0.113.3", true, Op::DisConnect, Op::DisConnect, 6,
     [](const Seen& s) {
         EXPECT_EQ(s.disconnected, 2u);
         EXPECT_EQ(s.threadEnded, 1u);  // one thread, ended once
         EXPECT_EQ(s.state, 1);
     }},
    {"ConnectAndDisConnect", "127.0.113.4", false, Op::Connect, Op::DisConnect, 6,
     [](const Seen& s) {
         EXPECT_EQ(s.connected, 1u);
         EXPECT_EQ(s.disconnected, 1u);
         // Connect first: its thread has ended and the device is idle. DisConnect
         // first: the device is connected and its thread runs.
         EXPECT_EQ(s.state == 1, s.threadEnded == 1) << "state " << s.state << ", thread ended " << s.threadEnded;
     }},
    {"ConnectAndGetStatus", "127.0.113.5", false, Op::Connect, Op::GetStatus, 6,
     [](const Seen& s) {
         EXPECT_EQ(s.connected, 1u);
         EXPECT_EQ(s.state, 0);
     }},
    {"DisConnectAndGetStatus", "127.0.113.6", true, Op::DisConnect, Op::GetStatus, 6,
     [](const Seen& s) {
         EXPECT_EQ(s.threadEnded, 1u);
         EXPECT_EQ(s.state, 1);
     }},
    {"SetRemoteConfigAndConnect", "127.0.113.7", false, Op::SetRemoteConfig, Op::Connect, 6,
     [](const Seen& s) {
         EXPECT_EQ(s.connected, 1u);
         EXPECT_EQ(s.state, 0);
     }},
};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Overlaps, SameDevice, ::testing::ValuesIn(kCases), CaseName());
// clang-format on

}  // namespace
