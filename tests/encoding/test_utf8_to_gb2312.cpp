// UTF-8 text to GB2312 text.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "encoding_helpers.h"
#include "string/utf8coder.h"

using namespace enc_test;

namespace {

// Checks UTF_8ToGB2312 with fixed cases, a round trip over the whole character set, and inputs and
// outputs cut at every length. A character without a GB2312 code and an ill-formed group both
// become two zero bytes, and conversion goes on behind them, so results are compared by length and
// not as C strings. Buffers filled with 0xEE show which bytes were written. The round trip takes
// its reference text from iconv, and the bounds tests put theirs together from Pieces.
const unsigned char kUntouched = 0xEE;

// Converts into a buffer of outLen bytes followed by untouched guard bytes and
// returns everything up to the last byte that changed.
Bytes Convert(const Bytes& in, int outLen) {
    // Only the allocation is clamped to zero; the call still receives a negative outLen unchanged.
    const size_t room = outLen > 0 ? static_cast<size_t>(outLen) : 0;
    Bytes out(room + 16, kUntouched);
    Bytes text = in;
    // Empty input is passed as a null pointer with length 0, so the converter must not read
    // through it.
    UTF_8ToGB2312(out.data(), outLen, text.empty() ? nullptr : text.data(), static_cast<int>(text.size()));
    size_t used = out.size();
    // A result that ended in 0xEE would be trimmed too; none of the expected texts does.
    while (used > 0 && out[used - 1] == kUntouched) {
        --used;
    }
    return Bytes(out.begin(), out.begin() + used);
}

struct Case {
    const char* name;
    std::string in;
    int outLen;            // 0 and below as given; kRoomy for plenty
    std::string expected;  // bytes written, terminator included
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// More than the longest expected result in the table, so that room plays no part in the cases that
// use it.
const int kRoomy = 64;

class Utf8ToGb2312 : public ::testing::TestWithParam<Case> {};

TEST_P(Utf8ToGb2312, Converts) {
    const Case& c = GetParam();
    // Comparing hex text makes zero bytes visible in a failure message.
    EXPECT_EQ(Hex(Convert(B(c.in), c.outLen)), Hex(B(c.expected)));
}

// Zero bytes are joined on with + because a literal converted to std::string would end at the
// first one.
const std::string Z(1, '\0');

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToGb2312,
    ::testing::Values(
        Case{"Hanzi", "\xE4\xB8\xAD\xE6\x96\x87", kRoomy, "\xD6\xD0\xCE\xC4" + Z},
        Case{"Ascii", "ab", kRoomy, "ab" + Z},
        Case{"Empty", "", kRoomy, Z},
        Case{"IdeographicSpace", "\xE3\x80\x80", kRoomy, "\xA1\xA1" + Z},
        Case{"EuroHasNoCode", "\xE2\x82\xAC", kRoomy, Z + Z + Z},
        Case{"NoCodeCutsButGoesOn", "a\xE2\x82\xAC" "b", kRoomy, "a" + Z + Z + "b" + Z},
        Case{"DoubleVerticalLine", "\xE2\x80\x96", kRoomy, "\xA1\xAC" + Z},
        Case{"ParallelTo", "\xE2\x88\xA5", kRoomy, "\xA1\xCE" + Z},
        Case{"ReplacementCharacterFirstEmptyCell", "\xEF\xBF\xBD", kRoomy, "\xA2\xA1" + Z},
        // Two-byte forms: the characters below U+0800 that GB2312 has.
        Case{"Degree", "\xC2\xB0", kRoomy, "\xA1\xE3" + Z},
        Case{"PlusMinus", "\xC2\xB1", kRoomy, "\xA1\xC0" + Z},
        Case{"Times", "\xC3\x97", kRoomy, "\xA1\xC1" + Z},
        Case{"Divide", "\xC3\xB7", kRoomy, "\xA1\xC2" + Z},
        Case{"Section", "\xC2\xA7", kRoomy, "\xA1\xEC" + Z},
        Case{"GreekAlpha", "\xCE\xB1", kRoomy, "\xA6\xC1" + Z},
        Case{"CyrillicYa", "\xD0\xAF", kRoomy, "\xA7\xC1" + Z},
        Case{"TwoByteWithoutCode", "\xC2\x80", kRoomy, Z + Z + Z},
        Case{"FourByteHasNoCode", "\xF0\x9F\x98\x80" "a", kRoomy, Z + Z + "a" + Z},
        // Ill-formed input: 00 00, consuming only its own bytes.
        Case{"LoneC1Bytes", "\x80\x9F" "a", kRoomy, Z + Z + Z + Z + "a" + Z},
        Case{"LoneC1ByteNearTheEnd", "a\x85", kRoomy, "a" + Z + Z + Z},
        Case{"LoneC1ByteWithoutRoom", "a\x80", 3, "a" + Z},
        Case{"StrayContinuation", "\xA0\xBF" "a", kRoomy, Z + Z + Z + Z + "a" + Z},
        Case{"LeadWithoutContinuation", "\xE4" "a", kRoomy, Z + Z + "a" + Z},
        Case{"ThreeByteMissingLast", "\xE4\xB8" "a", kRoomy, Z + Z + "a" + Z},
        Case{"TwoByteMissingLast", "\xC2" "a", kRoomy, Z + Z + "a" + Z},
        Case{"LeadBeforeLead", "\xE4\xE4\xB8\xAD", kRoomy, Z + Z + "\xD6\xD0" + Z},
        Case{"OverlongTwoByte", "\xC0\x80" "a", kRoomy, Z + Z + "a" + Z},
        Case{"OverlongC1", "\xC1\xBF", kRoomy, Z + Z + Z},
        Case{"OverlongThreeByte", "\xE0\x80\x80" "a", kRoomy, Z + Z + "a" + Z},
        Case{"OverlongDegree", "\xE0\x82\xB0", kRoomy, Z + Z + Z},
        Case{"OverlongHanzi", "\xF0\x84\xB8\xAD", kRoomy, Z + Z + Z},
        Case{"OverlongFourByte", "\xF0\x80\x80\x80", kRoomy, Z + Z + Z},
        Case{"Surrogate", "\xED\xA0\x80" "a", kRoomy, Z + Z + "a" + Z},
        Case{"AboveUnicode", "\xF4\x90\x80\x80", kRoomy, Z + Z + Z},
        Case{"LeadF8", "\xF8" "a", kRoomy, Z + Z + "a" + Z},
        Case{"LeadFF", "\xFF", kRoomy, Z + Z + Z},
        Case{"CutAfterOneByte", "a\xE4", kRoomy, "a" + Z + Z + Z},
        Case{"CutAfterTwoBytes", "a\xE4\xB8", kRoomy, "a" + Z + Z + Z},
        Case{"CutFourByte", "\xF0\x9F\x98", kRoomy, Z + Z + Z},
        // Room: a character is written only with room for it and the terminator.
        Case{"RoomForOneHanzi", "\xE4\xB8\xAD\xE6\x96\x87", 3, "\xD6\xD0" + Z},
        Case{"RoomForNoHanzi", "\xE4\xB8\xAD", 2, Z},
        Case{"RoomForOneAscii", "ab", 2, "a" + Z},
        Case{"RoomForTerminatorOnly", "ab", 1, Z},
        Case{"NoRoom", "ab", 0, ""},
        Case{"NegativeRoom", "ab", -5, ""},
        Case{"FitsExactly", "a\xE4\xB8\xAD", 4, "a\xD6\xD0" + Z}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
// clang-format on

TEST(Utf8ToGb2312Limits, NegativeInputLengthGivesTerminator) {
    Bytes out(4, kUntouched);
    unsigned char text[] = "ab";
    UTF_8ToGB2312(out.data(), 4, text, -1);
    // A negative input length counts as no input: the terminator is written and the other three
    // bytes stay as they were.
    EXPECT_EQ(Hex(out), "00 EE EE EE");
}

// All 7445 characters, row by row with ASCII between rows: UTF-8 (as iconv
// writes it) to GB2312 and back again.
TEST(Utf8ToGb2312RoundTrip, AllCharacters) {
    Bytes gb;
    int characters = 0;
    for (unsigned lead : Gb2312Leads()) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            const Bytes pair = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
            Bytes ignored;
            // Iconv fails for a pair without a character, and such a pair is left out; only the
            // success matters here, not the converted bytes.
            if (Iconv("UTF-8", "GB2312", pair, &ignored)) {
                gb.insert(gb.end(), pair.begin(), pair.end());
                ++characters;
            }
        }
        // A single-byte character after each row makes both converters change between sequence
        // lengths. Lead 0xA1 is 161, and 161 % 26 = 5 gives 'f'.
        gb.push_back(static_cast<unsigned char>('a' + lead % 26));
    }
    // Makes sure the reference covers the full set before the two directions are judged by it.
    ASSERT_EQ(characters, 7445);
    Bytes utf8;
    ASSERT_TRUE(Iconv("UTF-8", "GB2312", gb, &utf8));

