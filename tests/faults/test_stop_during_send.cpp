// DisConnect and DestroyInstance while a send is on its way return only once
// that send has ended; the documents behind it are not started.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "documents.h"
#include "fault_support.h"
#include "hosted_device.h"
#include "log_capture.h"
#include "plugin_fixture.h"
#include "standin_screen.h"

namespace {

using std::chrono::seconds;

enum class Stop { DisConnect, DestroyInstance };

struct StopCase {
    const char* name;
    const char* address;
    Stop how;
};

std::ostream& operator<<(std::ostream& os, const StopCase& c) { return os << c.name; }

using StopDuringSend = InitialisedPlugin<::testing::TestWithParam<StopCase>>;

TEST_P(StopDuringSend, ReturnsOnceTheSendHasEnded) {
    const StopCase& c = GetParam();
    const std::string address = c.address;
    screen::Behaviour slow;
    slow.answerDelayMs = 700;  // the send takes this long, well inside the 2 s wait
    screen::StandinScreen s(address, screen::StandinScreen::kDefaultPort, slow);
    ASSERT_TRUE(s.Start()) << s.LastError();

    host::LogCapture log;
    host::HostedDevice dev(plugin);
    ASSERT_EQ(dev.SetRemoteConfig(Document("trt8", {LineJson("FIRST")})), 0);
    ASSERT_EQ(dev.SetRemoteConfig(Document("trt8", {LineJson("SECOND")})), 0);
    ASSERT_EQ(dev.Connect(UrlFor(address)), 0);
    const std::string started = "Device[" + address + "] start V6 to send text";
    ASSERT_TRUE(WaitForLine(log, {started}, seconds(10)));

    if (c.how == Stop::DisConnect) {
        EXPECT_EQ(dev.DisConnect(), 0);
    } else {
        EXPECT_EQ(dev.Destroy(), 0);
    }
    // The send in progress had ended, with success, before the call returned,
    // and the document behind it was not started.
    EXPECT_EQ(CountLines(log, {"send led " + address, "success"}), 1u);
    EXPECT_EQ(CountLines(log, {started}), 1u);
    ASSERT_TRUE(s.WaitForConnections(1, seconds(5)));
    ASSERT_EQ(s.Frames().size(), 1u);
    EXPECT_EQ(s.Frames()[0].replyBytesSent, 18u);
    EXPECT_EQ(s.Frames()[0].decoded.frame.program.sections.at(0).text, "FIRST");
    EXPECT_EQ(s.Connections(), 1u);

    if (c.how == Stop::DisConnect) {
        // Still queued: the next Connect sends it.
        s.SetBehaviour(screen::Behaviour());
        ASSERT_EQ(dev.Connect(UrlFor(address)), 0);
        ASSERT_TRUE(s.WaitForFrames(2, seconds(10)));
        EXPECT_EQ(dev.DisConnect(), 0);
        ASSERT_EQ(s.Frames().size(), 2u);
        EXPECT_EQ(s.Frames()[1].decoded.frame.program.sections.at(0).text, "SECOND");
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Stops, StopDuringSend,
                         ::testing::Values(StopCase{"DisConnect", "127.0.11.10", Stop::DisConnect},
                                           StopCase{"DestroyInstance", "127.0.11.11", Stop::DestroyInstance}),
                         CaseName());
// clang-format on

}  // namespace
