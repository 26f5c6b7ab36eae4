// The judge of what a screen reads from one connection: a table of
// connections, each with where its frame ends, its padding, the bytes after
// it and its verdict, among them the connections the readers once told
// apart (padding that is not zero, two frames in one connection, a V5 frame
// without padding, fields of fixed value holding another).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "connection_judge.h"
#include "frame_client.h"
#include "standin_screen.h"
#include "wire_bytes.h"

namespace {

using screen::Verdict;

Bytes First(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); }

// Takes its bytes by value, so the source stays as it was and calls can be nested to change
// several bytes.
Bytes Set(Bytes b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
}

// The worked V6 frame (107 bytes) and V5 frame (77 bytes, 536 with its padding).
Bytes V6() { return WorkedV6Frame(); }
// The whole transfer with its 459 bytes of padding; WorkedV5Frame gives the bare 77.
Bytes V5() { return WorkedV5Transfer(); }

// One connection and its expected reading. The three sizes must add up to the length of the bytes,
// which the test checks as well.
struct JudgeCase {
    const char* name;
    // A function, so the frames are built when the test runs and not while the static tables are
    // being set up.
    std::function<Bytes()> bytes;
    // Decides the verdict on a frame that stops early: CutByCapture when true, CutByClose when
    // false. The same 60 bytes appear in the table with both.
    bool capturePartly;
    Verdict verdict;
    size_t frame, padding, after;
    const char* reason;  // the start of the decoder's reason; "" when whole
};

// Lets the test framework print a case by its name instead of dumping the object's bytes.
std::ostream& operator<<(std::ostream& os, const JudgeCase& c) { return os << c.name; }

// A frame takes its frame length plus 24 bytes: a 20-byte header, the content, a 2-byte check word
// and a 2-byte tail. So 83 gives 107 for V6 and 53 gives 77 for V5. The longest content, 512,
// gives 536, which is also where V5 padding ends.
const JudgeCase kCases[] = {
    {"Nothing", [] { return Bytes(); }, false, Verdict::None, 0, 0, 0, ""},
    {"V6Alone", V6, false, Verdict::Whole, 107, 0, 0, ""},
    {"V5Padded", V5, false, Verdict::Whole, 77, 459, 0, ""},
    {"V5Unpadded", [] { return WorkedV5Frame(); }, false, Verdict::Whole, 77, 0, 0, ""},
    {"V5PaddingShort",
     [] {
         // Fewer zeros than the full 459 still count as padding and leave the frame whole.
         return Cat({WorkedV5Frame(), Zeros(100)});
     },
     false, Verdict::Whole, 77, 100, 0, ""},
    {"V5PaddingNotZero", [] { return Set(V5(), 300, 0x07); }, false, Verdict::Malformed, 77, 459, 0,
     "byte 0x07 at offset 300 behind the 77-byte frame is not zero padding"},
    {"V5PaddingThenMore",
     [] {
         // Padding stops at offset 536, so the last three bytes are counted as after the frame and
         // do not spoil the verdict.
         return Cat({V5(), Hex("01 02 03")});
     },
     false, Verdict::Whole, 77, 459, 3, ""},
    {"TwoV6Frames",
     [] {
         // V6 has no padding, so the second frame lies behind the first and does not touch its
         // verdict.
         return Cat({V6(), V6()});
     },
     false, Verdict::Whole, 107, 0, 107, ""},
    {"V6ThenZeros",
     [] {
         // Even zeros that fill up to 536 are bytes after a V6 frame, not padding.
         return Cat({V6(), Zeros(429)});
     },
     false, Verdict::Whole, 107, 0, 429, ""},
    {"TwoUnpaddedV5Frames",
     [] {
         // Unlike two V6 frames: what follows a V5 frame up to offset 536 is read as its padding,
         // so the second head is a byte that is not zero.
         return Cat({WorkedV5Frame(), WorkedV5Frame()});
     },
     false, Verdict::Malformed, 77, 77, 0, "byte 0x55 at offset 77 behind the 77-byte frame"},
    {"V6CutByTheClose", [] { return First(V6(), 60); }, false, Verdict::CutByClose, 60, 0, 0,
     "frame length 83 needs 107 bytes, only 60 received"},
    {"V6CutByTheCapture", [] { return First(V6(), 60); }, true, Verdict::CutByCapture, 60, 0, 0,
     "frame length 83 needs 107 bytes, only 60 received"},
    {"V5CutInsideItsTail", [] { return First(V5(), 75); }, false, Verdict::CutByClose, 75, 0, 0,
     "frame length 53 needs 77 bytes"},
    {"HeaderCut", [] { return Hex("55 AA 00 00 01 01"); }, false, Verdict::CutByClose, 6, 0, 0,
     "frame of 6 bytes is shorter than the 20-byte header"},
    {"HeadCut", [] { return Hex("55 AA"); }, true, Verdict::CutByCapture, 2, 0, 0, "frame of 2 bytes"},
    {"ShortNoHead", [] { return Hex("47 45 54 20"); }, false, Verdict::Malformed, 4, 0, 0, "frame of 4 bytes"},
    {"CutWithABadCommand", [] { return Set(First(V6(), 60), 7, 0xDB); }, false, Verdict::Malformed, 60, 0, 0,
     "command 0xDB00, expected 0xDA00"},
    {"NoHead", [] { return Set(V6(), 0, 0x54); }, false, Verdict::Malformed, 107, 0, 0, "head is 0x0000AA54"},
    {"NoGenerationShort", [] { return Set(Set(V6(), 4, 7), 18, 0x99); }, false, Verdict::Malformed, 107, 0, 0,
     "receiver address 7 is neither"},
    {"NoGenerationLong",
     [] {
         // Offset 18 now gives a frame length of 0x99, or 153, which would end the frame at 177.
         // With the generation unknown that length is not used: the reading takes 536 of the 707
         // bytes and leaves 171.
         return Cat({Set(Set(V6(), 4, 7), 18, 0x99), Zeros(600)});
     },
     false, Verdict::Malformed, 536, 0, 171, "receiver address 7"},
    {"FrameTooLong",
     [] {
         // Both length fields become 01 02, low byte first, or 513. They agree with each other, so
         // the limit of 512 is what fails.
         return Cat({Set(Set(Set(Set(V6(), 14, 1), 15, 2), 18, 1), 19, 2), Zeros(600)});
     },
     false, Verdict::Malformed, 536, 0, 171, "frame length 513 exceeds the 512-byte content"},
    {"LengthsDiffer", [] { return Set(V6(), 14, 0x54); }, false, Verdict::Malformed, 107, 0, 0,
     "length fields differ: total length 84, frame length 83"},
    {"CheckWordOne", [] { return Set(V6(), 103, 1); }, false, Verdict::Malformed, 107, 0, 0,
     "check field is 0x0001, expected 0"},
    {"SectionTypeF", [] { return Set(V6(), 20 + 30 + 25 + 5, 0x0F); }, false, Verdict::Malformed, 107, 0, 0,
     "section 1: type 0x0F, expected 0x0E (text)"},
    {"V5LineNumberThree", [] { return Set(V5(), 20 + 25, 3); }, false, Verdict::Malformed, 77, 459, 0,
     "section 1: number 3, expected 1"},
    {"BadTailThenAFrame",
     [] {
         // Offset 106 is the last byte of the frame and the high byte of its tail, hence 0x0B0D. A
         // bad tail does not move the frame's end, so the second frame still counts as after it.
         return Cat({Set(V6(), 106, 0x0B), V6()});
     },
     false, Verdict::Malformed, 107, 0, 107, "tail is 0x0B0D"},
};

