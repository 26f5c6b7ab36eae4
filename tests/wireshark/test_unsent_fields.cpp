// Fields the plugin always sends with one value (play time, timed play and
// timing, colour mode, background, font name, out mode, the addresses and
// reserved words), crafted with other values: the dissector shows each value
// as the bytes hold it, and warns exactly where the screens' senders never
// send such a value, as the emulator's decoder refuses exactly those. And
// frames cut inside their check word or their tail: read as far as they go,
// the check word shown when it is whole, and told as truncated.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "crafted_frames.h"
#include "frame_agreement.h"
#include "frame_decoder.h"
#include "standin_screen.h"
#include "wireshark_fixture.h"

namespace {

using wiretest::kSeverityError;
using wiretest::kSeverityWarn;
using wiretest::Message;

using Changes = std::vector<std::pair<size_t, uint8_t>>;
using FieldValues = std::vector<std::pair<std::string, std::string>>;

struct UnsentCase {
    const char* name;
    bool v6;          // the worked V6 frame, else the worked V5 transfer
    Changes changes;  // {offset, value}...
    FieldValues frameFields;
    FieldValues sectionFields;  // of its one section
    const char* warning;        // what the one unexpected_value note found, or nullptr
};

void PrintTo(const UnsentCase& c, std::ostream* os) { *os << c.name; }

Bytes Changed(const UnsentCase& c) {
    Bytes b = c.v6 ? WorkedV6Frame() : WorkedV5Transfer();
    for (const auto& change : c.changes) b[change.first] = change.second;
    return b;
}

// A bytes field as tshark's JSON gives it: two hexadecimal digits a byte, with colons between.
std::string Colons(const Bytes& b, size_t from, size_t n) {
    std::string out;
    char two[4];
    for (size_t i = from; i < from + n; ++i) {
        snprintf(two, sizeof two, "%02x", b[i]);
        out += (i == from ? "" : ":") + std::string(two);
    }
    return out;
}

class UnsentFields : public ::testing::TestWithParam<UnsentCase> {};

TEST_P(UnsentFields, AreShownAsTheBytesHoldThem) {
    const UnsentCase& c = GetParam();
    const Bytes transfer = Changed(c);
    const wiretest::TsharkRun run = wiretest::CaptureAndDissect({{true, transfer}, {false, screen::DefaultReply()}});
    ASSERT_TRUE(run.ok) << run.error;
    const std::vector<Message> frames = wiretest::OfKind(run, Message::Kind::Frame);
    ASSERT_EQ(frames.size(), 1u);
    const Message& m = frames[0];
    for (const auto& field : c.frameFields) EXPECT_EQ(m.Field(field.first), field.second) << field.first;
    ASSERT_EQ(m.sections.size(), 1u);
    for (const auto& field : c.sectionFields) {
        const auto it = m.sections[0].find(field.first);
        ASSERT_NE(it, m.sections[0].end()) << field.first;
        EXPECT_EQ(it->second, field.second) << field.first;
    }
    // The whole timing record, whatever the row changed in it.
    const size_t timingAt = c.v6 ? 59 : 30;
    EXPECT_EQ(m.Field("ledscreen.program.timing"), Colons(transfer, timingAt, c.v6 ? 16 : 15));

    const screen::DecodeResult decoded = screen::DecodeFrame(transfer);
    if (c.warning == nullptr) {
        EXPECT_TRUE(m.experts.empty()) << wiretest::Describe(m.experts);
        wiretest::ExpectSameFrame(m, decoded, c.name);
        return;
    }
    ASSERT_EQ(m.experts.size(), 1u) << wiretest::Describe(m.experts);
    EXPECT_EQ(m.experts[0].name, "ledscreen.expert.unexpected_value");
    EXPECT_EQ(m.experts[0].detail, c.warning);
    EXPECT_EQ(m.experts[0].severity, kSeverityWarn);
    EXPECT_FALSE(decoded.ok) << "the decoder accepts what the dissector warns of";
}

// Worked V6 frame: header fields at 4 (receiver), 5 (source flag), 8
// (reserved word), 10 (frame number); set-parameter record at 20 (controller
// model 20, colour mode 40, programs 41, reserved 42); program record at 50
// (play time 56, timed play 58, timing 59 to 74); section at 75 (background
// 75, font name 90, speed 93, wait 94, out mode 95). Worked V5 transfer:
// source address 5, packet number 8, frame count 14 and number 15; program
// record at 20 (play time 27, timed play 29, timing 30 to 44); section at 45
// (font name 60, out mode 63, speed 64, wait 65).
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Crafted, UnsentFields,
    ::testing::Values(
        UnsentCase{"PlayTimeV6", true, {{56, 0x34}, {57, 0x12}},
                   {{"ledscreen.program.play_time", "4660"}}, {}, nullptr},
        UnsentCase{"HighestPlayTimeV6", true, {{56, 0xFF}, {57, 0xFF}},
                   {{"ledscreen.program.play_time", "65535"}}, {}, nullptr},
        UnsentCase{"PlayTimeV5", false, {{27, 0x0B}, {28, 0x0A}},
                   {{"ledscreen.program.play_time", "2571"}}, {}, nullptr},
        UnsentCase{"TimedPlayAndTimingV6", true, {{58, 3}, {59, 0x11}, {66, 0x80}, {74, 0xFF}},
                   {{"ledscreen.program.timing_play", "3"}}, {}, nullptr},
        UnsentCase{"TimedPlayAndTimingV5", false, {{29, 1}, {30, 0x17}, {44, 0x3B}},
                   {{"ledscreen.program.timing_play", "1"}}, {}, nullptr},
        UnsentCase{"ColourModeV6", true, {{40, 2}}, {{"ledscreen.param.colour_mode", "2"}}, {}, nullptr},
        UnsentCase{"SectionDisplayBytesV6", true, {{75, 0}, {90, 0x02}, {91, 0x01}, {93, 0}, {94, 255}, {95, 5}}, {},
                   {{"ledscreen.section.background", "0"}, {"ledscreen.section.font_name", "258"},
                    {"ledscreen.section.speed", "0"}, {"ledscreen.section.wait", "255"},
                    {"ledscreen.section.out_mode", "5"}}, nullptr},
        UnsentCase{"SectionDisplayBytesV5", false, {{60, 0x34}, {63, 0}, {64, 1}, {65, 200}}, {},
                   {{"ledscreen.section.font_name", "52"}, {"ledscreen.section.out_mode", "0"},
                    {"ledscreen.section.speed", "1"}, {"ledscreen.section.wait", "200"}}, nullptr},
        UnsentCase{"SourceFlagV6", true, {{5, 0}}, {{"ledscreen.source", "0"}}, {},
                   "Source flag is 0, expected 1"},
        UnsentCase{"SourceAddressV5", false, {{5, 3}}, {{"ledscreen.source", "3"}}, {},
                   "Source address is 3, expected 0"},
        UnsentCase{"ReservedWordV6", true, {{8, 0x01}, {9, 0x02}}, {{"ledscreen.reserved", "0x0201"}}, {},
                   "Reserved word is 513, expected 0"},
        UnsentCase{"FrameNumberV6", true, {{10, 0x04}, {11, 0x03}, {12, 0x02}, {13, 0x01}},
                   {{"ledscreen.frame_no", "16909060"}}, {}, "Frame number is 16909060, expected 0"},
        UnsentCase{"PacketNumberV5", false, {{8, 0x01}}, {{"ledscreen.packet_no", "1"}}, {},
                   "Packet number is 1, expected 0"},
        UnsentCase{"FramesInTheTransferV5", false, {{14, 2}}, {{"ledscreen.frame_count", "2"}}, {},
                   "Frames in the transfer is 2, expected 1"},
        UnsentCase{"NumberOfThisFrameV5", false, {{15, 0}}, {{"ledscreen.frame_index", "0"}}, {},
                   "Number of this frame is 0, expected 1"},
        UnsentCase{"ProgramsCarriedV6", true, {{41, 2}}, {{"ledscreen.param.program_count", "2"}}, {},
                   "Programs carried is 2, expected 1"},
        UnsentCase{"ControllerModelV6", true, {{35, 7}},
                   {{"ledscreen.param.ctrl_model", "00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:07"}}, {},
                   "Controller model is not zero"},
        UnsentCase{"ReservedWordsOfTheParametersV6", true, {{42, 1}},
                   {{"ledscreen.param.reserved", "01:00:00:00:00:00:00:00"}}, {}, "Reserved words are not zero"}),
    [](const ::testing::TestParamInfo<UnsentCase>& i) { return std::string(i.param.name); });
