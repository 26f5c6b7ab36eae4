// Several screens in one emulator: each answers as its own options say and
// draws at its own size, frames are numbered for the whole process, {addr}
// names the receiving screen, and the live state follows every screen. Every
// screen closes a connection that holds it past its deadlines, and says so.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "block_glyphs.h"
#include "emulator.h"
#include "frame_client.h"
#include "live_state.h"
#include "sim_options.h"
#include "wire_bytes.h"

namespace {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class EmulatorScreens : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/sim-screens-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::string error;
        ASSERT_TRUE(
            ledsim::ParseSimOptions({"--size", "100x20", "--bind", "127.0.17.30", "--bind", "127.0.17.31", "--no-reply",
                                     "--size", "64x16", "--png", dir + "/{addr}-{n}.png", "--gif", dir + "/{n}.gif"},
                                    options, error))
            << error;
    }
    void TearDown() override {
        for (const char* f :
             {"/127.0.17.30-1.png", "/127.0.17.31-2.png", "/127.0.17.30-3.png", "/1.gif", "/2.gif", "/3.gif"}) {
            remove((dir + f).c_str());
        }
        rmdir(dir.c_str());
    }

    std::string dir;
    ledsim::SimOptions options;
    tooltest::BlockGlyphs glyphs;
};

TEST_F(EmulatorScreens, EachScreenItsOwnOptionsAndName) {
    std::ostringstream out;
    ledsim::Emulator emulator(options, glyphs, out);
    std::string error;
    ASSERT_TRUE(emulator.Start(error)) << error;
    ledsim::LiveState live(emulator.Views());
    emulator.SetLiveState(&live);
    std::ostringstream listening;
    emulator.PrintListening(listening);
    EXPECT_NE(listening.str().find("listening on 127.0.17.30:10000, answers each frame with 18 bytes"),
              std::string::npos)
        << listening.str();
    EXPECT_NE(listening.str().find("listening on 127.0.17.31:10000, reads each frame and never answers"),
              std::string::npos)
        << listening.str();

    Section s;
    s.text = "AB";
    EXPECT_EQ(tooltest::SendFrame("127.0.17.30", V5Transfer({s}), 3000).size(), 18u);
    ASSERT_TRUE(emulator.ReportNext(std::chrono::seconds(5)));
    EXPECT_TRUE(tooltest::SendFrame("127.0.17.31", V5Transfer({s}), 300).empty());
    ASSERT_TRUE(emulator.ReportNext(std::chrono::seconds(5)));
    const std::vector<uint8_t> bad = WithBrokenTail(V6Frame({s}, 64, 16));
    EXPECT_EQ(tooltest::SendFrame("127.0.17.30", bad, 3000).size(), 18u);
    ASSERT_TRUE(emulator.ReportNext(std::chrono::seconds(5)));

    const std::string o = out.str();
    EXPECT_NE(o.find("frame 1 (127.0.17.30:10000): V5, 77-byte frame + 459 zero bytes of padding, screen 100 x 20 "
                     "(from --size)"),
              std::string::npos)
        << o;
    EXPECT_NE(o.find("frame 2 (127.0.17.31:10000): V5, 77-byte frame + 459 zero bytes of padding, screen 64 x 16"),
              std::string::npos)
        << o;
    EXPECT_NE(o.find("frame 3 (127.0.17.30:10000): malformed V6 frame"), std::string::npos) << o;
    EXPECT_NE(o.find("picture: " + dir + "/127.0.17.30-1.png\n  animation: " + dir + "/1.gif"), std::string::npos) << o;
    EXPECT_NE(o.find("  not answered\n  picture: " + dir + "/127.0.17.31-2.png"), std::string::npos) << o;
    EXPECT_TRUE(Exists(dir + "/127.0.17.30-1.png"));
    EXPECT_TRUE(Exists(dir + "/127.0.17.31-2.png"));
    EXPECT_TRUE(Exists(dir + "/2.gif"));
    EXPECT_FALSE(Exists(dir + "/127.0.17.30-3.png")) << "a malformed frame draws nothing";
    EXPECT_FALSE(emulator.AllGood());

    const std::vector<ledsim::ScreenView> views = live.Snapshot();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].label, "127.0.17.30:10000");
    EXPECT_EQ(views[0].frame, 1u) << "the malformed frame leaves the picture as it was";
    ASSERT_TRUE(views[0].picture);
    EXPECT_EQ(views[0].picture->grid.Width(), 100);
    ASSERT_EQ(views[0].reports.size(), 2u);
    EXPECT_TRUE(views[0].reports[0].malformed);
    EXPECT_EQ(views[0].reports[0].frame, 3u);
    EXPECT_EQ(views[1].frame, 2u);
    EXPECT_EQ(views[1].picture->grid.Width(), 64);
}

