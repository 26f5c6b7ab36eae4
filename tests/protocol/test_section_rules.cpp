// Text sections of both generations: constructor values, text cut, field
// widths and the packing room rules.
#include <gtest/gtest.h>

#include <cstring>

#include "Tarvel/TypeDefine.h"
#include "wire_bytes.h"

namespace {

// Gives the expected text of a 32-bit length field, low byte first, in the format ToHex prints:
// 487 (0x1E7) becomes "E7 01 00 00".
std::string Le32Hex(UINT32 v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    return ToHex(b, 4);
}

// The letters cycle from a to z, so text copied from or to a shifted position does not compare
// equal, and no byte can be mistaken for the 0xCC or zero fill of the buffers.
std::vector<uint8_t> Text(size_t n) {
    std::vector<uint8_t> t(n);
    for (size_t i = 0; i < n; ++i) t[i] = static_cast<uint8_t>('a' + i % 26);
    return t;
}

TEST(SectionDefaults, ConstructorsSetTheirGenerationsHeader) {
    UINT8 buf[64] = {};
    UINT32 pos = 0;
    // SetArea is not called on either record here, so the lead byte, the area and the colour in
    // the expected bytes are the constructor's. The font size 0x1244 shows up as 44 at byte 21.
    _tagDownloadSection v5(0x1234 + 0x10, 7, 50, 1);  // font size cut to its low byte
    v5.SetWordContent(nullptr, 0);
    ASSERT_EQ(v5.PacketData(buf, 487, pos), 26);
    EXPECT_EQ(ToHex(buf, 26), "02 1A 00 00 00 0E 00 00 00 00 3F 00 0F 00 02 00 00 07 FF 32 01 44 00 00 00 00");

    memset(buf, 0, sizeof buf);
    // PacketData writes at pos and moves it on, so without this reset the V6 section would start
    // at byte 26 and the comparison from byte 0 would fail.
    pos = 0;
    _tagDownloadSectionT2 v6(16, 7, 10, 3);
    v6.SetWordContent(nullptr, 0);
    ASSERT_EQ(v6.PacketData(buf, 487, pos), 26);
    EXPECT_EQ(ToHex(buf, 26), "01 1A 00 00 00 0E 00 00 00 00 3F 00 0F 00 02 00 00 07 0A 03 00 10 00 00 00 00");
}

template <typename Section>
class SectionBothGenerations : public ::testing::Test {};
using SectionTypes = ::testing::Types<_tagDownloadSection, _tagDownloadSectionT2>;
// Each TYPED_TEST below runs once per record type. Both types therefore have to accept the same
// four constructor arguments and offer the same calls and field names.
TYPED_TEST_SUITE(SectionBothGenerations, SectionTypes);

TYPED_TEST(SectionBothGenerations, TextIsCutAt461Bytes) {
    struct Case {
        size_t given;
        UINT32 kept;
    };
    // The cases bracket the limit: 461 text bytes and the 26-byte header make 487, exactly the
    // Length passed to PacketData below, so the longest text still packs whole.
    const Case cases[] = {{0, 0}, {1, 1}, {460, 460}, {461, 461}, {462, 461}, {1000, 461}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        TypeParam sec(16, 1, 10, 3);
        std::vector<uint8_t> fill(600, 0xEE);
        sec.SetWordContent(fill.data(), 600);  // stale text must not survive the next call
        std::vector<uint8_t> text = Text(c.given);
        EXPECT_EQ(sec.SetWordContent(text.data(), static_cast<UINT32>(c.given)), static_cast<int>(c.kept));
        EXPECT_EQ(Val(sec.ui32WordLenth), c.kept);
        EXPECT_EQ(Val(sec.ui32SectionLenth), c.kept + 26);

        std::vector<uint8_t> buf(600, 0xCC);
        UINT32 pos = 0;
        EXPECT_EQ(sec.PacketData(buf.data(), 487, pos), static_cast<int>(26 + c.kept));
        EXPECT_EQ(pos, 26 + c.kept);
        // Bytes 1 to 4 hold the length of the whole section and bytes 22 to 25 that of the text;
        // both must follow the kept size, not the given one. For 1000 bytes given they read 487
        // and 461.
        EXPECT_EQ(ToHex(buf.data() + 1, 4), Le32Hex(26 + c.kept));
        EXPECT_EQ(ToHex(buf.data() + 22, 4), Le32Hex(c.kept));
        EXPECT_EQ(ToHex(buf.data() + 26, c.kept), ToHex(text.data(), c.kept));
        EXPECT_EQ(buf[26 + c.kept], 0xCC) << "nothing is written behind the section";
    }
}

TYPED_TEST(SectionBothGenerations, FieldsAreLittleEndianAndCutToTheirWidth) {
    // Values wider than their fields, passed the way a sender passes its ints.
    int xb = 0x10102, yb = 0x20304, xe = 0x3FFFF, ye = 0x0A0B, colour = 0x103, showCode = 0x1FE, fontSize = 0x220;
    // The font size goes in without a cast, so narrowing 0x220 to 0x20 is left to the record's
    // side; the other wide values are narrowed by the casts in these calls.
    TypeParam sec(fontSize, static_cast<VXPR_UINT8>(showCode), 10, 3);
    sec.SetArea(1, static_cast<UINT16>(xb), static_cast<UINT16>(yb), static_cast<UINT16>(xe), static_cast<UINT16>(ye),
                static_cast<UINT8>(colour));
    UINT8 buf[32] = {};
    UINT32 pos = 0;
    sec.PacketData(buf, 487, pos);
    // The four area values follow each other from byte 6, low byte first: 0x10102 is cut to 0x0102
    // and appears as 02 01.
    EXPECT_EQ(ToHex(buf + 6, 8), "02 01 04 03 FF FF 0B 0A");
    EXPECT_EQ(buf[14], 0x03);
    EXPECT_EQ(buf[17], 0xFE);
    EXPECT_EQ(buf[21], 0x20);
}

TEST(SectionNumbering, V5TakesTheLineNumberCutTo8BitsV6AlwaysOne) {
    for (int line : {1, 2, 255, 256, 257}) {
        SCOPED_TRACE(line);
        UINT8 buf[32] = {};
        UINT32 pos = 0;
        _tagDownloadSection v5(16, 1, 50, 1);
        v5.SetArea(static_cast<UINT8>(line), 0, 0, 63, 15, 1);
        v5.PacketData(buf, 487, pos);
        EXPECT_EQ(buf[0], static_cast<uint8_t>(line & 0xFF));

        pos = 0;
        _tagDownloadSectionT2 v6(16, 1, 10, 3);
        v6.SetArea(static_cast<UINT8>(line), 0, 0, 63, 15, 1);
        v6.PacketData(buf, 487, pos);
        EXPECT_EQ(buf[0], 1);
    }
}

// V5: a section needs 28 bytes of room; one that fits only in part is cut
// at the area's end and fills it.
TEST(SectionRoomV5, StartPositionDecidesWhetherASectionGoesIn) {
    // On success the result is the new position, not the number of bytes written: from 459 with
    // one text byte it is 486, though 27 bytes went in. On refusal it is -1 and the position stays
    // at start.
    struct Case {
        UINT32 start;
        size_t text;
        int result;
        UINT32 endPos;
        size_t written;
    };
    // The room test does not look at the section's own size: at 460 an empty section of 26 bytes
    // is refused although 27 remain. At 456 with 15 text bytes the whole would end at 497, so 31
    // bytes go in, 26 of header and 5 of text.
    const Case cases[] = {
        {0, 2, 28, 28, 28},                                                   // plenty of room
        {459, 1, 486, 486, 27},                                               // 28 bytes remain: goes in whole
        {459, 2, 487, 487, 28},                                               // exactly to the end
        {459, 10, 487, 487, 28},                                              // does not fit whole: cut at 487
        {456, 15, 487, 487, 31},                                              // header and 5 text bytes carried
        {460, 0, -1, 460, 0},                                                 // 27 bytes remain: nothing
        {486, 0, -1, 486, 0},    {487, 0, -1, 487, 0}, {600, 0, -1, 600, 0},  // already past the area
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " text " << c.text);
        _tagDownloadSection sec(16, 1, 50, 1);
        std::vector<uint8_t> text = Text(c.text);
        sec.SetWordContent(text.data(), static_cast<UINT32>(c.text));
        std::vector<uint8_t> buf(700, 0xCC);
        UINT32 pos = c.start;
        EXPECT_EQ(sec.PacketData(buf.data(), 487, pos), c.result);
        EXPECT_EQ(pos, c.endPos);
        for (size_t i = 0; i < buf.size(); ++i) {
            // With written = 0 this range is empty, so for a refused section a changed byte
            // anywhere in the buffer is a failure.
            bool inSection = i >= c.start && i < c.start + c.written;
            if (!inSection && buf[i] != 0xCC) {
                ADD_FAILURE() << "byte " << i << " written outside the section";
                // One report is enough; a misplaced section would otherwise add a failure for each
                // of its bytes.
                break;
            }
        }
        if (c.written > 0) {
            // The length fields keep their full values even when cut.
            EXPECT_EQ(buf[c.start + 1], static_cast<uint8_t>(26 + c.text));
            EXPECT_EQ(buf[c.start + 22], static_cast<uint8_t>(c.text));
        }
    }
}

