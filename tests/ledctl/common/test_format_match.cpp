// A line read back with the format that wrote it: where each conversion
// starts and ends, and how far a line cut by the logging library still reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format_match.h"

namespace {

using ledctl::kNeverCut;

// One row runs through both table tests below. Where matches is false, fields and cut are not
// compared, so refused rows leave them empty and false.
struct Case {
    const char* name;
    const char* format;
    const char* text;
    // Index, from 0, of the first conversion in which the text may break off; kNeverCut allows no
    // break. With 0, "Data[55AA" reads as a cut line of "Data[%s] orinal [%s]"; with 1, "Device[a"
    // is refused because it ends inside conversion 0.
    int cutFrom;
    bool matches;
    // What the conversions wrote, in order. A cut line yields just those it reached: "Data[55AA"
    // gives one field though its format has two conversions.
    std::vector<std::string> fields;
    bool cut;
};

// clang-format off
const Case kCases[] = {
    {"Literal", "add suc.", "add suc.", kNeverCut, true, {}, false},
    {"LiteralLonger", "add suc.", "add suc.!", kNeverCut, false, {}, false},
    {"EarlierTextTakesLeast", "Device[%s] add suc.", "Device[a] b] add suc.", kNeverCut, true, {"a] b"}, false},
    {"LazyStopsAtTheFirstThatFits", "Device[%s] x[%s]", "Device[a] x[b] x[c]", kNeverCut, true, {"a", "b] x[c"}, false},
    {"LastTextTakesMost", "is [%s].", "is [a]. b].", kNeverCut, true, {"a]. b"}, false},
    {"SpaceFlag", "send led % ssuccess", "send led 127.0.0.1success", kNeverCut, true, {"127.0.0.1"}, false},
    {"Precision", "data is[%.*s]", "data is[{}]", kNeverCut, true, {"{}"}, false},
    {"Decimal", "[%d][%d]", "[0][-12]", kNeverCut, true, {"0", "-12"}, false},
    {"DecimalNeedsADigit", "[%d]", "[]", kNeverCut, false, {}, false},
    {"DecimalNotHex", "[%d]", "[1a]", kNeverCut, false, {}, false},
    {"HexWithWidth", "code=0x%08x] %s", "code=0x04335385] why", kNeverCut, true, {"04335385", "why"}, false},
    {"AddressWithColons", "Connect[%s:%d] fail.", "Connect[::1:10000] fail.", kNeverCut, true, {"::1", "10000"}, false},
    {"EmptyText", "Device[%s] add suc.", "Device[] add suc.", kNeverCut, true, {""}, false},
    {"WrongStart", "Device[%s] add suc.", "Dev[a] add suc.", kNeverCut, false, {}, false},
    {"NotCutWhenNotAllowed", "data is[%.*s]", "data is[{\"a\":", kNeverCut, false, {}, false},
    {"CutInTheLastText", "data is[%.*s]", "data is[{\"a\":", 0, true, {"{\"a\":"}, true},
    {"CutInAnEarlierText", "Data[%s] orinal [%s]", "Data[55AA", 0, true, {"55AA"}, true},
    {"CutInTheLiteralAfter", "code=0x%08x] %s", "code=0x04335385]", 0, true, {"04335385"}, true},
    {"NoCutInTheLiteralBeforeCutFrom", "Device[%s] text[%s]", "Device[a] te", 1, false, {}, false},
    {"NoCutBeforeCutFrom", "Device[%s] text[%s]", "Device[a", 1, false, {}, false},
    {"CutLeavesNoDoubt", "Device[%s] SetRemoteConfig fail! %s", "Device[a] current size", 1, false, {}, false},
    {"UnknownConversion", "%p", "0x1", kNeverCut, false, {}, false},
};
// clang-format on

class FormatMatchTable : public ::testing::TestWithParam<Case> {};

TEST_P(FormatMatchTable, TakesWhatEachConversionWrote) {
    const Case& c = GetParam();
    ledctl::FormatMatch m;
    ASSERT_EQ(ledctl::MatchFormat(c.format, c.text, c.cutFrom, m), c.matches);
    // A refused line must report no fields, even when its first conversions fitted before the
    // mismatch.
    if (!c.matches) {
        EXPECT_EQ(m.count, 0u);
        return;
    }
    // ASSERT rather than EXPECT, because the loop indexes m.fields by the expected count and must
    // not run on a mismatch.
    ASSERT_EQ(m.count, c.fields.size());
    for (size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(m.fields[i], c.fields[i]) << "field " << i;
    EXPECT_EQ(m.cut, c.cut);
}

// A format taken apart once reads each line as the format itself does, line after line.
TEST_P(FormatMatchTable, ThePiecesOfAFormatReadAsTheFormat) {
    const Case& c = GetParam();
    // Built once, outside the loop, so that the second round shows whether the first match left
    // anything behind that changes the result.
    const ledctl::FormatPieces pieces{std::string_view(c.format)};
    for (int round = 0; round < 2; ++round) {
        ledctl::FormatMatch once, each;
        ASSERT_EQ(ledctl::MatchFormat(pieces, c.text, c.cutFrom, once), c.matches);
        // The result is not checked here, since the test above already holds this overload to
        // c.matches.
        ledctl::MatchFormat(c.format, c.text, c.cutFrom, each);
        ASSERT_EQ(once.count, each.count);
        for (size_t i = 0; i < once.count; ++i) EXPECT_EQ(once.fields[i], each.fields[i]) << "field " << i;
        EXPECT_EQ(once.cut, each.cut);
    }
}

// The row's name becomes part of the test name, so GoogleTest needs it unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Formats, FormatMatchTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
