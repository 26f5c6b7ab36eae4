// Whole chains, section to frame, in the order the senders use them.
#include <gtest/gtest.h>

#include <cstring>

#include "Tarvel/TypeDefine.h"
#include "wire_bytes.h"

namespace {

const UINT8 kAB[] = {0x41, 0x42};

struct Packed {
    std::vector<uint8_t> sections, program, parameters, frame;
    std::vector<uint8_t> buffer;  // the 536-byte work buffer after the frame was packed
};

// A result of 0 or -1 from PacketData gives an empty vector, so a failed step shows up as a wrong
// size and no negative range is formed.
std::vector<uint8_t> Take(const UINT8* buf, int n) {
    return n > 0 ? std::vector<uint8_t>(buf, buf + n) : std::vector<uint8_t>();
}

// One V6 transfer as the V6 sender builds it; count < 0 packs no section.
Packed PackV6(int count, UINT16 width, UINT16 height) {
    Packed out;
    UINT8 buf[536] = {};
    UINT32 pos = 0;
    for (int i = 1; i <= count; ++i) {
        _tagDownloadSectionT2 sec(16, 1, 10, 3);
        sec.SetArea(static_cast<UINT8>(i), 0, 0, 63, 15, 1);
        sec.SetWordContent(kAB, sizeof kAB);
        // pos carries over from one section to the next, so they lie end to end; each AB section
        // adds 28.
        sec.PacketData(buf, 487, pos);
    }
    out.sections = Take(buf, static_cast<int>(pos));
    _tagDownloadProgT2 prog(static_cast<UINT8>(count < 0 ? 0 : count));
    // One buffer serves every stage, so the order counts: the content is handed to the record
    // first, then the buffer is cleared, then the next record is packed into it. Clearing first
    // would pass on zeros; not clearing would leave old bytes behind a shorter result.
    prog.SetSectionContent(buf, pos);
    memset(buf, 0, sizeof buf);
    out.program = Take(buf, prog.PacketData(buf, 512));
    // V6 wraps the program in a parameter record before the frame; in V5 the program goes straight
    // into the frame.
    _tagSetParamT2 param(width, height);
    param.SetProContent(buf, static_cast<UINT32>(out.program.size()));
    memset(buf, 0, sizeof buf);
    out.parameters = Take(buf, param.PacketData(buf, 512));
    _tagSendFrameT2 frame(0xDA00, 1);
    frame.SetFrameContent(buf, static_cast<UINT32>(out.parameters.size()));
    memset(buf, 0, sizeof buf);
    out.frame = Take(buf, frame.PacketData(buf, 536));
    out.buffer.assign(buf, buf + sizeof buf);
    return out;
}

Packed PackV5(int count) {
    Packed out;
    UINT8 buf[536] = {};
    UINT32 pos = 0;
    for (int i = 1; i <= count; ++i) {
        _tagDownloadSection sec(16, 1, 50, 1);
        sec.SetArea(static_cast<UINT8>(i), 0, 0, 63, 15, 1);
        sec.SetWordContent(kAB, sizeof kAB);
        sec.PacketData(buf, 487, pos);
    }
    out.sections = Take(buf, static_cast<int>(pos));
    _tagDownloadProg prog(static_cast<UINT8>(count < 0 ? 0 : count));
    prog.SetSectionContent(buf, pos);
    memset(buf, 0, sizeof buf);
    out.program = Take(buf, prog.PacketData(buf, 512));
    _tagSendFrame frame(0xDA00, 0);
    frame.SetFrameContent(buf, static_cast<UINT32>(out.program.size()));
    memset(buf, 0, sizeof buf);
    out.frame = Take(buf, frame.PacketData(buf, 536));
    out.buffer.assign(buf, buf + sizeof buf);
    return out;
}

TEST(WorkedExampleV6, OneLineABPacksByteForByte) {
    Packed p = PackV6(1, 64, 16);
    EXPECT_EQ(ToHex(p.sections), ToHex(WorkedV6Section("AB")));
    EXPECT_EQ(ToHex(p.program), ToHex(WorkedV6Program("AB")));
    EXPECT_EQ(ToHex(p.parameters), ToHex(WorkedV6Parameters("AB")));
    // 28 section bytes + 25 program header + 30 parameter header + 24 frame overhead = 107.
    ASSERT_EQ(p.frame.size(), 107u);
    EXPECT_EQ(ToHex(p.frame), ToHex(WorkedV6Frame("AB")));
    EXPECT_EQ(ToHex(std::vector<uint8_t>(p.buffer.begin() + 107, p.buffer.end())), ToHex(Zeros(536 - 107)));
}

TEST(WorkedExampleV5, OneLineABPacksByteForByte) {
    Packed p = PackV5(1);
    EXPECT_EQ(ToHex(p.sections), ToHex(WorkedV5Section("AB")));
    EXPECT_EQ(ToHex(p.program), ToHex(WorkedV5Program("AB")));
    // V5 has no parameter header: 28 + 25 + 24 = 77, which leaves 459 of the 536 bytes zero.
    ASSERT_EQ(p.frame.size(), 77u);
    EXPECT_EQ(ToHex(p.frame), ToHex(WorkedV5Frame("AB")));
    EXPECT_EQ(ToHex(std::vector<uint8_t>(p.buffer.begin() + 77, p.buffer.end())), ToHex(Zeros(459)));
}

TEST(WorkedExampleV6, NoLinesGiveEmptyProgramIn79ByteFrame) {
    Packed p = PackV6(0, 64, 16);
    // An empty V6 program gives its length as 0x19 = 25, the full header; the V5 one gives 0x18 =
    // 24 for a header of the same size.
    EXPECT_EQ(ToHex(p.program), ToHex(Cat({Hex("00 19 00 00 00 00"), Zeros(19)})));
    EXPECT_EQ(p.parameters.size(), 55u);
    // This must be an ASSERT, because the checks below read at fixed offsets up to byte 78. The
    // 0x37 in both length fields is 55, 30 parameter bytes and 25 program bytes.
    ASSERT_EQ(p.frame.size(), 79u);
    EXPECT_EQ(ToHex(p.frame.data(), 20), "55 AA 00 00 01 01 00 DA 00 00 00 00 00 00 37 00 00 00 37 00");
    EXPECT_EQ(ToHex(p.frame.data() + 75, 4), "00 00 0D 0A");
}

TEST(WorkedExampleV5, NoLinesGiveEmptyProgramIn49ByteFrame) {
    Packed p = PackV5(0);
    EXPECT_EQ(ToHex(p.program), ToHex(Cat({Hex("01 01 18 00 00 00 00"), Zeros(18)})));
    ASSERT_EQ(p.frame.size(), 49u);
    // The V5 lengths sit at bytes 10 and 16, both 32 bits wide; 0x19 is the bare 25-byte program
    // header.
    EXPECT_EQ(ToHex(p.frame.data(), 20), "55 AA 00 00 00 00 00 DA 00 00 19 00 00 00 01 01 19 00 00 00");
    EXPECT_EQ(ToHex(p.frame.data() + 45, 4), "00 00 0D 0A");
}

// While nothing is cut, n sections of 2 text bytes give a frame of
// 79 + 28n bytes in V6 and 49 + 28n in V5.
TEST(WorkedExample, FrameSizesGrowBySectionSize) {
    // Ten sections take 280 of the 487 bytes, so neither generation cuts anything here.
    for (int n : {2, 5, 10}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(PackV6(n, 64, 16).frame.size(), static_cast<size_t>(79 + 28 * n));
        EXPECT_EQ(PackV5(n).frame.size(), static_cast<size_t>(49 + 28 * n));
    }
}

}  // namespace