// clang-format on

// A frame cut inside its last four bytes (the check word and the tail), in
// one segment, read without reassembly so that the dissector sees the cut.
struct CutCase {
    const char* name;
    bool v6;
    size_t keep;  // bytes of the frame that arrive
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutFrames : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutFrames, AreReadAsFarAsTheyGoAndToldTruncated) {
    const CutCase& c = GetParam();
    const Bytes frame = c.v6 ? WorkedV6Frame() : WorkedV5Frame();
    const size_t checkAt = frame.size() - 4;
    tooltest::TempFolder folder;
    const std::string pcap = folder.Path() + "/cut.pcap";
    std::string error;
    ASSERT_TRUE(wiretest::WriteCapture(pcap, {{true, wiretest::Head(frame, c.keep)}}, wiretest::CaptureEnds(), error))
        << error;
    const wiretest::TsharkRun run = wiretest::RunTshark(pcap, "", {"-o", "tcp.desegment_tcp_streams:FALSE"});
    ASSERT_TRUE(run.ok) << run.error;
    ASSERT_EQ(run.messages.size(), 1u);
    const Message& m = run.messages[0];
    ASSERT_EQ(m.kind, Message::Kind::Frame);
    EXPECT_EQ(m.Field("ledscreen.generation"), c.v6 ? "V6" : "V5");
    EXPECT_EQ(m.Field("ledscreen.frame_bytes"), std::to_string(frame.size()));
    // Everything before the check word is read.
    ASSERT_EQ(m.sections.size(), 1u);
    EXPECT_EQ(m.sections[0].at("ledscreen.section.text"), "AB");
    EXPECT_EQ(m.Has("ledscreen.check"), c.keep >= checkAt + 2) << "the check word is shown when it is whole";
    if (c.keep >= checkAt + 2) {
        EXPECT_EQ(m.Field("ledscreen.check"), "0x0000");
    }
    EXPECT_FALSE(m.Has("ledscreen.tail")) << "a tail cut short is no tail";
    ASSERT_EQ(m.experts.size(), 1u) << wiretest::Describe(m.experts);
    EXPECT_EQ(m.experts[0].name, "ledscreen.expert.truncated");
    EXPECT_EQ(m.experts[0].detail,
              "The frame ends after " + std::to_string(c.keep) + " of its " + std::to_string(frame.size()) + " bytes");
    EXPECT_EQ(m.experts[0].severity, kSeverityError);
    EXPECT_FALSE(screen::DecodeFrame(wiretest::Head(frame, c.keep)).ok);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cuts, CutFrames,
    ::testing::Values(
        CutCase{"V6BeforeTheCheckWord", true, 103},
        CutCase{"V6InsideTheCheckWord", true, 104},
        CutCase{"V6BeforeTheTail", true, 105},
        CutCase{"V6InsideTheTail", true, 106},
        CutCase{"V5BeforeTheCheckWord", false, 73},
        CutCase{"V5InsideTheCheckWord", false, 74},
        CutCase{"V5BeforeTheTail", false, 75},
        CutCase{"V5InsideTheTail", false, 76}),
    [](const ::testing::TestParamInfo<CutCase>& i) { return std::string(i.param.name); });
// clang-format on

}  // namespace
