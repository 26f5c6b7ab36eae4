// Several screens in one emulator: each answers as its own options say and
// draws at its own size, frames are numbered for the whole process, {addr}
// names the receiving screen, and the live state follows every screen.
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

// Runs one emulator with two screens on loopback addresses, sends it three frames and checks what
// it prints, writes and keeps in its live state. SetUp parses one command line into `options`,
// which the test hands to the emulator together with `glyphs`. Each frame is sent and then
// reported before the next goes out, so numbers 1, 2 and 3 fall to the first, the second and again
// the first screen. The checks on text, files and live state follow the last report and rely on
// those numbers.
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
        // rmdir removes an empty folder only, so any name a run might write has to stand here.
        // Frame 3 should write nothing, but its names are listed so that a failing run leaves no
        // folder behind.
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
    std::vector<uint8_t> bad = V6Frame({s}, 64, 16);
    // Spoils the last byte of the tail. The screen still answers with 18 bytes, and the frame
    // still takes number 3.
    bad.back() = 0x0B;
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
    // The --gif pattern has no {addr}; the number counted across both screens is what keeps their
    // files apart.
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
    // The newest report comes first: index 0 is frame 3, although `frame` above stays at 1.
    ASSERT_EQ(views[0].reports.size(), 2u);
    EXPECT_TRUE(views[0].reports[0].malformed);
    EXPECT_EQ(views[0].reports[0].frame, 3u);
    EXPECT_EQ(views[1].frame, 2u);
    EXPECT_EQ(views[1].picture->grid.Width(), 64);
}

}  // namespace
