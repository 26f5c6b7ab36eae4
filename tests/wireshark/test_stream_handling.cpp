// How the dissector follows a connection: a frame split over several TCP
// segments is reassembled and read once, V5 padding that comes in later
// segments is taken as padding, other ports are recognised by the frame's
// shape, the screen's 18-byte answer is read as its record, and the fields
// serve as display filters.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "crafted_frames.h"
#include "frame_agreement.h"
#include "run_command.h"
#include "standin_screen.h"
#include "wireshark_fixture.h"

namespace {

using wiretest::CaptureEnds;
using wiretest::CaptureSegment;
using wiretest::Message;

// Three sections on a 128 by 48 screen, the longest frame here. The display filters count on its
// being the one transfer with "Gate" in a text and the one with a width of 128.
Bytes ThreeLinesV6() {
    return V6Frame({wiretest::TextSection("Gate 3", 6, 1), wiretest::TextSection(wiretest::kHuanyingGb, 97, 2),
                    wiretest::TextSection("Exit", 1, 4)},
                   128, 48);
}

CaptureEnds OnPort(uint16_t port) {
    CaptureEnds ends;
    ends.screenPort = port;
    return ends;
}

struct SplitCase {
    const char* name;
    Bytes frame;               // the frame alone
    // Longer than the frame, it adds zero bytes after it; the V5 rows use 536, which leaves 459
    // bytes of padding behind the 77-byte frame.
    size_t padTo;              // the transfer's length (0: the frame alone)
    std::vector<size_t> cuts;  // where the transfer is cut into segments
    uint16_t port;
    // Counted from 1, one packet a segment. With cuts at 3, 50, 77 and 300 the segments end at
    // those offsets, so the 77-byte frame is whole in packet 3 although two more segments of
    // padding follow.
    int framePacket;  // the packet whose segment completes the frame
};

// GoogleTest finds this overload by the type's namespace and prints the name in its messages
// instead of a dump of the struct's bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitFrames : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitFrames, AreReassembledAndReadOnce) {
    const SplitCase& c = GetParam();
    Bytes transfer = c.frame;
    // The size check matters: a bare resize to 0 would empty the rows that have no padding.
    if (c.padTo > transfer.size()) transfer.resize(c.padTo, 0);
    std::vector<CaptureSegment> segments = wiretest::InPieces(transfer, c.cuts);
    // The answer goes last so that it does not shift the packet numbers the rows expect.
    segments.push_back(CaptureSegment{false, screen::DefaultReply()});
    const wiretest::TsharkRun run = wiretest::CaptureAndDissect(segments, OnPort(c.port));
    ASSERT_TRUE(run.ok) << run.error;

    const std::vector<Message> frames = wiretest::OfKind(run, Message::Kind::Frame);
    // An ASSERT, since the lines below index the first frame.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].packet, c.framePacket);
    // The emulator's decoder gives the expected values, and it gets the frame alone, without
    // padding or cuts, so a difference points at the way the dissector put the segments together.
    wiretest::ExpectSameFrame(frames[0], screen::DecodeFrame(c.frame), c.name);
    EXPECT_TRUE(wiretest::OfKind(run, Message::Kind::Stray).empty());
    EXPECT_EQ(wiretest::OfKind(run, Message::Kind::Answer).size(), 1u);

