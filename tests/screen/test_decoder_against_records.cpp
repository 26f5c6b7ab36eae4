// The plugin's records and the stand-in's independent decoder agree, also
// on frames that the capacity rules have cut.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Tarvel/FrameLimits.h"
#include "Tarvel/TypeDefine.h"
#include "frame_decoder.h"

using screen::DecodeFrame;
using screen::DecodeResult;

namespace {

// One text line as a sender would take it. A default line has empty text and still produces a
// 26-byte section.
struct Line {
    std::string text;
    UINT16 xb = 0, yb = 0, xe = 63, ye = 15;
    UINT8 colour = 1, showCode = 1;
    int fontSize = 16;
};

// Each line repeats its own letter, the first a, the next b, so decoded text shows which line it
// came from and how much of it survived.
std::vector<Line> Texts(std::initializer_list<size_t> lengths) {
    std::vector<Line> lines;
    char c = 'a';
    for (size_t n : lengths) {
        Line l;
        l.text.assign(n, c++);
        lines.push_back(l);
    }
    return lines;
}

// Packs the lines the way the V5 sender does and returns the 536 bytes sent.
std::vector<uint8_t> SendV5(const std::vector<Line>& lines) {
    UINT8 buf[536] = {};
    UINT32 pos = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        _tagDownloadSection sec(l.fontSize, l.showCode, 50, 1);
        // V5 sections are numbered from 1 in line order, which the tests read back as leadByte;
        // the V6 sender below passes 1 for each line.
        sec.SetArea(static_cast<UINT8>(i + 1), l.xb, l.yb, l.xe, l.ye, l.colour);
        sec.SetWordContent(reinterpret_cast<const UINT8*>(l.text.data()), static_cast<UINT32>(l.text.size()));
        // Packing stops at the first refused line. A line that is cut to fit returns a position,
        // not -1, so it stays in the program.
        if (sec.PacketData(buf, 487, pos) < 0) break;
    }
    // The count announced is that of the lines given, not of the sections packed, so it can be
    // higher than what the frame carries.
    _tagDownloadProg prog(static_cast<UINT8>(lines.size()));
    prog.SetSectionContent(buf, pos);
    memset(buf, 0, sizeof buf);
    int n = prog.PacketData(buf, 512);
    _tagSendFrame frame(0xDA00, 0);
    frame.SetFrameContent(buf, static_cast<UINT32>(n));
    memset(buf, 0, sizeof buf);
    frame.PacketData(buf, 536);
    // The whole transfer goes out whatever the frame's size; the bytes behind a short frame are
    // zero from the memset.
    return std::vector<uint8_t>(buf, buf + 536);
}

// Packs the lines the way the V6 sender does and returns the frame sent.
std::vector<uint8_t> SendV6(const std::vector<Line>& lines, UINT16 width = 64, UINT16 height = 16) {
    UINT8 buf[536] = {};
    UINT32 pos = 0;
    for (const Line& l : lines) {
        _tagDownloadSectionT2 sec(l.fontSize, l.showCode, 10, 3);
        sec.SetArea(1, l.xb, l.yb, l.xe, l.ye, l.colour);
        sec.SetWordContent(reinterpret_cast<const UINT8*>(l.text.data()), static_cast<UINT32>(l.text.size()));
        // The result is not checked, because V6 does not refuse a section: pos may run far past
        // 487, and is passed on like that to the program record.
        sec.PacketData(buf, 487, pos);
    }
    _tagDownloadProgT2 prog(static_cast<UINT8>(lines.size()));
    prog.SetSectionContent(buf, pos);
    memset(buf, 0, sizeof buf);
    int n = prog.PacketData(buf, 512);
    _tagSetParamT2 param(width, height);
    param.SetProContent(buf, static_cast<UINT32>(n));
    memset(buf, 0, sizeof buf);
    // The 512-byte limit applies again here, now with 30 header bytes in front, so a program
    // longer than 482 bytes loses its end.
    n = param.PacketData(buf, 512);
    _tagSendFrameT2 frame(0xDA00, 1);
    frame.SetFrameContent(buf, static_cast<UINT32>(n));
    memset(buf, 0, sizeof buf);
    n = frame.PacketData(buf, 536);
    // Unlike V5, just the n bytes of the frame are sent, without padding.
    return std::vector<uint8_t>(buf, buf + n);
}

