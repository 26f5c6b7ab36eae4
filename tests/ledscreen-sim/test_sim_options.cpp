// The emulator's command line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "sim_options.h"

namespace {

// Checks how argument lists become settings, with no process started and no socket opened.
// ParseSimOptions takes the arguments and either fills a SimOptions or returns false with a reason
// in error; the per-screen results are then read through Screens(), while settings such as once,
// png and httpAddress sit on the SimOptions itself. ReadSimCommandLine is the entry that also
// recognises help and version requests. PicturePath is tested on its own at the end, as the step
// that turns a stored path pattern into a file name.
TEST(SimOptions, DefaultsListenOnLoopbackPort10000) {
    ledsim::SimOptions o;
    std::string error;
    ASSERT_TRUE(ledsim::ParseSimOptions({}, o, error)) << error;
    const std::vector<ledsim::ScreenOptions> screens = o.Screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].bind, "127.0.0.1");
    EXPECT_EQ(screens[0].port, 10000);
    EXPECT_EQ(screens[0].reply, ledsim::ReplyMode::Answer);
    EXPECT_FALSE(screens[0].hasSize);
    EXPECT_FALSE(o.once);
    EXPECT_TRUE(o.png.empty()) << "no picture file unless asked for";
    EXPECT_TRUE(o.gif.empty());
    EXPECT_TRUE(o.httpAddress.empty());
    EXPECT_FALSE(o.tty);
}

TEST(SimOptions, EveryOptionTakesItsValue) {
    ledsim::SimOptions o;
    std::string error;
    ASSERT_TRUE(ledsim::ParseSimOptions(
        {"--bind", "127.0.9.5", "--port", "0", "--png", "out/s-{n}.png", "--size", "128x32", "--once", "--delay", "250",
         "--font", "f.ttf", "--gif", "out/{addr}-{n}.gif", "--http", "127.0.9.5:8080", "--tty"},
        o, error))
        << error;
    // An assertion that stops the test, because the next line indexes the first element.
    ASSERT_EQ(o.Screens().size(), 1u);
    // Copied, so that s stays valid whatever Screens() returns and whatever is parsed into o
    // later.
    const ledsim::ScreenOptions s = o.Screens()[0];
    EXPECT_EQ(s.bind, "127.0.9.5");
    // Port 0 is accepted as a value and kept as given; parsing does not pick a port.
    EXPECT_EQ(s.port, 0);
    EXPECT_TRUE(s.hasSize);
    EXPECT_EQ(s.size.width, 128);
    EXPECT_EQ(s.size.height, 32);
    EXPECT_EQ(s.reply, ledsim::ReplyMode::Answer);
    EXPECT_EQ(s.delayMs, 250);
    // Patterns are stored with their placeholders intact; filling in {n} and {addr} is left to
    // PicturePath.
    EXPECT_EQ(o.png, "out/s-{n}.png");
    EXPECT_EQ(o.gif, "out/{addr}-{n}.gif");
    EXPECT_TRUE(o.once);
    EXPECT_EQ(o.font, "f.ttf");
    EXPECT_EQ(o.httpAddress, "127.0.9.5");
    EXPECT_EQ(o.httpPort, 8080);
    EXPECT_TRUE(o.tty);

    // The same o is used again on purpose. It still holds --delay 250, which may not be combined
    // with --no-reply in one command line, so options from an earlier parse must not count against
    // the new one. The --close parse below repeats this after --no-reply.
    ASSERT_TRUE(ledsim::ParseSimOptions({"--no-reply"}, o, error));
    EXPECT_EQ(o.Screens()[0].reply, ledsim::ReplyMode::NoReply);
    ASSERT_TRUE(ledsim::ParseSimOptions({"--close"}, o, error));
    EXPECT_EQ(o.Screens()[0].reply, ledsim::ReplyMode::Close);
}