    // GB2312 is never longer than UTF-8 for this text: a pair comes from two or three bytes and
    // ASCII stays one. The extra byte is for the terminator.
    Bytes toGb(utf8.size() + 1, kUntouched);
    UTF_8ToGB2312(toGb.data(), static_cast<int>(toGb.size()), utf8.data(), static_cast<int>(utf8.size()));
    Bytes expectedGb = gb;
    expectedGb.push_back(0);
    // Drops the unused tail. The terminator is part of the comparison, so the output must end at
    // exactly the right place.
    toGb.resize(expectedGb.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing both long buffers.
    EXPECT_TRUE(toGb == expectedGb) << "UTF-8 to GB2312 differs from iconv";

    // A pair grows to at most three bytes and ASCII stays at one, so twice the input plus a
    // terminator is enough.
    Bytes toUtf8(gb.size() * 2 + 1, kUntouched);
    GB2312ToUTF_8(toUtf8.data(), static_cast<int>(toUtf8.size()), gb.data(), static_cast<int>(gb.size()));
    Bytes expectedUtf8 = utf8;
    expectedUtf8.push_back(0);
    toUtf8.resize(expectedUtf8.size());
    EXPECT_TRUE(toUtf8 == expectedUtf8) << "GB2312 to UTF-8 differs from iconv";
}

// A text of pieces whose results are known, for cutting at every length.
struct Piece {
    // One group of input bytes and what it gives on its own. Each piece must convert independently
    // of its neighbours for the joined expectations to hold.
    std::string utf8;
    std::string gb;
};

const std::vector<Piece>& Pieces() {
    // The inputs are one to four bytes long, so the cuts fall at every position inside a sequence
    // of each length.
    static const std::vector<Piece> pieces = {
        {"a", "a"},
        {"\xE4\xB8\xAD", "\xD6\xD0"},
        {"\xC2\xB0", "\xA1\xE3"},
        {"\xF0\x9F\x98\x80", std::string(2, '\0')},
        {"\x85", std::string(2, '\0')},  // a lone byte, as ill-formed as any
        {"\xE2\x80\x96", "\xA1\xAC"},
        {"\xD0\xAF", "\xA7\xC1"},
        {"Z", "Z"},
        {"\xE6\x96\x87", "\xCE\xC4"},
    };
    return pieces;
}

// The input cut at every length lies at the very end of readable memory.
TEST(Utf8ToGb2312Bounds, InputCutAtEveryLength) {
    std::string text;
    for (const Piece& p : Pieces()) text += p.utf8;
    for (size_t len = 0; len <= text.size(); ++len) {
        std::string expected;
        size_t at = 0;
        for (const Piece& p : Pieces()) {
            // A group cut short gives one pair of zeros however many of its bytes are left. With
            // len 3, "a" is whole and E4 B8 remains of the next piece, so "a", 00 00 and the
            // terminator are expected.
            if (at + p.utf8.size() <= len) {
                expected += p.gb;
            } else if (at < len) {
                expected += std::string(2, '\0');  // a group cut short
            }
            at += p.utf8.size();
        }
        expected += '\0';
        GuardedBuffer in(B(text.substr(0, len)));
        ASSERT_TRUE(in.ok());
        // A lone byte can grow to two, so the output is given eight bytes more than the input;
        // room never limits this test.
        Bytes out(text.size() + 8, kUntouched);
        UTF_8ToGB2312(out.data(), static_cast<int>(out.size()), in.data(), static_cast<int>(len));
        out.resize(expected.size());
        EXPECT_EQ(Hex(out), Hex(B(expected))) << "input length " << len;
    }
}

// The output buffer of every size ends at the very end of writable memory.
TEST(Utf8ToGb2312Bounds, OutputOfEverySize) {
    std::string text;
    for (const Piece& p : Pieces()) text += p.utf8;
    // The pieces take 20 bytes as UTF-8 and 16 as GB2312, so the sizes run from none at all past
    // the 17 that hold everything with its terminator.
    for (int room = 0; room <= static_cast<int>(text.size()) + 1; ++room) {
        std::string expected;
        // With no room even the terminator is left out, so nothing may be written.
        if (room > 0) {
            for (const Piece& p : Pieces()) {
                // A piece is taken whole or not at all, and the terminator's byte is kept free.
                // With room 3, "a" needs 2, but adding the next pair needs 1 + 2 + 1 = 4, so
                // output ends after "a".
                if (expected.size() + p.gb.size() + 1 > static_cast<size_t>(room)) break;
                expected += p.gb;
            }
            expected += '\0';
        }
        GuardedBuffer out(static_cast<size_t>(room));
        ASSERT_TRUE(out.ok());
        Bytes in = B(text);
        UTF_8ToGB2312(out.data(), room, in.data(), static_cast<int>(in.size()));
        Bytes got = out.bytes();
        // Bytes behind the terminator are not compared.
        got.resize(expected.size());
        EXPECT_EQ(Hex(got), Hex(B(expected))) << "output size " << room;
    }
}

}  // namespace
