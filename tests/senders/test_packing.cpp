// How lines become sections: the text budget, the V5 room check, the cut at
// the records' capacities and the bytes that go on the wire, as the frame
// builder makes them.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "sender_fixture.h"

namespace {

// Builds frames from tables of lines and checks how their sections fill the limited space. Each
// case supplies its lines through a function. The shared test builds them for a 64 x 32 screen,
// decodes the result, compares sizes and counts, and then hands the decoded frame and the captured
// log to the case's own check. The log is part of the result because a line can be logged and yet
// be dropped or lose its text.
std::vector<CLineParam> Repeat(size_t n, const std::string& text) { return std::vector<CLineParam>(n, MakeLine(text)); }

// The program record was cut inside a section: its count is the decoder's business.
const size_t kAnyCount = static_cast<size_t>(-1);

struct PackCase {
    const char* name;
    Gen gen;
    const char* ip;
    std::function<std::vector<CLineParam>()> lines;
    // 536 for each V5 case, since that transfer is padded. For V6 it is 24 plus the content
    // length, so it varies up to the same 536.
    size_t wireBytes;        // bytes that go on the wire
    uint32_t contentLength;  // the frame's content length
    uint8_t announced;       // sections the program record announces
    size_t sections;         // sections the screen found, or kAnyCount
    // Runs last, after the sizes and the section count have been compared, and may index the
    // sections for that reason.
    std::function<void(const screen::FrameInfo&, const host::LogCapture&)> check;
};

std::ostream& operator<<(std::ostream& os, const PackCase& c) { return os << c.name; }

const PackCase kCases[] = {
    {"V5NoLines", Gen::V5, "127.0.6.10", [] { return std::vector<CLineParam>(); }, 536, 25, 0, 0,
     [](const screen::FrameInfo& f, const host::LogCapture&) {
         // The V5 length leaves out one byte of the 25-byte program header, while the V6 case
         // below counts all 25. The content length is 25 here as the header is still sent whole.
         EXPECT_EQ(24u, f.program.dataLength);
         EXPECT_EQ(49u, f.frameBytes);
     }},
    {"V6NoLines", Gen::V6, "127.0.6.11", [] { return std::vector<CLineParam>(); }, 79, 55, 0, 0,
     [](const screen::FrameInfo& f, const host::LogCapture&) { EXPECT_EQ(25u, f.program.dataLength); }},
    {"V5NineteenOneByteLines", Gen::V5, "127.0.6.12", [] { return Repeat(19, "A"); }, 536, 512, 19, 18,
     [](const screen::FrameInfo& f, const host::LogCapture& log) {
         for (size_t i = 0; i < f.program.sections.size(); ++i) {
             EXPECT_EQ(i + 1, f.program.sections[i].leadByte);
             // Each section is 26 + 1 = 27 bytes, so 18 of them take 486 of the 487 available and
             // the 19th has no room for its header.
             EXPECT_EQ(27 * i, f.program.sections[i].offset);
             EXPECT_EQ("A", f.program.sections[i].text);
         }
         EXPECT_EQ(510u, f.program.dataLength);
         // The 19th is laid out and logged before the full area drops it.
         EXPECT_EQ(1u, log.Count("[line=19,txt=A] send content."));
     }},
    {"V5AnnouncedCountIsCutTo8Bits", Gen::V5, "127.0.6.13", [] { return Repeat(257, "A"); }, 536, 512, 1, 18,
     [](const screen::FrameInfo& f, const host::LogCapture& log) {
         // 20 x 257 + 1 is past the budget: every section goes without text.
         for (const screen::SectionInfo& s : f.program.sections) EXPECT_EQ(0u, s.textLength);
         EXPECT_EQ(1u, log.Count("[line=19,txt=A] send content."));
         EXPECT_EQ(0u, log.Count("[line=20,"));
     }},
    {"V5SecondSectionCutAtAreaEnd", Gen::V5, "127.0.6.14",
     [] {
         // Right at the text budget: 20 x 2 + 430 + 15 = 485, so both texts are let through and it
         // is the area that runs out.
         return std::vector<CLineParam>{MakeLine(std::string(430, 'a')), MakeLine(std::string(15, 'b'))};
     },
     536, 512, 2, 2,
     [](const screen::FrameInfo& f, const host::LogCapture&) {
         EXPECT_EQ(511u, f.program.dataLength);
         EXPECT_EQ(456u, f.program.sections[0].sectionLength);
         EXPECT_EQ(456u, f.program.sections[1].offset);
         EXPECT_TRUE(f.program.sections[1].cut);
         // The header keeps the full lengths, 26 + 15 = 41, although the first section's 456 bytes
         // leave 487 - 456 = 31. After the 26-byte header 5 text bytes are carried, hence the five
         // letters.
         EXPECT_EQ(41u, f.program.sections[1].sectionLength);
         EXPECT_EQ(15u, f.program.sections[1].textLength);
         EXPECT_EQ("bbbbb", f.program.sections[1].text);
     }},
    {"V5TextOf461FillsTheArea", Gen::V5, "127.0.6.15", [] { return Repeat(1, std::string(461, 'x')); }, 536, 512, 1, 1,
     [](const screen::FrameInfo& f, const host::LogCapture&) {
         // 26 + 461 = 487, the whole section area: the longest text one section can carry.
         EXPECT_EQ(487u, f.program.sections[0].sectionLength);
         EXPECT_EQ(std::string(461, 'x'), f.program.sections[0].text);
     }},
    {"V5TextOf465IsCutTo461", Gen::V5, "127.0.6.16", [] { return Repeat(1, std::string(461, 'x') + "yyyy"); }, 536, 512,
     1, 1,
     [](const screen::FrameInfo& f, const host::LogCapture&) {
         // 20 + 465 = 485 is still within the budget, so the text is cut rather than dropped. Here
         // the length field is lowered to 461 as well, unlike in the section cut at the area's
         // end. The different last letters show which bytes went.
         EXPECT_EQ(461u, f.program.sections[0].textLength);
         EXPECT_EQ(std::string(461, 'x'), f.program.sections[0].text);
     }},
    {"V5TextOf466PassesTheBudget", Gen::V5, "127.0.6.17", [] { return Repeat(1, std::string(466, 'x')); }, 536, 51, 1,
     1,
     [](const screen::FrameInfo& f, const host::LogCapture& log) {
         // One byte more than the case above: 20 + 466 = 486 passes the budget, and the section
         // then goes out with no text at all instead of a shortened one.
         EXPECT_EQ(26u, f.program.sections[0].sectionLength);
         EXPECT_EQ("", f.program.sections[0].text);
         // The text not sent is still logged.
         EXPECT_EQ(1u, log.Count("[line=1,txt=" + std::string(466, 'x') + "] send content."));
     }},
    {"V6SecondLinePastTheBudget", Gen::V6, "127.0.6.18",
     [] {
         return std::vector<CLineParam>{MakeLine(std::string(400, 'a')), MakeLine(std::string(100, 'b'), 1, 0, 16)};
     },
     24 + 30 + 25 + 426 + 26, 30 + 25 + 426 + 26, 2, 2,
     [](const screen::FrameInfo& f, const host::LogCapture&) {
         EXPECT_EQ(std::string(400, 'a'), f.program.sections[0].text);
         const screen::SectionInfo& s = f.program.sections[1];
         // The first text fits, 20 x 2 + 400 = 440, but the second would bring it to 540. Just
         // that one loses its text, and its area is still sent as rows 16 to 31.
         EXPECT_EQ(0u, s.textLength);
         EXPECT_EQ(16u, s.yBegin);
         EXPECT_EQ(31u, s.yEnd);
         EXPECT_EQ(63u, s.xEnd);
     }},
    {"V6ContentOf300SentWhole", Gen::V6, "127.0.6.19", [] { return Repeat(1, std::string(219, 'z')); }, 324, 300, 1, 1,
     [](const screen::FrameInfo& f, const host::LogCapture& log) {
         EXPECT_EQ(std::string(219, 'z'), f.program.sections[0].text);
         // The length is logged byte by byte, lowest first: 300 = 44 + 1 x 256, so 44, 1, 0, 0.
         EXPECT_EQ(1u, log.Count("******************get  t8[44]."));
         EXPECT_EQ(1u, log.Count("******************get  t8[1]."));
         EXPECT_EQ(2u, log.Count("******************get  t8[0]."));
         long first = log.IndexOf("******************get  t8[");
         ASSERT_GE(first, 0);
         std::vector<host::LogLine> lines = log.Lines();
         // The loop below reads four log lines in a row, so all four must exist.
         ASSERT_GE(lines.size(), static_cast<size_t>(first) + 4);
         const char* order[] = {"t8[44].", "t8[1].", "t8[0].", "t8[0]."};
         for (int k = 0; k < 4; ++k) EXPECT_NE(std::string::npos, lines[first + k].text.find(order[k])) << k;
         EXPECT_EQ(1u, log.Count("] ProTotalLength is[300]."));
     }},
    {"V6CutToAFullFrame", Gen::V6, "127.0.6.20", [] { return Repeat(20, std::string(20, 'q')); }, 536, 512, 20,
     kAnyCount,
     [](const screen::FrameInfo& f, const host::LogCapture& log) {
         // The budget allows four texts: 20 x 20 + 80 = 480, while a fifth makes 500. The sections
         // then need 4 x 46 + 16 x 26 = 600 bytes, more than fits, so the content stops at 512.
         EXPECT_EQ(512u, f.frameLength);
         EXPECT_EQ(1u, log.Count("] ProTotalLength is[512]."));
         // Every line is laid out although only the first 487 section bytes are carried.
         EXPECT_EQ(1u, log.Count("[line=20,txt="));
     }},
    {"V6AnnouncedCountIsCutTo8Bits", Gen::V6, "127.0.6.21", [] { return Repeat(257, "A"); }, 536, 512, 1, kAnyCount,
     [](const screen::FrameInfo&, const host::LogCapture& log) { EXPECT_EQ(1u, log.Count("[line=257,txt=A]")); }},
};

class SenderPackingTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(SenderPackingTest, BuildsTheExpectedFrame) {
    const PackCase& c = GetParam();
    std::vector<CLineParam> lines = c.lines();

    // Created before Build so that it catches the messages the cases look for.
    host::LogCapture log;
    const BuiltFrame got = Build(c.gen, c.ip, 64, 32, lines);
    ASSERT_TRUE(got.ok);
    ASSERT_TRUE(got.decoded.ok) << got.decoded.error;
    const screen::FrameInfo& f = got.decoded.frame;
    EXPECT_EQ(c.gen == Gen::V5 ? screen::Generation::V5 : screen::Generation::V6, f.generation);
    EXPECT_EQ(c.wireBytes, got.wire.size());
    EXPECT_EQ(c.contentLength, f.totalLength);
    EXPECT_EQ(c.announced, f.program.announcedSections);
    // A frame cut inside a section has no fixed count to compare. Otherwise a wrong count ends the
    // test here, before the check reads sections that may not exist.
    if (c.sections != kAnyCount) {
        ASSERT_EQ(c.sections, f.program.sections.size());
    }
    c.check(f, log);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Senders, SenderPackingTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PackCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
