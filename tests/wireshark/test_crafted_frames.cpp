// Frames of known bytes, both generations, read by the dissector through
// tshark and by the emulator's decoder: the worked examples, every effect and
// colour, GB2312 text, empty programs, and the cuts a sender makes at the
// records' capacities. The two readings must agree field by field; a few
// values are also checked against the bytes themselves.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "crafted_frames.h"
#include "frame_agreement.h"
#include "standin_screen.h"
#include "wireshark_fixture.h"

namespace {

using wiretest::Message;

// A row pairs the bytes to send with what the dissector must show for them. It holds a function,
// not the bytes, so a transfer is built when its own test runs. The length of texts is the number
// of sections expected; effects, and colours unless empty, must be at least as long, since the
// test indexes them by the same position without a check.
struct CraftedCase {
    const char* name;
    std::function<Bytes()> transfer;  // what the sender puts on the wire
    // Dissector field name and the value shown, compared as text, so numbers are written as tshark
    // prints them. The worked V5 transfer lists a 77-byte frame and 459 bytes of padding, 536
    // together.
    std::vector<std::pair<std::string, std::string>> fields;
    // Lists only the sections carried, each text as cut. In SectionCutAtCapacityV5 the first
    // section takes 26 + 430 = 456 of the 487 bytes behind the program header; the 31 left hold
    // the second section's 26-byte header and 5 bytes of its text.
    std::vector<std::string> texts;    // each section's, in UTF-8
    std::vector<std::string> effects;  // each section's effect name
    std::vector<std::string> colours;  // each section's colour name (empty: not checked)
};

// GoogleTest finds this overload by the parameter's type and prints the name in its messages;
// without it the row would appear as a dump of raw bytes.
void PrintTo(const CraftedCase& c, std::ostream* os) { *os << c.name; }

// The effect code must suit the generation of the frame it goes into: "felt" is 97 in the V6 rows
// and 28 in the V5 rows. Both codes have the same type, so the compiler does not notice them
// swapped.
Section Styled(const std::string& text, uint8_t showCode, uint8_t colour) {
    Section s = wiretest::TextSection(text, showCode, colour);
    return s;
}

std::vector<Section> EveryEffect(const std::vector<uint8_t>& codes) {
    std::vector<Section> out;
    // Matches kColourNames position by position: 9 stands for a code without a name, and the last
    // two entries repeat 1 and 2 to fill eight lines.
    const uint8_t colours[] = {0, 1, 2, 3, 4, 9, 1, 2};
    for (size_t i = 0; i < codes.size(); ++i) {
        Section s = Styled("Line " + std::to_string(i + 1), codes[i], colours[i % 8]);
        // Each line gets its own band of 16 rows, the end row included: the third (i = 2) covers
        // 32 to 47. Eight lines end at 127, which fits the height of 128 given in the V6 row.
        s.yBegin = static_cast<uint16_t>(16 * i);
        s.yEnd = static_cast<uint16_t>(16 * i + 15);
        out.push_back(s);
    }
    return out;
}

// One list serves both generations, so the codes in the two EveryEffect rows must stay in this
// order. The fifth is 96 in V6 and 29 in V5, and both must read "right"; 0 must read "none" and
// 200 "unknown".
const std::vector<std::string> kEffectNames = {"static", "flash", "up", "down", "right", "felt", "none", "unknown"};
const std::vector<std::string> kColourNames = {"none", "red", "green", "blue", "yellow", "unknown", "red", "green"};
const std::vector<std::string> kLineTexts = {"Line 1", "Line 2", "Line 3", "Line 4",
                                             "Line 5", "Line 6", "Line 7", "Line 8"};

// Fills the lower right quarter of a 256 by 64 screen; the end coordinates are inclusive, hence
// 255 and 63. The width of 256 needs the second byte of its field, and speed and wait differ so
// that a mix-up of the two cannot go unseen.
Bytes WideV6() {
    Section s = Styled("Gate 3 " + std::string(wiretest::kHuanyingGb), 96, 4);
    s.xBegin = 128;
    s.yBegin = 32;
    s.xEnd = 255;
    s.yEnd = 63;
    s.fontSize = 32;
    s.speed = 7;
    s.wait = 9;
    return V6Frame({s}, 256, 64);
}

class CraftedFrames : public ::testing::TestWithParam<CraftedCase> {};

TEST_P(CraftedFrames, DissectorAgreesWithTheDecoder) {
    const CraftedCase& c = GetParam();
    const Bytes transfer = c.transfer();
    // The capture holds both directions: the sender's transfer first, then the screen's reply.
    const wiretest::TsharkRun run = wiretest::CaptureAndDissect({{true, transfer}, {false, screen::DefaultReply()}});
    ASSERT_TRUE(run.ok) << run.error;

    const std::vector<Message> frames = wiretest::OfKind(run, Message::Kind::Frame);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(wiretest::OfKind(run, Message::Kind::Answer).size(), 1u);
    // The total catches a message of any other kind, such as V5 padding split off from its frame.
    EXPECT_EQ(run.messages.size(), 2u) << "a transfer is one frame (with its padding) and the answer";
    const Message& m = frames[0];
    // The decoder gets the same bytes that went through tshark, so a difference here lies in how
    // they are read.
    wiretest::ExpectSameFrame(m, screen::DecodeFrame(transfer), c.name);

    // Fixed values catch what the comparison above cannot: a mistake that both readers share.
    for (const auto& field : c.fields) EXPECT_EQ(m.Field(field.first), field.second) << field.first;
    // Must stop the test on a mismatch, because the loop below indexes the dissector's sections by
    // the row's texts.
    ASSERT_EQ(m.sections.size(), c.texts.size());
    for (size_t i = 0; i < c.texts.size(); ++i) {
        const wiretest::Fields& s = m.sections[i];
        EXPECT_EQ(s.at("ledscreen.section.text"), c.texts[i]) << "section " << i + 1;
        EXPECT_EQ(s.at("ledscreen.section.effect_name"), c.effects[i]) << "section " << i + 1;
        if (!c.colours.empty()) {
            EXPECT_EQ(s.at("ledscreen.section.colour_name"), c.colours[i]) << "section " << i + 1;
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Frames, CraftedFrames,
    ::testing::Values(
        CraftedCase{"WorkedV6", [] { return WorkedV6Frame(); },
                    {{"ledscreen.generation", "V6"}, {"ledscreen.frame_bytes", "107"}, {"ledscreen.param.width", "64"},
                     {"ledscreen.param.height", "16"}, {"ledscreen.program.length", "53"}},
                    {"AB"}, {"static"}, {"red"}},
        CraftedCase{"WorkedV5", [] { return WorkedV5Transfer(); },
                    {{"ledscreen.generation", "V5"}, {"ledscreen.frame_bytes", "77"},
                     {"ledscreen.padding_length", "459"}, {"ledscreen.program.length", "52"}},
                    {"AB"}, {"static"}, {"red"}},
        CraftedCase{"EveryEffectAndColourV6",
                    [] { return V6Frame(EveryEffect({1, 6, 94, 95, 96, 97, 0, 200}), 64, 128); },
                    {{"ledscreen.program.sections", "8"}}, kLineTexts, kEffectNames, kColourNames},
        CraftedCase{"EveryEffectAndColourV5",
                    [] { return V5Transfer(EveryEffect({1, 41, 26, 27, 29, 28, 0, 200})); },
                    {{"ledscreen.program.sections", "8"}}, kLineTexts, kEffectNames, kColourNames},
        CraftedCase{"HanziV6",
                    [] { return V6Frame({Styled(wiretest::kZhongwenGb, 1, 1),
                                         Styled(wiretest::kHuanyingGb, 6, 2)}, 64, 32); },
                    {}, {wiretest::kZhongwenUtf8, wiretest::kHuanyingUtf8}, {"static", "flash"}, {"red", "green"}},
        CraftedCase{"HanziV5",
                    [] { return V5Transfer({Styled(std::string("P2 ") + wiretest::kTingchechangGb, 28, 3)}); },
                    {}, {std::string("P2 ") + wiretest::kTingchechangUtf8}, {"felt"}, {"blue"}},
        CraftedCase{"PunctuationV6", [] { return V6Frame({Styled("Say \"hi\" \\ 50% & <ok>", 1, 1)}, 64, 16); },
                    {}, {"Say \"hi\" \\ 50% & <ok>"}, {"static"}, {}},
        CraftedCase{"WideScreenV6", WideV6,
                    {{"ledscreen.param.width", "256"}, {"ledscreen.param.height", "64"}},
                    {std::string("Gate 3 ") + wiretest::kHuanyingUtf8}, {"right"}, {"yellow"}},
        CraftedCase{"NoLinesV5", [] { return V5Transfer({}); },
                    {{"ledscreen.frame_bytes", "49"}, {"ledscreen.padding_length", "487"},
                     {"ledscreen.program.length", "24"}, {"ledscreen.program.sections", "0"}},
                    {}, {}, {}},
        CraftedCase{"NoLinesV6", [] { return V6Frame({}, 64, 16); },
                    {{"ledscreen.frame_bytes", "79"}, {"ledscreen.program.length", "25"}},
                    {}, {}, {}},
        CraftedCase{"SectionCutAtCapacityV5", wiretest::V5SectionCutAtCapacity,
                    {{"ledscreen.frame_bytes", "536"}, {"ledscreen.program.length", "511"}},
                    {std::string(430, 'A'), std::string(5, 'B')}, {"static", "static"}, {}},
        CraftedCase{"NineteenLinesV5", [] { return wiretest::V5NineteenLines(); },
                    {{"ledscreen.program.sections", "19"}, {"ledscreen.program.carried", "18"}},
                    {"b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s"},
                    std::vector<std::string>(18, "static"), {}},
        CraftedCase{"ProgramCutByTheFrameV6", wiretest::V6SectionCutByTheFrame,
                    {{"ledscreen.frame_bytes", "536"}, {"ledscreen.program.length", "495"}},
                    {std::string(431, 'C')}, {"static"}, {}},
        CraftedCase{"HeaderCutByTheFrameV6", wiretest::V6HeaderCutByTheFrame,
                    {{"ledscreen.program.sections", "2"}, {"ledscreen.program.carried", "1"}},
                    {std::string(414, 'D')}, {"static"}, {}}),
    [](const ::testing::TestParamInfo<CraftedCase>& i) { return std::string(i.param.name); });
// clang-format on

}  // namespace
