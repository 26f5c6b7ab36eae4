// Program, set-parameter and frame records: capacity cuts, length fields
// and the hard bound of the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "Tarvel/TypeDefine.h"
#include "wire_bytes.h"

namespace {

// Packs program, set-parameter and frame records of the V5 and V6 generations and checks sizes,
// fields and content byte by byte. Each test fills a record through its setter, calls PacketData
// with a bound and compares the returned count with the bytes written. Most output buffers are
// larger than the bound and start out as 0xCC, so the first byte after the packed ones reveals a
// write too far. The records nest: sections go into a program, a program into a set-parameter
// record, and a frame carries up to 512 bytes of content.
UINT32 Le32At(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened first, because 128 or more shifted by 24 places does not fit a
    // signed int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<UINT32>(b[at + 3]) << 24);
}

// The bytes run from base to base + 199 and repeat. With the bases 1, 3 and 7 used here none is
// zero, so content can't be mistaken for a zeroed tail.
std::vector<uint8_t> Pattern(size_t n, uint8_t base) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(base + (i % 200));
    return v;
}

// Section bytes given to a program record: kept up to 487; the record packs
// to its length field (+1 in V5) until that reaches 487, then to 512.
TEST(ProgramCaps, SectionContentIsCutAndPackedBothGenerations) {
    struct Case {
        UINT32 given;
        UINT32 v5Length, v5Packed, v6Length, v6Packed;
    };
    // Sections follow a 25-byte header. The V5 length field is 24 plus the bytes kept, the V6
    // field 25 plus them. For 462 bytes V5 holds 486 and packs 487, while V6 holds 487, reaches
    // the limit and packs all 512.
    const Case cases[] = {
        {0, 24, 25, 25, 25},       {100, 124, 125, 125, 125}, {461, 485, 486, 486, 486},
        {462, 486, 487, 487, 512}, {463, 487, 512, 488, 512}, {486, 510, 512, 511, 512},
        {487, 511, 512, 512, 512}, {488, 511, 512, 512, 512}, {600, 511, 512, 512, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        std::vector<uint8_t> sections = Pattern(600, 1);
        std::vector<uint8_t> out(600, 0xCC);

        _tagDownloadProg v5(3);
        v5.SetSectionContent(sections.data(), c.given);
        EXPECT_EQ(Val(v5.ui32ProgDataLenth), c.v5Length);
        EXPECT_EQ(v5.PacketData(out.data(), 512), static_cast<int>(c.v5Packed));
        // V5 keeps its length at offset 2 and the section count at 6; in V6 both sit one byte
        // earlier. The sections start at 25 in both.
        EXPECT_EQ(Le32At(out, 2), c.v5Length);
        EXPECT_EQ(out[6], 3);
        size_t kept = c.given < 487 ? c.given : 487;
        EXPECT_EQ(ToHex(out.data() + 25, kept), ToHex(sections.data(), kept));
        // ASSERT ends the test at the first wrong byte instead of reporting hundreds.
        for (size_t i = 25 + kept; i < c.v5Packed; ++i) ASSERT_EQ(out[i], 0) << "zero tail at " << i;
        EXPECT_EQ(out[c.v5Packed], 0xCC);

        // Refilled so that bytes left by the V5 record can't satisfy the V6 checks.
        std::fill(out.begin(), out.end(), 0xCC);
        _tagDownloadProgT2 v6(3);
        v6.SetSectionContent(sections.data(), c.given);
        EXPECT_EQ(Val(v6.ui32ProgDataLenth), c.v6Length);
        EXPECT_EQ(v6.PacketData(out.data(), 512), static_cast<int>(c.v6Packed));
        EXPECT_EQ(Le32At(out, 1), c.v6Length);
        EXPECT_EQ(out[5], 3);
        EXPECT_EQ(ToHex(out.data() + 25, kept), ToHex(sections.data(), kept));
        for (size_t i = 25 + kept; i < c.v6Packed; ++i) ASSERT_EQ(out[i], 0) << "zero tail at " << i;
        EXPECT_EQ(out[c.v6Packed], 0xCC);
    }
}

TEST(ProgramCaps, ShorterContentClearsWhatAnEarlierCallLeft) {
    std::vector<uint8_t> big = Pattern(487, 1);
    // Had the second call only copied its 470 bytes, the last 17 of the first content would go out
    // at offsets 495 to 511.
    _tagDownloadProgT2 prog(1);
    prog.SetSectionContent(big.data(), 487);
    prog.SetSectionContent(big.data(), 470);  // length 495: all 487 bytes are carried
    std::vector<uint8_t> out(512, 0xCC);
    ASSERT_EQ(prog.PacketData(out.data(), 512), 512);
    for (size_t i = 25 + 470; i < 512; ++i) ASSERT_EQ(out[i], 0) << i;
}

// 256 lines give a count of 0 and 259 a count of 3; the cast at the constructor call does the
// cutting.
TEST(ProgramCaps, SectionCountIsTheLineCountCutTo8Bits) {
    for (int lines : {0, 1, 19, 255, 256, 259}) {
        SCOPED_TRACE(lines);
        UINT8 out[512] = {};
        _tagDownloadProg v5(static_cast<UINT8>(lines));
        v5.SetSectionContent(nullptr, 0);
        v5.PacketData(out, 512);
        EXPECT_EQ(out[6], static_cast<uint8_t>(lines & 0xFF));
        _tagDownloadProgT2 v6(static_cast<UINT8>(lines));
        v6.SetSectionContent(nullptr, 0);
        v6.PacketData(out, 512);
        EXPECT_EQ(out[5], static_cast<uint8_t>(lines & 0xFF));
    }
}

// A program record of 482 bytes or more makes the set-parameter record
// carry all 512 bytes of its array: 542 bytes, or the caller's bound.
TEST(SetParamCaps, ProgramIsCutAt512AndPackingStopsAtTheBuffer) {
    struct Case {
        UINT32 given;
        UINT32 dataLen;
        int packedRoomy;  // into a 600-byte buffer
        int packed512;    // into the senders' 512
    };
    // The length field is 30 header bytes plus the program bytes kept. A 481-byte program gives
    // 511 and packs just that; 482 gives 512, and from there the full 30 + 512 = 542 bytes go out
    // unless the bound is lower.
    const Case cases[] = {
        {25, 55, 55, 55}, {481, 511, 511, 511}, {482, 512, 542, 512}, {512, 542, 542, 512}, {600, 542, 542, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        std::vector<uint8_t> program = Pattern(600, 7);
        _tagSetParamT2 param(64, 16);
        param.SetProContent(program.data(), c.given);
        EXPECT_EQ(Val(param.ui32proDataLen), c.dataLen);

        std::vector<uint8_t> out(700, 0xCC);
        EXPECT_EQ(param.PacketData(out.data(), 600), c.packedRoomy);
        // Width 64 and height 16 as 16-bit values, low byte first; the program starts at offset
        // 30.
        EXPECT_EQ(ToHex(out.data() + 16, 6), "40 00 10 00 01 01");
        size_t kept = c.given < 512 ? c.given : 512;
        EXPECT_EQ(ToHex(out.data() + 30, kept), ToHex(program.data(), kept));
        EXPECT_EQ(out[c.packedRoomy], 0xCC);

        std::fill(out.begin(), out.end(), 0xCC);
        EXPECT_EQ(param.PacketData(out.data(), 512), c.packed512);
        EXPECT_EQ(out[512], 0xCC) << "nothing written past the caller's bound";
    }
}

TEST(SetParamCaps, WidthAndHeightAreCutTo16Bits) {
    // Only the low halves survive the casts, 0x0040 and 0x0010, so the record equals that of a 64
    // x 16 screen.
    int width = 0x10040, height = 0x20010;
    _tagSetParamT2 param(static_cast<UINT16>(width), static_cast<UINT16>(height));
    param.SetProContent(nullptr, 0);
    UINT8 out[64] = {};
    ASSERT_EQ(param.PacketData(out, 512), 30);
    EXPECT_EQ(ToHex(out, 30), ToHex(Cat({Zeros(16), Hex("40 00 10 00 01 01"), Zeros(8)})));
}

// Lets one test body run for both frame types. What differs between them, the constructor
// arguments and the name of the length field, stays behind Make and FrameLen.
template <typename Frame>
class FrameBothGenerations : public ::testing::Test {
protected:
    static Frame Make();
    static UINT32 FrameLen(const Frame& f);
};
// The class template gives Make and FrameLen no body, so a type added to FrameTypes needs a
// specialization of both or the tests won't link.
template <>
_tagSendFrame FrameBothGenerations<_tagSendFrame>::Make() {
    return _tagSendFrame(0xDA00, 0);
}
template <>
_tagSendFrameT2 FrameBothGenerations<_tagSendFrameT2>::Make() {
    return _tagSendFrameT2(0xDA00, 1);
}
template <>
UINT32 FrameBothGenerations<_tagSendFrame>::FrameLen(const _tagSendFrame& f) {
    return f.ui32FrameLen;
}
template <>
UINT32 FrameBothGenerations<_tagSendFrameT2>::FrameLen(const _tagSendFrameT2& f) {
    return f.ui16FrameLen;
}
using FrameTypes = ::testing::Types<_tagSendFrame, _tagSendFrameT2>;
// Has to stand before the first TYPED_TEST of this suite.
TYPED_TEST_SUITE(FrameBothGenerations, FrameTypes);

TYPED_TEST(FrameBothGenerations, ContentIsCutAt512AndTailFollowsIt) {
    struct Case {
        UINT32 given, kept;
    };
    const Case cases[] = {{0, 0}, {300, 300}, {512, 512}, {513, 512}, {542, 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        std::vector<uint8_t> content = Pattern(600, 3);
        TypeParam frame = TestFixture::Make();
        // Fills the whole content array first, so the second call must reset both lengths and move
        // the tail forward. With 0 bytes given, the frame shrinks to 24.
        frame.SetFrameContent(content.data(), 600);
        frame.SetFrameContent(content.data(), c.given);
        EXPECT_EQ(Val(frame.ui32SendTotalLen), c.kept);
        EXPECT_EQ(TestFixture::FrameLen(frame), c.kept);

        std::vector<uint8_t> out(600, 0xCC);
        // 20 header bytes and 4 tail bytes surround the content. The bound 536 is 512 + 24, so it
        // never cuts here.
        ASSERT_EQ(frame.PacketData(out.data(), 536), static_cast<int>(24 + c.kept));
        // Bytes 4 and 5 are left out of the comparison because they differ: 00 00 in V5 and 01 01
        // in V6.
        EXPECT_EQ(ToHex(out.data(), 4), "55 AA 00 00");
        EXPECT_EQ(ToHex(out.data() + 6, 2), "00 DA");
        EXPECT_EQ(ToHex(out.data() + 20, c.kept), ToHex(content.data(), c.kept));
        EXPECT_EQ(ToHex(out.data() + 20 + c.kept, 4), "00 00 0D 0A");
        EXPECT_EQ(out[24 + c.kept], 0xCC);
    }
}

TYPED_TEST(FrameBothGenerations, PackingStopsAtTheCallersBound) {
    std::vector<uint8_t> content = Pattern(300, 3);
    TypeParam frame = TestFixture::Make();
    frame.SetFrameContent(content.data(), 300);
    // The full frame is 324 bytes. 10 stops inside the header, 100 inside the content and 323 one
    // byte before the end.
    for (UINT32 bound : {0u, 10u, 100u, 323u}) {
        SCOPED_TRACE(bound);
        std::vector<uint8_t> out(400, 0xCC);
        EXPECT_EQ(frame.PacketData(out.data(), bound), static_cast<int>(bound));
        EXPECT_EQ(out[bound], 0xCC);
    }
    EXPECT_EQ(frame.PacketData(nullptr, 536), 0);
}

// Both length fields of a 300-byte V6 content, 0x012C, low byte first.
TEST(FrameLayout, LengthFieldsAreLittleEndian) {
    std::vector<uint8_t> content = Pattern(300, 3);
    std::vector<uint8_t> out(536, 0);
    _tagSendFrameT2 v6(0xDA00, 1);
    v6.SetFrameContent(content.data(), 300);
    ASSERT_EQ(v6.PacketData(out.data(), 536), 324);
    // 2C 01 appears at offsets 14 and 18.
    EXPECT_EQ(ToHex(out.data(), 20), "55 AA 00 00 01 01 00 DA 00 00 00 00 00 00 2C 01 00 00 2C 01");

    _tagSendFrame v5(0xDA00, 0);
    v5.SetFrameContent(content.data(), 300);
    ASSERT_EQ(v5.PacketData(out.data(), 536), 324);
    // In V5 the two lengths sit at offsets 10 and 16, with 01 01 between them.
    EXPECT_EQ(ToHex(out.data(), 20), "55 AA 00 00 00 00 00 DA 00 00 2C 01 00 00 01 01 2C 01 00 00");
}

TEST(RecordBounds, ProgramAndSetParamStopAtTheCallersBound) {
    std::vector<uint8_t> sections = Pattern(487, 1);
    _tagDownloadProg v5(1);
    v5.SetSectionContent(sections.data(), 487);
    _tagDownloadProgT2 v6(1);
    v6.SetSectionContent(sections.data(), 487);
    _tagSetParamT2 param(64, 16);
    param.SetProContent(sections.data(), 487);
    // 5 cuts the V5 length field before its last byte and ends just behind the V6 one. 24 is one
    // short of the program header, and 200 falls inside the content of all three records.
    for (UINT32 bound : {0u, 5u, 24u, 200u}) {
        SCOPED_TRACE(bound);
        std::vector<uint8_t> out(600, 0xCC);
        EXPECT_EQ(v5.PacketData(out.data(), bound), static_cast<int>(bound));
        EXPECT_EQ(out[bound], 0xCC);
        EXPECT_EQ(v6.PacketData(out.data(), bound), static_cast<int>(bound));
        EXPECT_EQ(out[bound], 0xCC);
        EXPECT_EQ(param.PacketData(out.data(), bound), static_cast<int>(bound));
        EXPECT_EQ(out[bound], 0xCC);
    }
    // A null buffer packs nothing and returns 0, whatever the bound.
    EXPECT_EQ(v5.PacketData(nullptr, 512), 0);
    EXPECT_EQ(v6.PacketData(nullptr, 512), 0);
    EXPECT_EQ(param.PacketData(nullptr, 512), 0);
}

}  // namespace
