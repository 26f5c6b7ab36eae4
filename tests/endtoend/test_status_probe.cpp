// Status queries through the status table of a hosted device.
#include <gtest/gtest.h>

#include "hosted_device.h"
#include "log_capture.h"
#include "loopback_listener.h"
#include "plugin_fixture.h"

namespace {

const char kReachable[] = "{\"code\":\"0\",\"data\":{\"deviceTypeCode\":\"screen\"}}";
const char kUnreachable[] = "{\"code\":\"0x0190004a\"}";

// The reply of a status query, which answers 0 whether the screen is reachable or not.
std::string Reply(host::HostedDevice& dev) {
    std::string reply;
    EXPECT_EQ(dev.GetStatus(reply), 0) << reply;
    return reply;
}

using StatusProbe = InitialisedPlugin<>;

TEST_F(StatusProbe, BeforeConnectTheScreenIsUnreachable) {
    host::HostedDevice dev(plugin);
    EXPECT_EQ(Reply(dev), kUnreachable);
}

TEST_F(StatusProbe, ListeningScreenAndALargePort) {
    LoopbackListener screen("127.0.7.70", 0);
    ASSERT_TRUE(screen.Ok());
    host::HostedDevice dev(plugin);
    int port = 65536 * 2 + screen.Port();  // probed at its low 16 bits
    ASSERT_EQ(dev.Connect("CONNECT=TCP/IP;Target=127.0.7.70;Port=" + std::to_string(port) + ";"), 0);
    EXPECT_EQ(Reply(dev), kReachable);
    EXPECT_EQ(dev.DisConnect(), 0);
}

TEST_F(StatusProbe, ClosedPort) {
    host::HostedDevice dev(plugin);
    ASSERT_EQ(dev.Connect("CONNECT=TCP/IP;Target=127.0.7.71;Port=9;"), 0);
    host::LogCapture log;
    EXPECT_EQ(Reply(dev), kUnreachable);
    EXPECT_TRUE(log.Contains("] [0x0190003e] - Device [ip=127.0.7.71,port=9] Connect fail."));
    EXPECT_EQ(dev.DisConnect(), 0);
}

}  // namespace