// Senders that hold a screen: each connection is closed by the screen at the
// deadline that applies, on either screen, and the report names it.
TEST(EmulatorDeadlines, EveryScreenClosesAConnectionThatHoldsItAndSaysWhy) {
    ledsim::SimOptions options;
    std::string error;
    ASSERT_TRUE(ledsim::ParseSimOptions(
        {"--bind", "127.0.61.20", "--bind", "127.0.61.21", "--no-reply", "--png", "/tmp/sim-held-{n}.png"}, options,
        error))
        << error;
    tooltest::BlockGlyphs glyphs;
    std::ostringstream out;
    ledsim::ScreenDeadlines deadlines;
    deadlines.frameMs = 400;
    deadlines.closeMs = 200;
    deadlines.silentHoldMs = 300;
    ledsim::Emulator emulator(options, glyphs, out, deadlines);
    ASSERT_TRUE(emulator.Start(error)) << error;

    Section s;
    s.text = "AB";
    const std::vector<uint8_t> bad = WithBrokenTail(V6Frame({s}, 64, 16));  // so that nothing is drawn
    const std::vector<uint8_t> cut(bad.begin(), bad.begin() + 5);
    struct Case {
        const char* what;
        const char* address;
        std::vector<uint8_t> sent;  // then the sender waits, and never closes
        size_t replyBytes;
        std::string reported;
    };
    const Case cases[] = {
        {"frame cut short", "127.0.61.20", cut, 0,
         "(127.0.61.20:10000): malformed frame, 5 bytes received: frame of 5 bytes is shorter than the 20-byte "
         "header\n  not answered: the frame was not whole 400 ms after the connection opened; the screen "
         "closed it\n"},
        {"nothing sent",
         "127.0.61.21",
         {},
         0,
         "(127.0.61.21:10000): nothing arrived within 400 ms; the screen closed it\n"},
        {"stays after the answer", "127.0.61.20", bad, 18,
         "  answered 18 bytes\n  the peer kept the connection open; the screen closed it 200 ms after the answer\n"},
        {"stays at a screen that never answers", "127.0.61.21", bad, 0,
         "  not answered\n  the peer kept the connection open; the screen closed it 300 ms after the frame\n"},
    };
    std::vector<int> fds;
    for (const Case& c : cases) {
        const int fd = tooltest::ConnectWhenListening(c.address);
        ASSERT_GE(fd, 0) << c.what;
        if (!c.sent.empty()) {
            EXPECT_EQ(send(fd, c.sent.data(), c.sent.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.sent.size()));
        }
        fds.push_back(fd);
    }
    for (size_t i = 0; i < fds.size(); ++i) {
        std::vector<uint8_t> reply;
        EXPECT_TRUE(tooltest::ReadUntilClosed(fds[i], 3000, reply)) << cases[i].what << ": not closed by the screen";
        EXPECT_EQ(reply.size(), cases[i].replyBytes) << cases[i].what;
        close(fds[i]);
    }
    for (size_t i = 0; i < fds.size(); ++i) ASSERT_TRUE(emulator.ReportNext(std::chrono::seconds(5)));
    const std::string o = out.str();
    for (const Case& c : cases) EXPECT_NE(o.find(c.reported), std::string::npos) << c.what << "\n" << o;
}

}  // namespace