// "--opt=value" is "--opt value"; the screen options still go to the screen before them.
TEST(SimOptions, ValuesAfterAnEqualsSign) {
    ledsim::SimOptions o;
    std::string error;
    ASSERT_TRUE(ledsim::ParseSimOptions({"--delay=7", "--bind=127.0.9.6", "--port=0", "--size=32x16", "--bind",
                                         "127.0.9.7", "--png=a-{n}.png", "--http=127.0.9.6:0"},
                                        o, error))
        << error;
    const std::vector<ledsim::ScreenOptions> s = o.Screens();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].bind, "127.0.9.6");
    EXPECT_EQ(s[0].port, 0);
    EXPECT_EQ(s[0].size.width, 32);
    EXPECT_EQ(s[0].delayMs, 7);
    EXPECT_EQ(s[1].bind, "127.0.9.7");
    // The first screen's port 0 does not carry over: the second falls back to the default.
    EXPECT_EQ(s[1].port, 10000);
    EXPECT_FALSE(s[1].hasSize);
    EXPECT_EQ(s[1].delayMs, 7);
    EXPECT_EQ(o.png, "a-{n}.png");
    EXPECT_EQ(o.httpAddress, "127.0.9.6");
}

TEST(SimOptions, HelpAndVersionAreNoCommandLineToRun) {
    ledsim::SimOptions o;
    // Help is asked for after a valid --bind and still decides the outcome. The "9.9" is the
    // version the caller passes in, which the version text below repeats.
    const cli::ParseOutcome help = ledsim::ReadSimCommandLine({"--bind", "127.0.9.8", "-h"}, "9.9", o);
    EXPECT_EQ(help.kind, cli::ParseOutcome::Help);
    // Searching backwards from position 0 can only match at the very start, so this is a "begins
    // with" test.
    EXPECT_EQ(help.text.rfind("Usage: ledscreen-sim [SCREEN OPTIONS]", 0), 0u) << help.text;
    // The line break and two spaces tie the match to an option's own entry in the list, not to a
    // mention inside a sentence.
    EXPECT_NE(help.text.find("\n  --tty "), std::string::npos) << help.text;
    const cli::ParseOutcome version = ledsim::ReadSimCommandLine({"--version"}, "9.9", o);
    EXPECT_EQ(version.kind, cli::ParseOutcome::Version);
    EXPECT_EQ(version.text, "ledscreen-sim 9.9");
}

TEST(SimOptions, HttpWithoutAddressIsLoopback) {
    ledsim::SimOptions o;
    std::string error;
    // A value without a colon is taken as the port alone, and 0 is allowed here as it is for
    // --port.
    ASSERT_TRUE(ledsim::ParseSimOptions({"--http", "0"}, o, error)) << error;
    EXPECT_EQ(o.httpAddress, "127.0.0.1");
    EXPECT_EQ(o.httpPort, 0);
}

// Options before the first --bind are every screen's; after a --bind, that screen's own.
TEST(SimOptions, EachBindIsAScreenWithItsOwnOptions) {
    ledsim::SimOptions o;
    std::string error;
    ASSERT_TRUE(
        ledsim::ParseSimOptions({"--size", "128x32", "--delay", "100", "--bind", "127.0.9.1", "--bind", "127.0.9.2",
                                 "--size", "64x16", "--no-reply", "--bind", "127.0.9.3", "--port", "0", "--close"},
                                o, error))
        << error;
    const std::vector<ledsim::ScreenOptions> s = o.Screens();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].bind, "127.0.9.1");
    EXPECT_EQ(s[0].size.width, 128);
    EXPECT_EQ(s[0].reply, ledsim::ReplyMode::Answer);
    EXPECT_EQ(s[0].delayMs, 100);
    EXPECT_EQ(s[1].bind, "127.0.9.2");
    // The screen's own 64x16 replaces the shared 128x32 for this screen only; the third one below
    // is back at 128.
    EXPECT_EQ(s[1].size.width, 64);
    // The shared --delay 100 does not clash with this screen's --no-reply. The two exclude each
    // other only when given at the same level, as in the DelayWithNoReply case.
    EXPECT_EQ(s[1].reply, ledsim::ReplyMode::NoReply);
    EXPECT_EQ(s[1].port, 10000);
    EXPECT_EQ(s[2].bind, "127.0.9.3");
    EXPECT_EQ(s[2].size.width, 128);
    EXPECT_EQ(s[2].port, 0);
    EXPECT_EQ(s[2].reply, ledsim::ReplyMode::Close);
    // The label shows the port as it was asked for, so port 0 stays 0.
    EXPECT_EQ(s[2].Label(), "127.0.9.3:0");
}

