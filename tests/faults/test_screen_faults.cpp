// A screen that misbehaves costs only the transfer it misbehaves on: the send
// fails once, is not retried, and the documents given afterwards reach the
// screen in order once it behaves again. A slow screen that answers within the
// waits costs nothing at all.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "documents.h"
#include "fault_support.h"
#include "hosted_device.h"
#include "plugin_fixture.h"
#include "log_capture.h"
#include "standin_screen.h"

namespace {

using std::chrono::seconds;
using Mode = screen::Behaviour::Mode;

struct FaultCase {
    const char* name;
    const char* address;
    const char* proto;
    bool listening;           // false: nothing listens until the first send has failed
    Mode mode;                // how the screen treats the first transfer
    bool victimFrameRead;     // the screen read the first frame before misbehaving
    size_t victimReplyBytes;  // reply bytes it sent on the first transfer
};

std::ostream& operator<<(std::ostream& os, const FaultCase& c) { return os << c.name; }

const FaultCase kFaults[] = {
    {"NothingListening", "127.0.11.1", "T1", false, Mode::Answer, false, 0},
    {"NoReply", "127.0.11.2", "trt8", true, Mode::NeverAnswer, true, 0},
    {"ShortReplyThatStalls", "127.0.11.3", "T1", true, Mode::AnswerPartly, true, 5},
    {"ClosesAtOnce", "127.0.11.4", "trt8", true, Mode::CloseAtOnce, false, 0},
};

class HostedPlugin : public InitialisedPlugin<> {
protected:
    // The text of the one section a frame carries.
    static std::string TextOf(const screen::ReceivedFrame& f) {
        EXPECT_TRUE(f.decoded.ok) << f.decoded.error;
        const std::vector<screen::SectionInfo>& sections = f.decoded.frame.program.sections;
        return sections.size() == 1 ? sections[0].text : "<" + std::to_string(sections.size()) + " sections>";
    }
};

class ScreenFault : public HostedPlugin, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ScreenFault, CostsOnlyItsOwnTransfer) {
    const FaultCase& c = GetParam();
    const std::string address = c.address;
    screen::Behaviour misbehaving;
    misbehaving.mode = c.mode;
    misbehaving.partialBytes = 5;
    screen::StandinScreen s(address, screen::StandinScreen::kDefaultPort, misbehaving);
    if (c.listening) {
        ASSERT_TRUE(s.Start()) << s.LastError();
    }

    host::LogCapture log;
    host::HostedDevice dev(plugin);
    ASSERT_EQ(dev.SetRemoteConfig(Document(c.proto, {LineJson("VICTIM")})), 0);
    ASSERT_EQ(dev.Connect(UrlFor(address)), 0);
    ASSERT_TRUE(WaitForLine(log, {"send led " + address + " failed"}, seconds(10)));

    // The screen behaves from the next transfer on; later documents go out.
    if (c.listening) {
        s.SetBehaviour(screen::Behaviour());
    } else {
        ASSERT_TRUE(s.Start()) << s.LastError();
    }
    ASSERT_EQ(dev.SetRemoteConfig(Document(c.proto, {LineJson("LATER1")})), 0);
    ASSERT_EQ(dev.SetRemoteConfig(Document(c.proto, {LineJson("LATER2")})), 0);
    const size_t victims = c.victimFrameRead ? 1 : 0;
    ASSERT_TRUE(s.WaitForFrames(victims + 2, seconds(10)));
    EXPECT_EQ(dev.DisConnect(), 0);  // every send has ended once it returns

    std::vector<std::string> want = {"LATER1", "LATER2"};
    if (c.victimFrameRead) want.insert(want.begin(), "VICTIM");
    std::vector<screen::ReceivedFrame> frames = s.Frames();
    ASSERT_EQ(frames.size(), want.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(TextOf(frames[i]), want[i]) << "frame " << i;
        EXPECT_EQ(frames[i].replyBytesSent, c.victimFrameRead && i == 0 ? c.victimReplyBytes : 18u) << "frame " << i;
    }
    EXPECT_EQ(CountLines(log, {"send led " + address + " failed"}), 1u);
    EXPECT_EQ(CountLines(log, {"send led " + address, "success"}), 2u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Misbehaviours, ScreenFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });
// clang-format on

TEST_F(HostedPlugin, SlowReplyWithinTheWaitsLosesNothing) {
    const std::string address = "127.0.11.5";
    screen::Behaviour slow;
    slow.answerDelayMs = 300;  // then the 18 bytes in two pieces 300 ms apart
    slow.pieceBytes = 9;
    slow.pieceGapMs = 300;
    screen::StandinScreen s(address, screen::StandinScreen::kDefaultPort, slow);
    ASSERT_TRUE(s.Start()) << s.LastError();

    host::LogCapture log;
    host::HostedDevice dev(plugin);
    ASSERT_EQ(dev.SetRemoteConfig(Document("T1", {LineJson("SLOW1")})), 0);
    ASSERT_EQ(dev.SetRemoteConfig(Document("T1", {LineJson("SLOW2")})), 0);
    ASSERT_EQ(dev.Connect(UrlFor(address)), 0);
    ASSERT_TRUE(s.WaitForFrames(2, seconds(10)));
    EXPECT_EQ(dev.DisConnect(), 0);

    std::vector<screen::ReceivedFrame> frames = s.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(TextOf(frames[0]), "SLOW1");
    EXPECT_EQ(TextOf(frames[1]), "SLOW2");
    for (const screen::ReceivedFrame& f : frames) EXPECT_EQ(f.replyBytesSent, 18u);
    EXPECT_EQ(CountLines(log, {"send led " + address, "success"}), 2u);
    EXPECT_EQ(CountLines(log, {"send led " + address + " failed"}), 0u);
}

}  // namespace
