// The V6 reply record: constructor values and the decoding rule of
// UnpacketData (a whole frame or -1).
#include <gtest/gtest.h>

#include "Tarvel/TypeDefine.h"
#include "wire_bytes.h"

namespace {

// A serialised frame with the given content, as a screen would send it.
std::vector<uint8_t> ReplyFrame(const std::vector<uint8_t>& content) {
    // The size is split low byte first: 512 gives n0 = 0x00 and n1 = 0x02.
    uint8_t n0 = static_cast<uint8_t>(content.size()), n1 = static_cast<uint8_t>(content.size() >> 8);
    // The size goes out twice, as 32 bits at bytes 14 to 17 and as 16 bits at 18 and 19, both from
    // the same n0 and n1 so that they agree. With 20 bytes before the content and 4 behind it, 3
    // content bytes make a 27-byte frame.
    return Cat({Hex("55 AA 00 00 00 01 00 DA 00 00 00 00 00 00"), {n0, n1, 0, 0, n0, n1}, content, Hex("00 00 0D 0A")});
}

TEST(ReplyRecord, ConstructorPresetsHeadAddressFrameNumberAndTail) {
    _tagRecvFrameT2 r;
    EXPECT_EQ(Val(r.ui32PacketHead), 0x0000AA55u);
    EXPECT_EQ(Val(r.ui8RecvAddr), 1);
    EXPECT_EQ(Val(r.ui32FrameNo), 1u);
    EXPECT_EQ(Val(r.ui16PacketTail), 0x0A0D);
    EXPECT_EQ(Val(r.ui8SrcFlag), 0);
    EXPECT_EQ(Val(r.ui16Cmd), 0);
    EXPECT_EQ(Val(r.ui16FrameLen), 0);
}

TEST(ReplyRecord, WholeFramesDecodeToTheirContentLength) {
    for (size_t n : {0u, 3u, 512u}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> content(n);
        for (size_t i = 0; i < n; ++i) content[i] = static_cast<uint8_t>(i * 7);
        std::vector<uint8_t> wire = ReplyFrame(content);
        _tagRecvFrameT2 r;
        ASSERT_EQ(r.UnpacketData(wire.data(), static_cast<UINT32>(wire.size())), static_cast<int>(n));
        // The wire holds 0 for the address and the frame number where the constructor puts 1, so a
        // preset left in place by the decoding would show.
        EXPECT_EQ(Val(r.ui8RecvAddr), 0);
        EXPECT_EQ(Val(r.ui8SrcFlag), 1);
        EXPECT_EQ(Val(r.ui16Cmd), 0xDA00);
        EXPECT_EQ(Val(r.ui32FrameNo), 0u);
        // The 0xCC fill reveals a copy that runs past n; 600 leaves room behind the largest
        // content, 512.
        std::vector<uint8_t> out(600, 0xCC);
        EXPECT_EQ(r.GetFrameContent(out.data(), 600), static_cast<int>(n));
        EXPECT_EQ(ToHex(out.data(), n), ToHex(content));
        EXPECT_EQ(out[n], 0xCC);
        if (n > 2) {
            EXPECT_EQ(r.GetFrameContent(out.data(), 2), 2) << "the caller's size bounds the copy";
        }
    }
}

TEST(ReplyRecord, AnythingButAWholeConsistentFrameGivesMinusOne) {
    const std::vector<uint8_t> good = ReplyFrame(Hex("01 02 03"));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"18-byte screen reply", Hex("55 AA 00 00 00 01 00 DA 00 00 00 00 00 00 00 00 0D 0A")},
        {"18 zero bytes", Zeros(18)},
        {"shorter than the frame overhead", Zeros(23)},
        {"wrong head", good},
        {"length fields differ", good},
        {"content longer than 512",
         Cat({Hex("55 AA 00 00 00 01 00 DA 00 00 00 00 00 00 01 02 00 00 01 02"), Zeros(513), Hex("00 00 0D 0A")})},
        {"wrong tail", good},
        {"one byte too many", Cat({good, Zeros(1)})},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    // Three cases start as copies of the good frame and get one byte changed here by index, so the
    // list order above must stay in step with these numbers.
    cases[3].bytes[1] = 0xAB;
    // Byte 18 is the low byte of the 16-bit length: it now says 4 while the 32-bit length still
    // says 3.
    cases[4].bytes[18] = 4;
    cases[6].bytes[good.size() - 1] = 0x0B;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _tagRecvFrameT2 r;
        EXPECT_EQ(r.UnpacketData(c.bytes.data(), static_cast<UINT32>(c.bytes.size())), -1);
        EXPECT_EQ(Val(r.ui32FrameNo), 1u) << "a rejected reply leaves the record as it was";
        EXPECT_EQ(Val(r.ui16Cmd), 0);
    }
    _tagRecvFrameT2 r;
    // 40 exceeds the 24 bytes of frame overhead, so the length alone does not explain the refusal.
    EXPECT_EQ(r.UnpacketData(nullptr, 40), -1);
    EXPECT_EQ(r.GetFrameContent(nullptr, 10), -1);
}

}  // namespace
