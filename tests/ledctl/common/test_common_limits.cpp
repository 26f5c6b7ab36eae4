// ledctl's common readers at their edges: hexadecimal text (one or two digits
// after 0x, the last letter F, commas between bytes, a bare 0x), the frame
// stream's V5 padding up to exactly 536 bytes and zeros that follow no frame,
// a format with as many conversions as a match holds, and the order of the
// exit statuses when outcomes differ.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "format_match.h"
#include "frame_stream.h"
#include "hex_text.h"
#include "wire_bytes.h"

namespace {

// Table-driven checks of four helpers: hexadecimal text into bytes, a byte stream into pieces, a
// printf-like format against a text that may break off, and the graver of two exit statuses. The
// first three each have a case struct, a table and one parameterized body that runs once per row.
// The name in a row becomes part of the test's name, so within a table it must be unique and made
// of letters and digits. The statuses need no rows of their own, as one ordered array yields every
// pair.
struct HexCase {
    const char* name;
    const char* text;
    bool bOk;
    std::vector<uint8_t> bytes;
};

// gtest prints a parameter through this operator, so a failure shows the case's name instead of
// the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const HexCase& c) { return os << c.name; }

// clang-format off
const HexCase kHexCases[] = {
    {"OneDigitAfterPrefix",  "0x5",             true,  {0x05}},
    {"TwoDigitsAfterPrefix", "0x55 0xAA",       true,  {0x55, 0xAA}},
    {"ThreeDigitsAfterPrefix", "0x555",         false, {}},
    {"BarePrefix",           "0x",              false, {}},
    {"BarePrefixAmongBytes", "0x01 0x 0x02",    false, {}},
    {"UpperLastLetter",      "FF 0xF",          true,  {0xFF, 0x0F}},
    {"LowerLastLetter",      "ff0xf",           false, {}},
    {"LowerPairs",           "ff 0f",           true,  {0xFF, 0x0F}},
    {"CommasBetween",        "0x55,0xAA,00",    true,  {0x55, 0xAA, 0x00}},
    {"CommaAndBlanks",       "55, AA,\r\n0D",   true,  {0x55, 0xAA, 0x0D}},
    {"OddDigits",            "55A",             false, {}},
    {"NotADigit",            "5G",              false, {}},
};
// clang-format on

class HexTextLimits : public ::testing::TestWithParam<HexCase> {};

// A prefix lets a single digit stand for a byte, so "0x5" gives 05, while "55A" without one leaves
// a digit over and is refused. A prefix must also not follow digits directly: "FF 0xF" gives FF
// and 0F, but "ff0xf" is refused.
TEST_P(HexTextLimits, ReadsExactlyTheBytesWritten) {
    const HexCase& c = GetParam();
    std::vector<uint8_t> out;
    std::string error;
    // The outcome decides which checks follow: the bytes are compared only after a success, so
    // nothing is said about what out holds after a refusal.
    ASSERT_EQ(ledctl::ReadHexText(c.text, out, error), c.bOk) << error;
    if (c.bOk) {
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_EQ(out, c.bytes);
    } else {
        EXPECT_NE(error.find("is not hexadecimal"), std::string::npos) << error;
    }
    // IsHexText must agree with the reader but also wants at least one byte, which matters for a
    // row whose text is readable and yields none.
    EXPECT_EQ(ledctl::IsHexText(c.text), c.bOk && !c.bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(Ledctl, HexTextLimits, ::testing::ValuesIn(kHexCases),
                         [](const ::testing::TestParamInfo<HexCase>& i) { return std::string(i.param.name); });

using Kind = ledctl::StreamPiece::Kind;

struct Piece {
    Kind kind;
    // The offset counts from the start of the whole stream. In each row the pieces adjoin and
    // cover all the bytes, so one starts where the last ended.
    size_t offset, length;
};

struct StreamCase {
    const char* name;
    Bytes bytes;
    std::vector<Piece> pieces;
};

std::ostream& operator<<(std::ostream& os, const StreamCase& c) { return os << c.name; }

// The worked V5 frame is 77 bytes, its transfer 536; the worked V6 frame 107.
const StreamCase kStreamCases[] = {
    {"V5TransferExactly", WorkedV5Transfer(), {{Kind::Frame, 0, 536}}},
    {"V5TransferAndOneZero", Cat({WorkedV5Transfer(), Zeros(1)}), {{Kind::Frame, 0, 536}, {Kind::AfterZeros, 536, 1}}},
    {"V5FrameAndFewerZeros", Cat({WorkedV5Frame(), Zeros(10)}), {{Kind::Frame, 0, 87}}},
    {"TwoV5Transfers", Cat({WorkedV5Transfer(), WorkedV5Transfer()}), {{Kind::Frame, 0, 536}, {Kind::Frame, 536, 536}}},
    {"V6FrameAndZeros", Cat({WorkedV6Frame(), Zeros(3)}), {{Kind::Frame, 0, 107}, {Kind::AfterZeros, 107, 3}}},
    {"ZerosBeforeAFrame", Cat({Zeros(3), WorkedV6Frame()}), {{Kind::Frame, 0, 3}, {Kind::Frame, 3, 107}}},
    {"OnlyZeros", Zeros(4), {{Kind::Frame, 0, 4}}},
};

class FrameStreamLimits : public ::testing::TestWithParam<StreamCase> {};

// Zeros after a V5 frame belong to it until the piece reaches 536 bytes: 77 and 10 zeros make one
// piece of 87, but one zero beyond 536 is a piece of its own. A V6 frame takes none, so 3 zeros
// after its 107 bytes are AfterZeros. Zeros with no frame before them come out as kind Frame, so
// that kind alone does not prove a real frame.
TEST_P(FrameStreamLimits, CutsWhereAScreenWould) {
    const StreamCase& c = GetParam();
    const std::vector<ledctl::StreamPiece> got = ledctl::SplitFrames(c.bytes.data(), c.bytes.size());
    // Must stop the test on a mismatch, because the loop indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.pieces.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, c.pieces[i].kind) << "piece " << i;
        EXPECT_EQ(got[i].offset, c.pieces[i].offset) << "piece " << i;
        EXPECT_EQ(got[i].length, c.pieces[i].length) << "piece " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Ledctl, FrameStreamLimits, ::testing::ValuesIn(kStreamCases),
                         [](const ::testing::TestParamInfo<StreamCase>& i) { return std::string(i.param.name); });

struct FormatCase {
    const char* name;
    const char* format;
    const char* text;
    // The first conversion at which the text may break off, counted from 0; the literal after a
    // conversion counts as part of it. With 1, "[5] and [ab" breaks off inside conversion 1 and
    // still matches, giving "5" and "ab".
    int cutFrom;
    std::vector<std::string> fields;  // empty: no match
    bool cut;
};

std::ostream& operator<<(std::ostream& os, const FormatCase& c) { return os << c.name; }

const int kNever = ledctl::kNeverCut;

// clang-format off
const FormatCase kFormatCases[] = {
    {"AsManyConversionsAsFields",  "[%d][%d][%d][%d][%d][%d]",     "[1][2][3][4][5][6]",    kNever, {"1", "2", "3", "4", "5", "6"}, false},
    {"AsManyWithoutLiteralAround", "%d,%d,%d,%d,%d,%d",            "1,2,3,4,5,6",           kNever, {"1", "2", "3", "4", "5", "6"}, false},
    {"OneConversionTooMany",       "[%d][%d][%d][%d][%d][%d][%d]", "[1][2][3][4][5][6][7]", kNever, {}, false},
    {"HexLastLetters",             "code=0x%08x]",                 "code=0x0AbCdEfF]",      kNever, {"0AbCdEfF"}, false},
    {"HexUpperF",                  "[%x]",                         "[F]",                   kNever, {"F"}, false},
    // A cut in the literal between conversions 0 and 1: allowed from 0 on, not from 1 on.
    {"CutBeforeCutFromRefused",    "[%d] and [%s]",                "[5] an",                1,      {}, false},
    {"CutAtCutFromLiteralTaken",   "[%d] and [%s]",                "[5] an",                0,      {"5"}, true},
    {"CutInsideCutFromTaken",      "[%d] and [%s] end",            "[5] and [ab",           1,      {"5", "ab"}, true},
    {"CutAfterCutFromTaken",       "[%d] and [%d] end",            "[5] and [6] e",         1,      {"5", "6"}, true},
};
// clang-format on

class FormatMatchLimits : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatMatchLimits, HoldsAsManyFieldsAsAMatchHasAndCutsOnlyWhereAllowed) {
    const FormatCase& c = GetParam();
    ledctl::FormatMatch m;
    // A match is expected exactly when the row lists fields, so a format without conversions that
    // matches cannot be written as a row.
    ASSERT_EQ(ledctl::MatchFormat(c.format, c.text, c.cutFrom, m), !c.fields.empty());
    // Checked after a refusal too: seven conversions must leave a count of 0, not the six that
    // would fit.
    ASSERT_EQ(m.count, c.fields.size());
    for (size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(m.fields[i], c.fields[i]) << "field " << i;
    EXPECT_EQ(m.cut, c.cut);
}

INSTANTIATE_TEST_SUITE_P(Ledctl, FormatMatchLimits, ::testing::ValuesIn(kFormatCases),
                         [](const ::testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.name); });

// From the least serious to the most: 0, then 5, 6, 4, 2, 8, 3 and 7.
const int kBySeriousness[] = {
    ledctl::kExitOk,    ledctl::kExitRefused, ledctl::kExitUnreachable, ledctl::kExitFile,
    ledctl::kExitUsage, ledctl::kExitFont,    ledctl::kExitPlugin,      ledctl::kExitOutput,
};

// The numbers themselves carry no rank: of 8 and 3 the result must be 3, so taking the larger
// number would fail.
TEST(ExitStatusLimits, TheMoreSeriousWinsWhicheverComesFirst) {
    const size_t n = sizeof kBySeriousness / sizeof kBySeriousness[0];
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(ledctl::MoreSerious(kBySeriousness[i], kBySeriousness[i]), kBySeriousness[i]);
        // Starting at i + 1 makes the status at j the graver one each time, so it is the expected
        // result in both orders. The array's order is thus the whole specification, and a new
        // status has to be inserted at its rank.
        for (size_t j = i + 1; j < n; ++j) {
            EXPECT_EQ(ledctl::MoreSerious(kBySeriousness[i], kBySeriousness[j]), kBySeriousness[j])
                << kBySeriousness[i] << " then " << kBySeriousness[j];
            EXPECT_EQ(ledctl::MoreSerious(kBySeriousness[j], kBySeriousness[i]), kBySeriousness[j])
                << kBySeriousness[j] << " then " << kBySeriousness[i];
        }
    }
}

}  // namespace