TEST(DecoderAgainstRecords, V5SecondSectionCarriedUpToTheAreaEnd) {
    DecodeResult r = DecodeFrame(SendV5(Texts({430, 15})));
    ASSERT_TRUE(r.ok) << r.error;
    const screen::ProgramInfo& p = r.frame.program;
    // 25 header bytes and the full 487-byte section area make 512.
    EXPECT_EQ(r.frame.frameLength, 512u);
    EXPECT_EQ(p.dataLength, 511u);
    EXPECT_EQ(p.announcedSections, 2);
    ASSERT_EQ(p.sections.size(), 2u);
    EXPECT_FALSE(p.sections[0].cut);
    EXPECT_EQ(p.sections[0].text, std::string(430, 'a'));
    EXPECT_TRUE(p.sections[1].cut);
    EXPECT_EQ(p.sections[1].leadByte, 2);
    EXPECT_EQ(p.sections[1].textLength, 15u);
    // The first section ends at 456; of the 31 bytes left, 26 are header, which leaves 5 for the
    // text although textLength still says 15.
    EXPECT_EQ(p.sections[1].text, "bbbbb");
}

TEST(DecoderAgainstRecords, V5NineteenLinesCarryEighteenSections) {
    std::vector<Line> lines = Texts({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    DecodeResult r = DecodeFrame(SendV5(lines));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.frame.program.announcedSections, 19);
    ASSERT_EQ(r.frame.program.sections.size(), 18u);
    // Each section is 27 bytes, so the 18th starts at 17 * 27 = 459, where exactly the required 28
    // bytes remain. It ends at 486, and the 19th finds one byte and is refused.
    EXPECT_EQ(r.frame.program.sections[17].offset, 459u);
    EXPECT_EQ(r.frame.program.sections[17].leadByte, 18);
    EXPECT_EQ(r.frame.program.dataLength, 24u + 486u);
    EXPECT_EQ(r.frame.paddingBytes, 0u) << "512-byte content: the frame fills the transfer";
}

TEST(DecoderAgainstRecords, V6ProgramCutByTheFrameCapacity) {
    std::vector<uint8_t> wire = SendV6(Texts({461, 461}));
    EXPECT_EQ(wire.size(), 536u);
    DecodeResult r = DecodeFrame(wire);
    ASSERT_TRUE(r.ok) << r.error;
    const screen::ProgramInfo& p = r.frame.program;
    EXPECT_TRUE(p.cut);
    // The length still describes the program before the parameter record cut it: 25 + 487 = 512,
    // while 512 - 30 = 482 bytes arrive.
    EXPECT_EQ(p.dataLength, 512u);
    EXPECT_EQ(p.recordBytes, 482u);
    ASSERT_EQ(p.sections.size(), 1u);
    EXPECT_TRUE(p.sections[0].cut);
    // 482 - 25 = 457 section bytes, less 26 of section header, leave 431 of the 461 letters. The
    // second line started at 487 and left nothing.
    EXPECT_EQ(p.sections[0].text, std::string(431, 'a'));
}

TEST(DecoderAgainstRecords, V6ManyEmptyLinesFillTheSectionArea) {
    std::vector<Line> lines(300);
    DecodeResult r = DecodeFrame(SendV6(lines));
    ASSERT_TRUE(r.ok) << r.error;
    // The count is an 8-bit field, so 300 lines are announced as 44.
    EXPECT_EQ(r.frame.program.announcedSections, 300 & 0xFF);
    // 457 section bytes reach the frame: 17 whole sections and 15 header bytes.
    EXPECT_EQ(r.frame.program.sections.size(), 17u);
    // 17 * 26 = 442, and 457 - 442 = 15.
    EXPECT_EQ(r.frame.program.cutHeaderBytes, 15u);
    EXPECT_TRUE(r.frame.program.cut);
}

TEST(DecoderAgainstRecords, EmptyProgramsAndUncutFramesBothGenerations) {
    // 430 is close to the V6 limit: 30 + 25 + 26 + 430 = 511 of 512 content bytes, so one more
    // letter would still go uncut and two would not.
    for (size_t text : {0u, 2u, 430u}) {
        SCOPED_TRACE(text);
        std::vector<Line> lines;
        // Text length 0 means no line at all here, not one line with empty text, so the expected
        // section count is 0.
        if (text > 0) lines = Texts({text});
        DecodeResult v5 = DecodeFrame(SendV5(lines));
        ASSERT_TRUE(v5.ok) << v5.error;
        EXPECT_EQ(v5.frame.program.sections.size(), lines.size());
        EXPECT_EQ(v5.frame.paddingBytes, 536u - v5.frame.frameBytes);
        DecodeResult v6 = DecodeFrame(SendV6(lines));
        ASSERT_TRUE(v6.ok) << v6.error;
        EXPECT_FALSE(v6.frame.program.cut);
        EXPECT_EQ(v6.frame.program.sections.size(), lines.size());
        EXPECT_EQ(v6.frame.frameBytes, 79u + (text > 0 ? 26u + text : 0u));
    }
}

TEST(DecoderAgainstRecords, FieldValuesSurviveTheRoundTrip) {
    Line l;
    l.text = "\xC4\xE3\xBA\xC3";  // two double-byte characters
    // The coordinates differ in their high and low bytes, except xe, so a swapped byte order would
    // show; 0xFFFF checks that the top value comes back unsigned.
    l.xb = 0x1234;
    l.yb = 0x00FF;
    l.xe = 0xFFFF;
    l.ye = 0x0100;
    l.colour = 3;
    l.showCode = 94;
    l.fontSize = 24;
    DecodeResult v6 = DecodeFrame(SendV6({l}, 0x0140, 0x00C0));
    ASSERT_TRUE(v6.ok) << v6.error;
    EXPECT_EQ(v6.frame.parameters.width, 0x0140);
    EXPECT_EQ(v6.frame.parameters.height, 0x00C0);
    DecodeResult v5 = DecodeFrame(SendV5({l}));
    ASSERT_TRUE(v5.ok) << v5.error;
    for (const DecodeResult* r : {&v5, &v6}) {
        // at() throws if no section was decoded, so the test fails there instead of reading past
        // an empty list.
        const screen::SectionInfo& s = r->frame.program.sections.at(0);
        EXPECT_EQ(s.xBegin, 0x1234);
        EXPECT_EQ(s.yBegin, 0x00FF);
        EXPECT_EQ(s.xEnd, 0xFFFF);
        EXPECT_EQ(s.yEnd, 0x0100);
        EXPECT_EQ(s.colour, 3);
        EXPECT_EQ(s.showCode, 94);
        EXPECT_EQ(s.fontSize, 24);
        EXPECT_EQ(s.text, l.text);
    }
}

}  // namespace

