// The emulator at its edges: screens on port 0 (each its own free port) may
// share an address, and a screen that never answers keeps a connection for
// its own hold time, not the time a screen that answered would allow.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "block_glyphs.h"
#include "emulator.h"
#include "frame_client.h"
#include "sim_options.h"
#include "wire_bytes.h"

namespace {

struct PortCase {
    const char* name;
    std::vector<std::string> args;
    bool bAccepted;
};

std::ostream& operator<<(std::ostream& os, const PortCase& c) { return os << c.name; }

// clang-format off
const PortCase kPortCases[] = {
    {"PortZeroTwiceOneAddress",  {"--port", "0", "--bind", "127.0.72.1", "--bind", "127.0.72.1"}, true},
    {"PortZeroEachOwnOption",    {"--bind", "127.0.72.1", "--port", "0", "--bind", "127.0.72.1", "--port", "0"}, true},
    {"SamePortTwiceOneAddress",  {"--port", "10001", "--bind", "127.0.72.1", "--bind", "127.0.72.1"}, false},
    {"PortZeroAndFixedPort",     {"--bind", "127.0.72.1", "--port", "0", "--bind", "127.0.72.1"}, true},
};
// clang-format on

class SimPortZero : public ::testing::TestWithParam<PortCase> {};

TEST_P(SimPortZero, SharedAddressOnlyRefusedForTheSamePort) {
    const PortCase& c = GetParam();
    ledsim::SimOptions o;
    std::string error;
    EXPECT_EQ(ledsim::ParseSimOptions(c.args, o, error), c.bAccepted) << error;
    if (c.bAccepted) {
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_EQ(o.Screens().size(), 2u);
    } else {
        EXPECT_NE(error.find("given twice"), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Sim, SimPortZero, ::testing::ValuesIn(kPortCases),
                         [](const ::testing::TestParamInfo<PortCase>& i) { return std::string(i.param.name); });

// Two screens on port 0 at one address really listen, each on a port of its own.
TEST(SimPortZero, BothScreensListen) {
    ledsim::SimOptions o;
    std::string error;
    ASSERT_TRUE(ledsim::ParseSimOptions({"--port", "0", "--bind", "127.0.72.2", "--bind", "127.0.72.2"}, o, error))
        << error;
    tooltest::BlockGlyphs glyphs;
    std::ostringstream out;
    ledsim::Emulator emulator(o, glyphs, out);
    ASSERT_TRUE(emulator.Start(error)) << error;
    ASSERT_EQ(emulator.Screens(), 2u);
    EXPECT_NE(emulator.Port(0), 0);
    EXPECT_NE(emulator.Port(1), 0);
    EXPECT_NE(emulator.Port(0), emulator.Port(1));
}

// True when the peer has not closed fd within ms.
bool StillOpenAfter(int fd, int ms) {
    struct pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, ms) == 0;
}

// A --no-reply screen holds a sender that stays for silentHoldMs, whichever
// of the two deadlines is the longer.
struct HoldCase {
    const char* name;
    const char* address;
    int closeMs;
    int silentHoldMs;
};

std::ostream& operator<<(std::ostream& os, const HoldCase& c) { return os << c.name; }

const HoldCase kHoldCases[] = {
    {"HoldLongerThanClose", "127.0.72.10", 50, 700},
    {"HoldShorterThanClose", "127.0.72.11", 4000, 50},
};

class SimSilentHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(SimSilentHold, ScreenThatNeverAnswersKeepsTheConnectionForItsHoldTime) {
    const HoldCase& c = GetParam();
    ledsim::SimOptions options;
    std::string error;
    ASSERT_TRUE(ledsim::ParseSimOptions({"--bind", c.address, "--no-reply"}, options, error)) << error;
    tooltest::BlockGlyphs glyphs;
    std::ostringstream out;
    ledsim::ScreenDeadlines deadlines;
    deadlines.frameMs = 3000;
    deadlines.closeMs = c.closeMs;
    deadlines.silentHoldMs = c.silentHoldMs;
    ledsim::Emulator emulator(options, glyphs, out, deadlines);
    ASSERT_TRUE(emulator.Start(error)) << error;

    Section s;
    s.text = "AB";
    const std::vector<uint8_t> bad = WithBrokenTail(V6Frame({s}, 64, 16));  // so that nothing is drawn
    const int fd = tooltest::ConnectWhenListening(c.address);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(send(fd, bad.data(), bad.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bad.size()));
    const auto sent = std::chrono::steady_clock::now();
    if (c.silentHoldMs > c.closeMs) {
        EXPECT_TRUE(StillOpenAfter(fd, c.silentHoldMs / 2)) << "closed before the hold time";
    }
    std::vector<uint8_t> reply;
    EXPECT_TRUE(tooltest::ReadUntilClosed(fd, 3000, reply)) << "not closed by the screen";
    const auto heldMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
    close(fd);
    EXPECT_TRUE(reply.empty());
    EXPECT_GE(heldMs, c.silentHoldMs / 2);
    if (c.closeMs > c.silentHoldMs) {
        EXPECT_LT(heldMs, c.closeMs / 2) << "held for the answered screen's time";
    }
    ASSERT_TRUE(emulator.ReportNext(std::chrono::seconds(5)));
    EXPECT_NE(out.str().find("closed it " + std::to_string(c.silentHoldMs) + " ms after the frame"), std::string::npos)
        << out.str();
}

INSTANTIATE_TEST_SUITE_P(Sim, SimSilentHold, ::testing::ValuesIn(kHoldCases),
                         [](const ::testing::TestParamInfo<HoldCase>& i) { return std::string(i.param.name); });

}  // namespace
