// The emulator's command line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "sim_options.h"

namespace {

TEST(SimOptions, DefaultsListenOnLoopbackPort10000) {
    ledsim::SimOptions o;
    std::string error;
    ASSERT_TRUE(ledsim::ParseSimOptions({}, o, error)) << error;
    EXPECT_EQ(o.bind, "127.0.0.1");
    EXPECT_EQ(o.port, 10000);
    EXPECT_EQ(o.reply, ledsim::ReplyMode::Answer);
    EXPECT_FALSE(o.hasSize);
    EXPECT_FALSE(o.once);
}

TEST(SimOptions, EveryOptionTakesItsValue) {
    ledsim::SimOptions o;
    std::string error;
    // The port 0 must be accepted here, and the {n} in the picture path must come through parsing
    // untouched, because PicturePath fills it in later for each frame.
    ASSERT_TRUE(ledsim::ParseSimOptions({"--bind", "127.0.9.5", "--port", "0", "--png", "out/s-{n}.png", "--size",
                                         "128x32", "--once", "--delay", "250", "--font", "f.ttf"},
                                        o, error))
        << error;
    EXPECT_EQ(o.bind, "127.0.9.5");
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.png, "out/s-{n}.png");
    EXPECT_TRUE(o.hasSize);
    EXPECT_EQ(o.size.width, 128);
    EXPECT_EQ(o.size.height, 32);
    EXPECT_TRUE(o.once);
    // A delay on its own leaves the reply mode at Answer; only together with another mode is it
    // refused.
    EXPECT_EQ(o.reply, ledsim::ReplyMode::Answer);
    EXPECT_EQ(o.delayMs, 250);
    EXPECT_EQ(o.font, "f.ttf");

    // The same object is parsed into again, still holding the 250 ms delay and then the NoReply
    // mode. Both calls must succeed, so options conflict only when given in one argument list.
    ASSERT_TRUE(ledsim::ParseSimOptions({"--no-reply"}, o, error));
    EXPECT_EQ(o.reply, ledsim::ReplyMode::NoReply);
    ASSERT_TRUE(ledsim::ParseSimOptions({"--close"}, o, error));
    EXPECT_EQ(o.reply, ledsim::ReplyMode::Close);
}

// The name becomes the suffix of the generated test's name, so it must be unique and made of
// letters and digits. The reason is only a part of the expected message.
struct BadCase {
    const char* name;
    std::vector<std::string> args;
    const char* reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadCase.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class SimOptionsRefused : public ::testing::TestWithParam<BadCase> {};

TEST_P(SimOptionsRefused, SaysWhy) {
    ledsim::SimOptions o;
    std::string error;
    EXPECT_FALSE(ledsim::ParseSimOptions(GetParam().args, o, error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// 65536 is one above the largest port, and 0x16 is refused as a width of 0 by a height of 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimOptionsRefused,
    ::testing::Values(BadCase{"UnknownArgument", {"--colour"}, "unknown argument: --colour"},
                      BadCase{"MissingValue", {"--port"}, "--port needs a value"},
                      BadCase{"PortTooLarge", {"--port", "65536"}, "--port: not a port number"},
                      BadCase{"PortNotANumber", {"--port", "ten"}, "--port: not a port number"},
                      BadCase{"BindNotAnAddress", {"--bind", "localhost"}, "--bind: not an IPv4 address"},
                      BadCase{"SizeWithoutX", {"--size", "128"}, "--size: expected WIDTHxHEIGHT"},
                      BadCase{"SizeZero", {"--size", "0x16"}, "--size: expected WIDTHxHEIGHT"},
                      BadCase{"DelayNegative", {"--delay", "-5"}, "--delay: not a number"},
                      BadCase{"EmptyPng", {"--png", ""}, "--png: empty path"},
                      BadCase{"TwoReplyModes", {"--no-reply", "--close"}, "exclude each other"},
                      BadCase{"DelayWithNoReply", {"--delay", "10", "--no-reply"}, "exclude each other"}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

// Every {n} is replaced, without padding; a path that has none is the same for every frame number.
TEST(SimOptions, PicturePathNumbersFramesWhereAsked) {
    EXPECT_EQ(ledsim::PicturePath("out/screen-{n}.png", 12), "out/screen-12.png");
    EXPECT_EQ(ledsim::PicturePath("{n}-{n}.png", 3), "3-3.png");
    EXPECT_EQ(ledsim::PicturePath("screen.png", 7), "screen.png");
}

}  // namespace