// Two lines of 430 and 15 text bytes: the second is carried up to byte 487.
TEST(SectionRoomV5, SecondSectionIsCarriedUpToTheAreaEnd) {
    UINT8 buf[536] = {};
    UINT32 pos = 0;
    std::vector<uint8_t> first = Text(430), second(15, 'Z');
    _tagDownloadSection s1(16, 1, 50, 1), s2(16, 1, 50, 1);
    s1.SetArea(1, 0, 0, 63, 15, 1);
    s1.SetWordContent(first.data(), 430);
    s2.SetArea(2, 0, 16, 63, 31, 1);
    s2.SetWordContent(second.data(), 15);
    // 26 + 430 = 456, which leaves 31 bytes. The second section needs 41, so its header and 5 of
    // its 15 text bytes go in.
    EXPECT_EQ(s1.PacketData(buf, 487, pos), 456);
    EXPECT_GE(s2.PacketData(buf, 487, pos), 0);
    EXPECT_EQ(pos, 487u);
    // 0x29 is 41, the uncut section length; the 0F at 478 (456 + 22) is likewise the uncut text
    // length.
    EXPECT_EQ(ToHex(buf + 456, 5), "02 29 00 00 00");
    EXPECT_EQ(ToHex(buf + 478, 4), "0F 00 00 00");
    EXPECT_EQ(ToHex(buf + 482, 5), "5A 5A 5A 5A 5A");
    EXPECT_EQ(buf[487], 0);

    _tagDownloadSection s3(16, 1, 50, 1);
    EXPECT_EQ(s3.PacketData(buf, 487, pos), -1) << "the full area takes no more";

    _tagDownloadProg prog(2);
    prog.SetSectionContent(buf, pos);
    // 24 + 487 = 511: the V5 program's length field is one less than its 25 header bytes plus the
    // data.
    EXPECT_EQ(Val(prog.ui32ProgDataLenth), 511u);
    UINT8 packed[536] = {};
    EXPECT_EQ(prog.PacketData(packed, 512), 512);
    // The sections start behind the 25-byte program header, so what lay at 456 is now at 481.
    EXPECT_EQ(ToHex(packed + 25 + 456, 31), ToHex(buf + 456, 31));
}

