// Status queries through the status table of a hosted device.
#include <gtest/gtest.h>

#include "log_capture.h"
#include "loopback_listener.h"
#include "plugin_host.h"

namespace {

const char kReachable[] = "{\"code\":\"0\",\"data\":{\"deviceTypeCode\":\"screen\"}}";
const char kUnreachable[] = "{\"code\":\"0x0190004a\"}";

class StatusProbe : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Loaded()) << host.Error();
        ASSERT_EQ(host.Table()->Init(), 0);
    }
    void TearDown() override { EXPECT_EQ(host.Table()->Uninit(), 0); }
    PluginHost host;
};

TEST_F(StatusProbe, BeforeConnectTheScreenIsUnreachable) {
    HostedDevice dev(host);
    EXPECT_EQ(dev.Status(), kUnreachable);
}

TEST_F(StatusProbe, ListeningScreenAndALargePort) {
    LoopbackListener screen("127.0.7.70", 0);
    ASSERT_TRUE(screen.Ok());
    HostedDevice dev(host);
    int port = 65536 * 2 + screen.Port();  // probed at its low 16 bits
    ASSERT_EQ(dev.Connect("CONNECT=TCP/IP;Target=127.0.7.70;Port=" + std::to_string(port) + ";"), 0);
    EXPECT_EQ(dev.Status(), kReachable);
    EXPECT_EQ(dev.DisConnect(), 0);
}

TEST_F(StatusProbe, ClosedPort) {
    HostedDevice dev(host);
    ASSERT_EQ(dev.Connect("CONNECT=TCP/IP;Target=127.0.7.71;Port=9;"), 0);
    LogCapture log;
    EXPECT_EQ(dev.Status(), kUnreachable);
    EXPECT_TRUE(log.Contains("] [0x0190003e] - Device [ip=127.0.7.71,port=9] Connect fail."));
    EXPECT_EQ(dev.DisConnect(), 0);
}

}  // namespace
