// GB2312 text to UTF-8 text, and the single code point to three bytes.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "encoding_helpers.h"
#include "string/utf8coder.h"

using namespace enc_test;

namespace {

// Drives GB2312ToUTF_8 through fixed cases and through inputs and outputs cut at every length,
// then UnicodeToUTF_8 on single code points. Output is mostly filled beforehand with 0xEE, a byte
// that no expected result contains, so a place that still holds it counts as unwritten. The fixed
// cases go through Convert, which strips that filler, while the bounds tests build their expected
// text from Pieces and place the buffer being tested in a GuardedBuffer.
const unsigned char kUntouched = 0xEE;
const int kRoomy = 64;
// A one-byte string holding the terminator; a "\0" literal would convert to an empty std::string.
const std::string Z(1, '\0');
const std::string kFffd = "\xEF\xBF\xBD";

// Returns what the call changed, terminator included. Sixteen filler bytes follow the outLen bytes
// allowed, so a write just past the limit makes the result longer than expected. A zero or
// negative outLen is passed on as given, and empty input goes in as a null pointer with length 0.
Bytes Convert(const Bytes& in, int outLen) {
    const size_t room = outLen > 0 ? static_cast<size_t>(outLen) : 0;
    Bytes out(room + 16, kUntouched);
    Bytes text = in;
    GB2312ToUTF_8(out.data(), outLen, text.empty() ? nullptr : text.data(), static_cast<int>(text.size()));
    size_t used = out.size();
    // Trimming runs from the end, so an expected result must not itself end in 0xEE.
    while (used > 0 && out[used - 1] == kUntouched) {
        --used;
    }
    return Bytes(out.begin(), out.begin() + used);
}

struct Case {
    const char* name;
    std::string in;
    int outLen;
    std::string expected;  // bytes written, terminator included
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Gb2312ToUtf8 : public ::testing::TestWithParam<Case> {};

TEST_P(Gb2312ToUtf8, Converts) {
    const Case& c = GetParam();
    EXPECT_EQ(Hex(Convert(B(c.in), c.outLen)), Hex(B(c.expected)));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, Gb2312ToUtf8,
    ::testing::Values(
        Case{"Hanzi", "\xB0\xA1", kRoomy, "\xE5\x95\x8A" + Z},
        Case{"TwoHanzi", "\xD6\xD0\xCE\xC4", kRoomy, "\xE4\xB8\xAD\xE6\x96\x87" + Z},
        Case{"Ascii", "ab", kRoomy, "ab" + Z},
        Case{"Empty", "", kRoomy, Z},
        Case{"MiddleDotInTwoBytes", "\xA1\xA4", kRoomy, "\xE3\x83\xBB" + Z},
        Case{"DegreeInTwoBytes", "\xA1\xE3", kRoomy, "\xC2\xB0" + Z},
        Case{"GreekAlphaInTwoBytes", "\xA6\xC1", kRoomy, "\xCE\xB1" + Z},
        Case{"DoubleVerticalLine", "\xA1\xAC", kRoomy, "\xE2\x80\x96" + Z},
        Case{"EmptyCell", "\xA2\xA1", kRoomy, kFffd + Z},
        Case{"RowWithoutTable", "\xAA\xA1" "a", kRoomy, kFffd + "a" + Z},
        Case{"SecondByteOutOfRange", "\xB0\xA0", kRoomy, kFffd + Z},
        Case{"LeadFF", "\xFF\xFF", kRoomy, kFffd + Z},
        Case{"LoneHighByte", "\x80" "a\xA0", kRoomy, kFffd + "a" + kFffd + Z},
        Case{"LeadAtEnd", "a\xB0", kRoomy, "a" + kFffd + Z},
        Case{"RoomForHanzi", "\xB0\xA1\xB0\xA1", 4, "\xE5\x95\x8A" + Z},
        Case{"NoRoomForHanzi", "\xB0\xA1", 3, Z},
        Case{"RoomForTwoByteForm", "\xA1\xE3\xA1\xE3", 3, "\xC2\xB0" + Z},
        Case{"RoomForTerminatorOnly", "ab", 1, Z},
        Case{"NoRoom", "ab", 0, ""},
        Case{"NegativeRoom", "ab", -1, ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
// clang-format on

struct Piece {
    // One unit of input and its result when converted alone. Units do not affect each other, so
    // joined inputs give the joined results.
    std::string gb;
    std::string utf8;
};

const std::vector<Piece>& Pieces() {
    // Built on the first call, which comes from a running test, so kFffd is already constructed
    // when it is copied in.
    static const std::vector<Piece> pieces = {
        {"a", "a"}, {"\xB0\xA1", "\xE5\x95\x8A"}, {"\xA1\xE3", "\xC2\xB0"}, {"\xA2\xA1", kFffd}, {"\x80", kFffd},
        {"Z", "Z"}, {"\xD6\xD0", "\xE4\xB8\xAD"},
    };
    return pieces;
}

TEST(Gb2312ToUtf8Bounds, InputCutAtEveryLength) {
    std::string text;
    for (const Piece& p : Pieces()) text += p.gb;
    for (size_t len = 0; len <= text.size(); ++len) {
        std::string expected;
        size_t at = 0;
        for (const Piece& p : Pieces()) {
            // A piece that lies wholly inside the cut converts as usual. With len 2, "a" is whole
            // and B0 A1 is cut after B0, which gives "a" and one replacement character.
            if (at + p.gb.size() <= len) {
                expected += p.utf8;
            } else if (at < len) {
                expected += kFffd;  // a first byte without its second
            }
            at += p.gb.size();
        }
        expected += '\0';
        // The buffer holds exactly len bytes, so that reading a second byte beyond the cut does
        // not go unnoticed.
        GuardedBuffer in(B(text.substr(0, len)));
        ASSERT_TRUE(in.ok());
        Bytes out(text.size() * 2 + 8, kUntouched);
        GB2312ToUTF_8(out.data(), static_cast<int>(out.size()), in.data(), static_cast<int>(len));
        out.resize(expected.size());
        EXPECT_EQ(Hex(out), Hex(B(expected))) << "input length " << len;
    }
}

TEST(Gb2312ToUtf8Bounds, OutputOfEverySize) {
    std::string text;
    std::string full;
    for (const Piece& p : Pieces()) {
        text += p.gb;
        full += p.utf8;
    }
    // The last size is the full result plus its terminator, the first at which everything fits.
    for (int room = 0; room <= static_cast<int>(full.size()) + 1; ++room) {
        std::string expected;
        if (room > 0) {
            for (const Piece& p : Pieces()) {
                // Output ends at the first piece that does not fit, even if a later one is
                // shorter. With room 4, "a" fits, but the next piece would need 1 + 3 + 1 = 5, so
                // the result is "a" and the terminator.
                if (expected.size() + p.utf8.size() + 1 > static_cast<size_t>(room)) break;
                expected += p.utf8;
            }
            expected += '\0';
        }
        GuardedBuffer out(static_cast<size_t>(room));
        ASSERT_TRUE(out.ok());
        Bytes in = B(text);
        GB2312ToUTF_8(out.data(), room, in.data(), static_cast<int>(in.size()));
        Bytes got = out.bytes();
        // Only the part up to the terminator is compared; what lies behind it is left open.
        got.resize(expected.size());
        EXPECT_EQ(Hex(got), Hex(B(expected))) << "output size " << room;
    }
}

// Unlike the text conversion, this function uses the three-byte form even below U+0800. For U+00B7
// the top four bits are 0, the middle six are 2 and the low six are 0x37, giving E0 82 B7.
TEST(UnicodeToUtf8, AlwaysThreeBytes) {
    struct {
        unsigned cp;
        const char* expected;
    } cases[] = {
        {0x00B7, "E0 82 B7"}, {0x554A, "E5 95 8A"}, {0xFFFD, "EF BF BD"},
        {0x0041, "E0 81 81"}, {0x0000, "E0 80 80"}, {0x0800, "E0 A0 80"},
    };
    for (const auto& c : cases) {
        unsigned char in[2] = {static_cast<unsigned char>(c.cp >> 8), static_cast<unsigned char>(c.cp & 0xFF)};
        Bytes out(4, kUntouched);
        UnicodeToUTF_8(out.data(), in);
        out.resize(3);
        EXPECT_EQ(Hex(out), c.expected) << std::hex << "U+" << c.cp;
    }
}

}  // namespace