// V6 has no room check: the position moves past the whole section, but no
// byte is written at or past the Length given.
TEST(SectionRoomV6, PositionAdvancesWhileWritesStopAtLength) {
    struct Case {
        UINT32 start;
        size_t text;
        UINT32 endPos;
        size_t written;
    };
    // The result is start plus full section length even when little is written: 486 with 461 text
    // bytes ends at 973 with one byte stored. A caller cannot tell from it that something was cut.
    const Case cases[] = {
        {0, 2, 28, 28}, {459, 2, 487, 28}, {470, 2, 498, 17}, {486, 461, 973, 1}, {487, 5, 518, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        _tagDownloadSectionT2 sec(16, 1, 10, 3);
        std::vector<uint8_t> text = Text(c.text);
        sec.SetWordContent(text.data(), static_cast<UINT32>(c.text));
        // 1200 bytes reach beyond the furthest position, 973, so a write that ignored Length would
        // land inside the buffer and be seen.
        std::vector<uint8_t> buf(1200, 0xCC);
        UINT32 pos = c.start;
        EXPECT_EQ(sec.PacketData(buf.data(), 487, pos), static_cast<int>(c.endPos));
        EXPECT_EQ(pos, c.endPos);
        size_t changed = 0;
        for (size_t i = 0; i < buf.size(); ++i) {
            if (buf[i] != 0xCC) {
                EXPECT_TRUE(i >= c.start && i < 487) << "byte " << i;
                ++changed;
            }
        }
        // This is an upper bound, because a stored byte of value 0xCC would look untouched. The
        // next check proves that the section's first byte did arrive; for start 487 it looks at
        // byte 0 instead.
        EXPECT_LE(changed, c.written);
        EXPECT_EQ(buf[c.start < 487 ? c.start : 0], c.start < 487 ? 0x01 : 0xCC);
    }
}

TEST(SectionRoom, NullBufferWritesNothing) {
    UINT32 pos = 0;
    _tagDownloadSection v5(16, 1, 50, 1);
    _tagDownloadSectionT2 v6(16, 1, 10, 3);
    // Both calls share pos, so the final check covers both generations: with a null buffer V6 does
    // not advance the position either.
    EXPECT_EQ(v5.PacketData(nullptr, 487, pos), -1);
    EXPECT_EQ(v6.PacketData(nullptr, 487, pos), -1);
    EXPECT_EQ(pos, 0u);
}

}  // namespace
