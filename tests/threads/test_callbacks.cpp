// The connection-status callback runs inside DisConnect, on the host's
// thread, and may call back into the plugin, on the same device too: nothing
// hangs, and a device destroyed from its own callback goes once DisConnect
// has returned.
#include <gtest/gtest.h>

#include "host_calls.h"
#include "log_capture.h"
#include "plugin_fixture.h"
#include "run_together.h"
#include "standin_screen.h"

namespace {

struct Reentry {
    host::HostedDevice* dev;
    VxpluginHandle handle;
    std::string address;
    Op op;
    bool destroy;  // DestroyInstance instead of op
    bool acted = false;
    CallResult result;
};

void OnConnStatus(DEV_HANDLE, DEV_INT status, DEV_CHAR*, void* user) {
    Reentry* r = static_cast<Reentry*>(user);
    if (status != DEV_CONN_CLOSED || r->acted) return;  // once: a DisConnect inside notifies again
    r->acted = true;
    if (r->destroy) {
        r->result.code = r->dev->plugin.Table()->DestroyInstance(r->handle);
    } else {
        r->result = Call(r->op, *r->dev, r->handle, r->address);
    }
}

struct CallbackCase {
    const char* name;
    const char* address;
    bool destroy;
    Op op;
    DEV_INT stateAfter;  // GetConnectStatus once DisConnect has returned; -1: the handle is gone
};

std::ostream& operator<<(std::ostream& os, const CallbackCase& c) { return os << c.name; }

using ConnClosedCallback = InitialisedPlugin<::testing::TestWithParam<CallbackCase>>;

TEST_P(ConnClosedCallback, MayCallBackIntoItsOwnDevice) {
    const CallbackCase& c = GetParam();
    screen::StandinScreen s(c.address);
    ASSERT_TRUE(s.Start()) << s.LastError();
    host::LogCapture log;
    host::HostedDevice dev(plugin);
    ASSERT_NE(dev.handle, nullptr);
    Reentry reentry{&dev, dev.handle, c.address, c.op, c.destroy, false, CallResult()};
    ASSERT_EQ(dev.connect->SetConnStatusCallBack(dev.handle, OnConnStatus, &reentry), 0);
    ASSERT_EQ(dev.Connect(UrlFor(c.address)), 0);

    DEV_INT disconnected = -1;
    RunTogether(c.name, {[&] { disconnected = dev.DisConnect(); }});
    EXPECT_EQ(disconnected, 0);
    ASSERT_TRUE(reentry.acted);
    if (c.destroy) {
        EXPECT_EQ(reentry.result.code, 0);
        DEV_INT state = -1;
        EXPECT_EQ(dev.connect->GetConnectStatus(dev.handle, &state, nullptr), DEV_ERR_NULL_HANDLE);
        EXPECT_EQ(log.Count("] - Destroy device instance [0x"), 1u);
        dev.handle = nullptr;  // already destroyed
    } else {
        EXPECT_TRUE(SequentialAnswer(c.op, reentry.result)) << reentry.result.code;
        EXPECT_EQ(ConnectionState(dev), c.stateAfter);
        EXPECT_EQ(dev.Destroy(), 0);
    }
}

const CallbackCase kCases[] = {
    {"DestroyInstance", "127.0.113.30", true, Op::DisConnect, -1},
    {"Connect", "127.0.113.31", false, Op::Connect, 0},
    {"DisConnect", "127.0.113.32", false, Op::DisConnect, 1},
    {"GetStatus", "127.0.113.33", false, Op::GetStatus, 1},
};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Calls, ConnClosedCallback, ::testing::ValuesIn(kCases), CaseName());
// clang-format on

}  // namespace