// The decoder keeps constants of its own, written from the wire format alone;
// they must be the sizes of the plugin's records.
static_assert(screen::kFrameHeaderBytes == TARVEL_FRAME_HEAD_LEN, "frame header");
// A mismatch stops the build, so a change to a record size has to be made in the decoder as well.
// The tests' frames have 20 bytes before the content and 4 behind it.
static_assert(screen::kFrameOverheadBytes == TARVEL_FRAME_OVERHEAD, "frame overhead");
static_assert(screen::kFrameContentMax == TARVEL_FRAME_CONTENT_MAX, "frame content");
static_assert(screen::kV5TransferBytes == FrameLimits::kFrameBufferSize, "V5 transfer");
// The area is what the 25-byte program header leaves of 512 content bytes: 487.
static_assert(screen::kSectionDataMax == TARVEL_PROG_SECTION_MAX, "program section area");
static_assert(screen::kSectionHeaderBytes == TARVEL_SECTION_HEAD_LEN, "section header");
// 487 less the 26-byte section header gives 461, so one section with the longest text fills the
// area.
static_assert(screen::kSectionTextMax == TARVEL_SECTION_TEXT_MAX, "section text");
static_assert(screen::kProgramHeaderBytes == TARVEL_PROG_HEAD_LEN, "program header");
// These 30 bytes come out of the same 512-byte content, which is why a full V6 program is cut
// where a full V5 one is not.
static_assert(screen::kParameterHeaderBytes == TARVEL_PARAM_HEAD_LEN, "set-parameter header");