class JudgeTable : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeTable, ReadsTheConnectionAsAScreen) {
    const JudgeCase& c = GetParam();
    const Bytes b = c.bytes();
    const screen::ConnectionReading r = screen::JudgeConnection(b, c.capturePartly);
    // Compared by name, so a failure shows words instead of enum numbers.
    EXPECT_STREQ(screen::VerdictName(r.verdict), screen::VerdictName(c.verdict)) << r.reason;
    EXPECT_EQ(r.frameBytes, c.frame);
    EXPECT_EQ(r.paddingBytes, c.padding);
    EXPECT_EQ(r.afterBytes, c.after);
    EXPECT_EQ(r.TransferBytes() + r.afterBytes, b.size());
    EXPECT_EQ(r.reason.compare(0, strlen(c.reason), c.reason), 0) << r.reason;
    // The prefix check above passes for any reason when the expected text has no characters; this
    // one makes sure a reason is present exactly when one is expected.
    EXPECT_EQ(r.reason.empty(), c.reason[0] == '\0') << r.reason;
    if (r.verdict != Verdict::None) {
        // The verdict is the decoder's over the frame and its padding.
        const screen::DecodeResult d = screen::DecodeFrame(b.data(), r.TransferBytes());
        EXPECT_EQ(d.ok, r.verdict == Verdict::Whole);
        EXPECT_EQ(d.error, r.reason);
    }
}

INSTANTIATE_TEST_SUITE_P(Connections, JudgeTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<JudgeCase>& i) { return std::string(i.param.name); });

TEST(ConnectionJudge, AnswersOnceTheFrameIsWhole) {
    const Bytes v5 = V5();
    // Only 10 bytes are offered, too few to hold the lengths, so the answer is the size of the
    // header. With all 20 the frame length 53 gives 77.
    EXPECT_EQ(screen::BytesBeforeAnswer(v5.data(), 10), 20u);
    EXPECT_EQ(screen::BytesBeforeAnswer(v5.data(), 20), 77u);  // not the 536 of the transfer
    const Bytes v6 = V6();
    EXPECT_EQ(screen::BytesBeforeAnswer(v6.data(), v6.size()), 107u);
    const Bytes unknown = Set(Set(v6, 4, 7), 18, 0x99);
    // No generation means no usable length, so the full 536 bytes are awaited.
    EXPECT_EQ(screen::BytesBeforeAnswer(unknown.data(), unknown.size()), 536u);
}