    // The padding is read as padding, all of it: what came in the segments
    // that brought the frame with the frame, the rest on its own.
    size_t padding =
        frames[0].Has("ledscreen.padding_length") ? std::stoul(frames[0].Field("ledscreen.padding_length")) : 0;
    // With cuts at 40 and 200, the second segment brings the frame's last 37 bytes and 123 of
    // padding, and the third brings the other 336; together they must make 459.
    for (const Message& m : wiretest::OfKind(run, Message::Kind::Padding)) {
        padding += std::stoul(m.Field("ledscreen.padding_length"));
        EXPECT_TRUE(m.experts.empty()) << wiretest::Describe(m.experts);
    }
    // Holds for the V6 rows too: nothing is appended there, so both sides are 0.
    EXPECT_EQ(padding, transfer.size() - c.frame.size());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Segments, SplitFrames,
    ::testing::Values(
        SplitCase{"V6InFourSegments", ThreeLinesV6(), 0, {10, 60, 100}, 10000, 4},
        SplitCase{"V6HeadSplit", WorkedV6Frame(), 0, {2}, 10000, 2},
        SplitCase{"V5PaddingInLaterSegments", WorkedV5Frame(), 536, {3, 50, 77, 300}, 10000, 3},
        SplitCase{"V5FrameAndPaddingSplitInside", WorkedV5Frame(), 536, {40, 200}, 10000, 2},
        SplitCase{"V6OnAnotherPort", ThreeLinesV6(), 0, {30, 90}, 10001, 3},
        SplitCase{"V5OnAnotherPort", WorkedV5Frame(), 536, {77}, 10001, 1}),
    [](const ::testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST(LaterPadding, NotZeroIsNamed) {
    Bytes transfer = WorkedV5Transfer();
    // Offset 400 is well past the 77 bytes of the frame, so the frame stays valid and the padding
    // alone draws the note.
    transfer[400] = 0x01;
    const wiretest::TsharkRun run = wiretest::CaptureAndDissect(wiretest::InPieces(transfer, {77}));
    ASSERT_TRUE(run.ok) << run.error;
    const std::vector<Message> padding = wiretest::OfKind(run, Message::Kind::Padding);
    // The single cut falls exactly at the frame's end, so all 459 padding bytes arrive in one
    // segment and make one message.
    ASSERT_EQ(padding.size(), 1u);
    ASSERT_EQ(padding[0].experts.size(), 1u);
    EXPECT_EQ(padding[0].experts[0].name, "ledscreen.expert.padding_not_zero");
    EXPECT_EQ(padding[0].experts[0].detail, "1 of the 459 padding bytes is not zero");
}

TEST(WithoutReassembly, TheFrameIsReadAsFarAsItGoesAndNamedTruncated) {
    const Bytes frame = WorkedV6Frame();
    tooltest::TempFolder folder;
    const std::string pcap = folder.Path() + "/split.pcap";
    std::string error;
    ASSERT_TRUE(wiretest::WriteCapture(pcap, wiretest::InPieces(frame, {60}), CaptureEnds(), error)) << error;
    // The preference turns off TCP reassembly in tshark, so each segment is dissected by itself
    // and the cut at 60 stays visible.
    const wiretest::TsharkRun run = wiretest::RunTshark(pcap, "", {"-o", "tcp.desegment_tcp_streams:FALSE"});
    ASSERT_TRUE(run.ok) << run.error;
    ASSERT_EQ(run.messages.size(), 2u);
    EXPECT_EQ(run.messages[0].kind, Message::Kind::Frame);
    // The width lies before the cut, so it must still be read although the frame is incomplete.
    EXPECT_EQ(run.messages[0].Field("ledscreen.param.width"), "64");
    ASSERT_FALSE(run.messages[0].experts.empty());
    EXPECT_EQ(run.messages[0].experts[0].name, "ledscreen.expert.truncated");
    EXPECT_EQ(run.messages[0].experts[0].detail, "The frame ends after 60 of its 107 bytes");
    // The other 47 bytes start in the middle of the frame, with no head to recognise, so they
    // count as stray.
    EXPECT_EQ(run.messages[1].kind, Message::Kind::Stray);
}

TEST(OtherPorts, BytesWithoutAFrameHeadAreLeftAlone) {
    const std::string text = "PING 10000 GET / HTTP/1.0 and more";
    const wiretest::TsharkRun run =
        wiretest::CaptureAndDissect({{true, Bytes(text.begin(), text.end())}}, OnPort(10001));
    ASSERT_TRUE(run.ok) << run.error;
    // Shows that the packet was read, so the empty message list below means it was left alone and
    // not that the capture was empty.
    EXPECT_EQ(run.packets, 1u);
    EXPECT_TRUE(run.messages.empty());
}

struct AnswerCase {
    const char* name;
    Bytes answer;
    std::vector<size_t> cuts;
    // Given without the "ledscreen.expert." prefix, which the test adds.
    const char* note;  // expected expert note, or empty
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class Answers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, ReadAsTheReplyRecord) {
    const AnswerCase& c = GetParam();
    std::vector<CaptureSegment> segments = {{true, WorkedV6Frame()}};
    // Each piece is copied so that its direction can be turned round: the answer travels from the
    // screen.
    for (CaptureSegment s : wiretest::InPieces(c.answer, c.cuts)) {
        s.toScreen = false;
        segments.push_back(s);
    }
    const wiretest::TsharkRun run = wiretest::CaptureAndDissect(segments);
    ASSERT_TRUE(run.ok) << run.error;
    const std::vector<Message> answers = wiretest::OfKind(run, Message::Kind::Answer);
    ASSERT_EQ(answers.size(), 1u);
    const Message& a = answers[0];
    // The answer is reported on the packet that completes it, the last one: packet 2 when it comes
    // whole, 3 when it is cut at 5.
    EXPECT_EQ(a.packet, static_cast<int>(segments.size()));
    const Bytes& b = c.answer;
    char hex[16];
    // Multi-byte fields are little-endian on the wire, so the bytes are printed from the highest
    // offset down to match tshark's hexadecimal form.
    snprintf(hex, sizeof hex, "0x%02x%02x%02x%02x", b[3], b[2], b[1], b[0]);
    EXPECT_EQ(a.Field("ledscreen.answer.head"), hex);
    EXPECT_EQ(a.Field("ledscreen.answer.receiver"), std::to_string(b[4]));
    EXPECT_EQ(a.Field("ledscreen.answer.source"), std::to_string(b[5]));
    snprintf(hex, sizeof hex, "0x%02x%02x", b[7], b[6]);
    EXPECT_EQ(a.Field("ledscreen.answer.command"), hex);
    EXPECT_EQ(a.Field("ledscreen.answer.frame_no"), std::to_string(b[10] | b[11] << 8 | b[12] << 16 | b[13] << 24));
    snprintf(hex, sizeof hex, "0x%02x%02x", b[17], b[16]);
    EXPECT_EQ(a.Field("ledscreen.answer.tail"), hex);
    if (c.note[0] == '\0') {
        EXPECT_TRUE(a.experts.empty()) << wiretest::Describe(a.experts);
    } else {
        ASSERT_EQ(a.experts.size(), 1u);
        EXPECT_EQ(a.experts[0].name, std::string("ledscreen.expert.") + c.note);
    }
}

// Offset 17 is the last of the answer's 18 bytes and the high byte of its tail, so the other
// fields still read normally.
Bytes AnswerWithTail(uint8_t last) {
    Bytes b = screen::DefaultReply();
    b[17] = last;
    return b;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Replies, Answers,
    ::testing::Values(
        AnswerCase{"TheEmulatorsAnswer", screen::DefaultReply(), {}, ""},
        AnswerCase{"InTwoSegments", screen::DefaultReply(), {5}, ""},
        AnswerCase{"BadTail", AnswerWithTail(0x0B), {}, "answer_malformed"}),
    [](const ::testing::TestParamInfo<AnswerCase>& i) { return std::string(i.param.name); });
// clang-format on

// Several transfers, each answered on a connection of its own (a screen reads
// one frame per connection), filtered by the dissector's fields as an
// integrator would.
struct FilterCase {
    const char* filter;
    // Counts packets, not transfers: four transfers and four answers make eight in all.
    size_t packets;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.filter; }

// A V6 frame of an empty line and a line "AB" that announces three lines.
Bytes OneEmptyLineOfThreeAnnounced() {
    Bytes b = V6Frame({wiretest::TextSection(""), wiretest::TextSection("AB")}, 64, 32);
    // Overwrites the announced number of sections while the frame still carries two, which gives
    // the filter comparing sections with carried its one match.
    b[55] = 3;
    return b;
}

class DisplayFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(DisplayFilters, SelectThePackets) {
    Bytes badTail = WorkedV6Frame();
    // The last byte of the 107-byte frame, so the tail is wrong and everything before it is
    // intact.
    badTail[106] = 0x0E;
    const std::vector<Bytes> transfers = {
        ThreeLinesV6(), V5Transfer({wiretest::TextSection(std::string("P2 ") + wiretest::kTingchechangGb, 28, 3)}),
        badTail, OneEmptyLineOfThreeAnnounced()};
    const tooltest::TempFolder folder;
    // With -a mergecap joins the files in the order given instead of sorting packets by time, so
    // each answer stays behind its transfer.
    std::vector<std::string> merged = {"-a", "-F", "pcap", "-w", folder.Path() + "/all.pcap"};
    for (size_t i = 0; i < transfers.size(); ++i) {
        CaptureEnds ends;
        // Ports 40000 to 40003 keep the four connections apart once merged; with a shared port
        // tshark would take them for one stream.
        ends.clientPort = static_cast<uint16_t>(40000 + i);
        const std::string path = folder.Path() + "/c" + std::to_string(i) + ".pcap";
        std::string error;
        ASSERT_TRUE(wiretest::WriteCapture(path, {{true, transfers[i]}, {false, screen::DefaultReply()}}, ends, error))
            << error;
        merged.push_back(path);
    }
    const tooltest::CommandResult m = tooltest::Run("mergecap", merged);
    ASSERT_EQ(m.status, 0) << m.output;
    const wiretest::TsharkRun run = wiretest::RunTshark(folder.Path() + "/all.pcap", GetParam().filter);
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_EQ(run.packets, GetParam().packets) << GetParam().filter;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Fields, DisplayFilters,
    ::testing::Values(
        FilterCase{"ledscreen.section.text contains \"Gate\"", 1},
        FilterCase{"ledscreen.section.text contains \"\xE6\xAC\xA2\xE8\xBF\x8E\"", 1},  // 欢迎
        FilterCase{"ledscreen.section.text == \"P2 \xE5\x81\x9C\xE8\xBD\xA6\xE5\x9C\xBA\"", 1},  // 停车场
        FilterCase{"ledscreen.section.text contains \"Nowhere\"", 0},
        FilterCase{"ledscreen.section.effect_name == \"felt\"", 2},
        FilterCase{"ledscreen.section.colour_name == \"blue\"", 1},
        FilterCase{"ledscreen.generation == \"V5\"", 1},
        FilterCase{"ledscreen.param.width == 128", 1},
        FilterCase{"ledscreen.program.sections > 1", 2},
        FilterCase{"ledscreen.section.text_length == 0", 1},
        FilterCase{"ledscreen.program.sections != ledscreen.program.carried", 1},
        FilterCase{"ledscreen.answer", 4},
        FilterCase{"ledscreen.expert.bad_tail", 1},
        FilterCase{"_ws.expert.severity == error && ledscreen", 1},
        FilterCase{"_ws.expert && ledscreen", 2},
        FilterCase{"ledscreen", 8}),
    [](const ::testing::TestParamInfo<FilterCase>& i) { return "Filter" + std::to_string(i.index); });
// clang-format on

}  // namespace
