// DestroyInstance of a device while another host thread calls it: the call
// either runs on the device, which stays until the call returns, or is
// refused; the device is freed once, and its handle is refused afterwards.
#include <gtest/gtest.h>

#include "host_calls.h"
#include "log_capture.h"
#include "plugin_fixture.h"
#include "run_together.h"
#include "standin_screen.h"

namespace {

struct DestroyCase {
    const char* name;
    const char* address;
    Op op;
    bool connectedBefore;
    int rounds;
};

std::ostream& operator<<(std::ostream& os, const DestroyCase& c) { return os << c.name; }

using DestroyDuring = InitialisedPlugin<::testing::TestWithParam<DestroyCase>>;

TEST_P(DestroyDuring, TheCallRunsOrIsRefusedAndTheDeviceGoesOnce) {
    const DestroyCase& c = GetParam();
    const std::string address = c.address;
    screen::StandinScreen s(address);
    ASSERT_TRUE(s.Start()) << s.LastError();
    host::LogCapture log;

    for (int round = 0; round < c.rounds; ++round) {
        host::HostedDevice dev(plugin);
        ASSERT_NE(dev.handle, nullptr);
        if (c.connectedBefore) {
            ASSERT_EQ(dev.Connect(UrlFor(address)), 0);
        }
        const VxpluginHandle h = dev.handle;
        CallResult call;
        DEV_INT destroyed = -1;
        RunTogether(c.name, {[&] { call = Call(c.op, dev, h, address); }, [&] { destroyed = dev.Destroy(); }});
        EXPECT_EQ(destroyed, 0);
        EXPECT_TRUE(SequentialAnswer(c.op, call) || RefusedAnswer(c.op, call))
            << OpName(c.op) << " answered " << call.code;
        // Gone now: the same call is refused.
        CallResult after = Call(c.op, dev, h, address);
        EXPECT_TRUE(RefusedAnswer(c.op, after)) << OpName(c.op) << " answered " << after.code;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(log.Count("] - Destroy device instance [0x"), static_cast<size_t>(c.rounds));
    EXPECT_EQ(plugin.Table()->Uninit(), 0);  // nothing left behind
    EXPECT_EQ(plugin.Table()->Init(), 0);
}

const DestroyCase kCases[] = {
    {"SetRemoteConfig", "127.0.113.20", Op::SetRemoteConfig, false, 100},
    {"SetRemoteConfigConnected", "127.0.113.21", Op::SetRemoteConfig, true, 6},
    {"Connect", "127.0.113.22", Op::Connect, false, 6},
    {"DisConnect", "127.0.113.23", Op::DisConnect, true, 6},
    {"GetStatus", "127.0.113.24", Op::GetStatus, true, 6},
    {"GetConnectStatus", "127.0.113.25", Op::GetConnectStatus, false, 100},
    {"QueryInterface", "127.0.113.26", Op::QueryInterface, false, 100},
};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Calls, DestroyDuring, ::testing::ValuesIn(kCases), CaseName());
// clang-format on

}  // namespace