struct SplitCase {
    const char* name;
    std::function<Bytes()> bytes;
    std::vector<size_t> lengths;  // of each transfer, in order
};

std::ostream& operator<<(std::ostream& os, const SplitCase& c) { return os << c.name; }

const SplitCase kSplits[] = {
    {"Empty", [] { return Bytes(); }, {}},
    {"OneV5", V5, {536}},
    {"TwoV5",
     [] {
         return Cat({V5(), V5()});
     },
     {536, 536}},
    {"TwoUnpaddedV5",
     [] {
         // A head directly behind a frame starts a new transfer here, although JudgeConnection
         // reads these same bytes as one malformed V5 transfer.
         return Cat({WorkedV5Frame(), WorkedV5Frame()});
     },
     {77, 77}},
    {"V5WithBadPadding", [] { return Set(V5(), 300, 9); }, {536}},
    {"V6Dump",
     [] {
         // The zeros hold no head, so they stay with the V6 frame: 107 + 429 = 536.
         return Cat({V6(), Zeros(429)});
     },
     {536}},
    {"V6ThenV5",
     [] {
         return Cat({V6(), V5()});
     },
     {107, 536}},
    {"JunkFirst",
     [] {
         // Bytes ahead of the first head form a transfer of their own.
         return Cat({Hex("01 02 03"), V6()});
     },
     {3, 107}},
    {"HeadInsideTheFrame",
     [] {
         // The first frame claims 107 bytes, so the head at offset 50 lies inside it and makes no
         // cut. No head stands at or after 107, and the 157 bytes stay together.
         return Cat({First(V6(), 50), V6()});
     },
     {157}},
};

class TransferSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TransferSplit, CutsAtEachHeadBehindAFrame) {
    const Bytes b = GetParam().bytes();
    const std::vector<screen::TransferSpan> spans = screen::SplitTransfers(b.data(), b.size());
    std::vector<size_t> lengths;
    // Running end of the spans so far: each must start where the last one stopped, and together
    // they must cover the input without gap or overlap.
    size_t at = 0;
    for (const screen::TransferSpan& s : spans) {
        EXPECT_EQ(s.offset, at);
        at += s.length;
        lengths.push_back(s.length);
    }
    EXPECT_EQ(at, b.size());
    EXPECT_EQ(lengths, GetParam().lengths);
}

INSTANTIATE_TEST_SUITE_P(Files, TransferSplit, ::testing::ValuesIn(kSplits),
                         [](const ::testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });

// The stand-in screen reads its connections with the judge: it answers a V5
// frame sent without padding at once, keeps a V6 frame's followers as bytes
// after it, and tells a V5 transfer with padding that is not zero malformed.
TEST(ConnectionJudge, IsTheStandinScreensReading) {
    const std::string addr = "127.0.133.1";
    screen::StandinScreen standin(addr);
    ASSERT_TRUE(standin.Start()) << standin.LastError();
    const std::vector<Bytes> sent = {WorkedV5Frame(), Cat({V6(), V6()}), Set(V5(), 300, 0x07)};
    for (const Bytes& b : sent) {
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(tooltest::SendFrame(addr, b, 2000), screen::DefaultReply());
        // A screen that waited for the missing 459 bytes of padding would not answer the first
        // transfer this soon.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));
    }
    // The comparison needs the transfers recorded, not just answered, and got[i] below needs one
    // entry for each one sent.
    ASSERT_TRUE(standin.WaitForFrames(sent.size(), std::chrono::seconds(5)));
    const std::vector<screen::ReceivedFrame> got = standin.Frames();
    for (size_t i = 0; i < sent.size(); ++i) {
        const screen::ConnectionReading r = screen::JudgeConnection(sent[i]);
        // The raw bytes end with the padding; of the two V6 frames only the first 107 bytes are
        // kept, the rest just counted.
        EXPECT_EQ(got[i].raw, First(sent[i], r.TransferBytes())) << i;
        EXPECT_EQ(got[i].bytesAfterFrame, r.afterBytes) << i;
        EXPECT_EQ(got[i].decoded.ok, r.verdict == Verdict::Whole) << i;
        EXPECT_EQ(got[i].decoded.error, r.reason) << i;
    }
    // Fixed expectations, so the test also fails if the judge and the screen should agree on a
    // wrong reading.
    EXPECT_TRUE(got[0].decoded.ok) << got[0].decoded.error;
    EXPECT_EQ(got[1].bytesAfterFrame, 107u);
    EXPECT_FALSE(got[2].decoded.ok);
}

}  // namespace