TEST(SimOptions, AScreensReplyChoiceReplacesTheDefault) {
    ledsim::SimOptions o;
    std::string error;
    ASSERT_TRUE(ledsim::ParseSimOptions({"--no-reply", "--bind", "127.0.9.1", "--delay", "5"}, o, error)) << error;
    // A delay only makes sense for a screen that answers, so --delay 5 after the --bind counts as
    // choosing Answer and overrides the shared --no-reply.
    EXPECT_EQ(o.Screens()[0].reply, ledsim::ReplyMode::Answer);
    EXPECT_EQ(o.Screens()[0].delayMs, 5);
}

// A command line that must be refused, with a piece of the message that must explain it. The
// reason is matched as a substring, so the wording around it may change freely.
struct BadCase {
    const char* name;
    std::vector<std::string> args;
    const char* reason;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class SimOptionsRefused : public ::testing::TestWithParam<BadCase> {};

// The rows cover conflicts as well as bad values. In SameScreenTwice both screens have the default
// port 10000, and that shared address and port is what is refused. In DelayNegative the "-5" is
// read as the value of --delay, not as an unknown option.
TEST_P(SimOptionsRefused, SaysWhy) {
    ledsim::SimOptions o;
    std::string error;
    EXPECT_FALSE(ledsim::ParseSimOptions(GetParam().args, o, error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SimOptionsRefused,
    ::testing::Values(BadCase{"UnknownOption", {"--colour"}, "unknown option: --colour"},
                      BadCase{"UnknownOptionWithAValue", {"--colour=red"}, "unknown option: --colour"},
                      BadCase{"Operand", {"--once", "frames"}, "unexpected argument: frames"},
                      BadCase{"OnceWithAValue", {"--once=2"}, "option '--once' doesn't take a value"},
                      BadCase{"NoReplyWithAValue", {"--no-reply=yes"}, "option '--no-reply' doesn't take a value"},
                      BadCase{"MissingValue", {"--port"}, "--port needs a value"},
                      BadCase{"PortTooLarge", {"--port", "65536"}, "--port: not a port number"},
                      BadCase{"PortNotANumber", {"--port", "ten"}, "--port: not a port number"},
                      BadCase{"BindNotAnAddress", {"--bind", "localhost"}, "--bind: not an IPv4 address"},
                      BadCase{"SizeWithoutX", {"--size", "128"}, "--size: expected WIDTHxHEIGHT"},
                      BadCase{"SizeZero", {"--size", "0x16"}, "--size: expected WIDTHxHEIGHT"},
                      BadCase{"DelayNegative", {"--delay", "-5"}, "--delay: not a number"},
                      BadCase{"EmptyPng", {"--png", ""}, "--png: empty path"},
                      BadCase{"TwoReplyModes", {"--no-reply", "--close"}, "exclude each other"},
                      BadCase{"DelayWithNoReply", {"--delay", "10", "--no-reply"}, "exclude each other"},
                      BadCase{"TwoReplyModesOfOneScreen",
                              {"--bind", "127.0.9.1", "--close", "--no-reply", "--bind", "127.0.9.2"},
                              "exclude each other"},
                      BadCase{"SameScreenTwice", {"--bind", "127.0.9.1", "--bind", "127.0.9.1"}, "given twice"},
                      BadCase{"EmptyGif", {"--gif", ""}, "--gif: empty path"},
                      BadCase{"HttpPortTooLarge", {"--http", "70000"}, "--http: expected [ADDR:]PORT"},
                      BadCase{"HttpNotAnAddress", {"--http", "localhost:80"}, "--http: expected [ADDR:]PORT"}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST(SimOptions, PicturePathNumbersFramesAndNamesScreensWhereAsked) {
    EXPECT_EQ(ledsim::PicturePath("out/screen-{n}.png", 12), "out/screen-12.png");
    // Each occurrence is replaced, not just the first.
    EXPECT_EQ(ledsim::PicturePath("{n}-{n}.png", 3), "3-3.png");
    // Without a placeholder the path is the same for any frame number.
    EXPECT_EQ(ledsim::PicturePath("screen.png", 7), "screen.png");
    EXPECT_EQ(ledsim::PicturePath("out/{addr}/{n}.gif", 4, "127.0.0.2"), "out/127.0.0.2/4.gif");
    // Only known names in braces are replaced; {add} is not one, so it stays in the path as
    // written.
    EXPECT_EQ(ledsim::PicturePath("{addr}-{add}.png", 4, "127.0.0.2"), "127.0.0.2-{add}.png");
}

}  // namespace
