// The emulator's account of a frame: the readable summary of a good one, and
// exactly what is wrong with a malformed one.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "frame_decoder.h"
#include "frame_summary.h"
#include "screen_render.h"
#include "wire_bytes.h"

namespace {

Section Line(const std::string& text, uint8_t colour, uint8_t show) {
    Section s;
    s.text = text;
    s.colour = colour;
    s.showCode = show;
    return s;
}

std::string Summary(const std::vector<uint8_t>& bytes, const ledsim::ScreenSize* given = nullptr) {
    const screen::DecodeResult d = screen::DecodeFrame(bytes);
    const ledsim::ScreenChoice choice = ledsim::ChooseScreen(d.frame, given);
    return ledsim::SummariseFrame(3, d, bytes.size(), choice, nullptr);
}

TEST(SimSummary, V6FrameWithItsSectionsInUtf8) {
    const std::string s = Summary(V6Frame({Line("\xD6\xD0\xCE\xC4", 1, 1), Line("AB", 4, 94)}, 64, 16));
    EXPECT_NE(s.find("frame 3: V6, "), std::string::npos) << s;
    EXPECT_NE(s.find("screen 64 x 16 (from the frame), 2 sections"), std::string::npos) << s;
    EXPECT_NE(s.find("section 1: area (0,0)-(63,15) 64 x 16, colour 1 red, effect 1 static"), std::string::npos) << s;
    EXPECT_NE(s.find("font 16, 4 text bytes: \"\xE4\xB8\xAD\xE6\x96\x87\""), std::string::npos) << s;
    EXPECT_NE(s.find("section 2: area (0,0)-(63,15) 64 x 16, colour 4 yellow, effect 94 up"), std::string::npos) << s;
    EXPECT_NE(s.find("2 text bytes: \"AB\""), std::string::npos) << s;
}

TEST(SimSummary, V5FrameNamesItsPaddingAndV5Effects) {
    const ledsim::ScreenSize given{128, 32};
    const std::string s = Summary(V5Transfer({Line("AB", 2, 26)}), &given);
    EXPECT_NE(s.find("frame 3: V5, 77-byte frame + 459 zero bytes of padding"), std::string::npos) << s;
    EXPECT_NE(s.find("screen 128 x 32 (from --size)"), std::string::npos) << s;
    EXPECT_NE(s.find("colour 2 green, effect 26 up"), std::string::npos) << s;
}

TEST(SimSummary, EffectNamesDependOnTheGeneration) {
    EXPECT_STREQ(ledsim::EffectName(screen::Generation::V6, 96), "right");
    EXPECT_STREQ(ledsim::EffectName(screen::Generation::V5, 29), "right");
    EXPECT_STREQ(ledsim::EffectName(screen::Generation::V5, 96), "unknown");
    EXPECT_STREQ(ledsim::EffectName(screen::Generation::V6, 41), "unknown");
    EXPECT_STREQ(ledsim::EffectName(screen::Generation::V5, 41), "flash");
    EXPECT_STREQ(ledsim::EffectName(screen::Generation::V6, 0), "none");
}

TEST(SimSummary, QuotedTextEscapesWhatATerminalWouldHide) {
    EXPECT_EQ(ledsim::Quoted("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\x0A\\x01\"");
    EXPECT_EQ(ledsim::Quoted("\xE4\xB8\xAD"), "\"\xE4\xB8\xAD\"");
}

struct MalformedCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
    const char* generation;  // as named in the summary, "" when unknown
    const char* reason;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> GoodV6() { return V6Frame({Line("AB", 1, 1)}, 64, 16); }

class SimMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(SimMalformed, SaysWhatIsWrong) {
    const MalformedCase& c = GetParam();
    std::vector<uint8_t> bytes = GoodV6();
    c.spoil(bytes);
    const screen::DecodeResult d = screen::DecodeFrame(bytes);
    ASSERT_FALSE(d.ok);
    const std::string s = ledsim::SummariseFrame(3, d, bytes.size(), ledsim::ScreenChoice(), nullptr);
    const std::string head = std::string("frame 3: malformed ") + c.generation + (*c.generation ? " " : "") +
                             "frame, " + std::to_string(bytes.size()) + " bytes received: ";
    EXPECT_EQ(s.rfind(head, 0), 0u) << s;
    EXPECT_NE(s.find(c.reason), std::string::npos) << s;
    EXPECT_EQ(s.find('\n'), std::string::npos) << "a malformed frame takes one line: " << s;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SimMalformed,
    ::testing::Values(
        MalformedCase{"WrongHead", [](std::vector<uint8_t>& b) { b[0] = 0x56; }, "", "head is 0x0000AA56"},
        MalformedCase{"UnknownReceiver", [](std::vector<uint8_t>& b) { b[4] = 7; }, "",
                      "receiver address 7 is neither 0 (V5) nor 1 (V6)"},
        MalformedCase{"WrongCommand", [](std::vector<uint8_t>& b) { b[7] = 0xDB; }, "V6", "command 0xDB00"},
        MalformedCase{"LengthFieldsDiffer", [](std::vector<uint8_t>& b) { b[18] ^= 1; }, "V6", "length fields differ"},
        MalformedCase{"BrokenTail", [](std::vector<uint8_t>& b) { b.back() = 0x0B; }, "V6", "tail is 0x0B0D"},
        MalformedCase{"CutShort", [](std::vector<uint8_t>& b) { b.resize(b.size() - 10); }, "V6", "only 97 received"},
        MalformedCase{"ShorterThanAHeader", [](std::vector<uint8_t>& b) { b.resize(12); }, "",
                      "shorter than the 20-byte header"},
        MalformedCase{"SectionTypeNotText", [](std::vector<uint8_t>& b) { b[20 + 30 + 25 + 5] = 0x0F; }, "V6",
                      "section 1: type 0x0F, expected 0x0E"},
        MalformedCase{"SectionLengthWrong", [](std::vector<uint8_t>& b) { b[20 + 30 + 25 + 1] = 0x1D; }, "V6",
                      "section 1: length 29 is not 26 + text length 2"},
        MalformedCase{"JunkAfterTheFrame", [](std::vector<uint8_t>& b) { b.insert(b.end(), {0, 0, 9}); }, "V6",
                      "byte 0x09 at offset 109 behind the 107-byte frame is not zero padding"},
        MalformedCase{"ProgramCountNotOne", [](std::vector<uint8_t>& b) { b[20 + 21] = 2; }, "V6",
                      "set-parameter program count 2, expected 1"}),
    [](const ::testing::TestParamInfo<MalformedCase>& i) { return std::string(i.param.name); });
// clang-format on

}  // namespace
