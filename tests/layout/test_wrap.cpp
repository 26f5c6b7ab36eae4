// Line breaks become blank fill so that every piece starts a screen row.
#include <string>

#include <gtest/gtest.h>

#include "layout_screen.h"
#include "log_capture.h"

namespace {

// Feeds texts to Layout::FillSpacesAndWrap and compares the rewritten text, the result and the
// warning. A row holds iAreaWidth / iSize bytes, cut to a whole number, and each piece between
// breaks is padded with blanks to a multiple of that. Refused calls must hand the text back
// unchanged.
struct WrapCase {
    const char* name;
    int iAreaWidth;
    int iSize;
    std::string in;
    bool bOk;
    std::string out;
    const char* logLine;  // a line the call must write, or nullptr
};

// Names the case in GoogleTest's failure output.
std::ostream& operator<<(std::ostream& os, const WrapCase& c) { return os << c.name; }

std::string Blanks(size_t n) { return std::string(n, ' '); }

// 64 / 8 gives rows of 8 bytes, so "AB" gets 6 blanks and 17 bytes get 7. An empty piece still
// takes a full row, which is why a lone break yields 16 blanks. 64 / 7 gives 9, so "AB" gets 7.
// Empty text is tested first, then the lack of a break, and only then the sizes: "AB" passes with
// iSize 0.
const WrapCase kCases[] = {
    {"PiecesFillTheirRows", 64, 8, "AB\nCDEFGHIJ\n", true, "AB" + Blanks(6) + "CDEFGHIJ" + Blanks(8), nullptr},
    {"WholeRowsGetNoFill", 64, 8, "0123456789ABCDEF\nX", true,
     "0123456789ABCDEF"
     "X" +
         Blanks(7),
     nullptr},
    {"PartialLastRowIsFilled", 64, 8, "0123456789ABCDEFG\nX", true, "0123456789ABCDEFG" + Blanks(7) + "X" + Blanks(7),
     nullptr},
    {"LoneBreakIsTwoBlankRows", 64, 8, "\n", true, Blanks(16), nullptr},
    {"RowWidthTruncates", 64, 7, "AB\nC", true, "AB" + Blanks(7) + "C" + Blanks(8), nullptr},
    {"NoBreakIsUntouched", 64, 8, std::string(40, 'x'), true, std::string(40, 'x'),
     "[WARN] Device[127.0.6.250] npos:[-1]iPosNext"},
    {"NoBreakIgnoresTheRowSize", 64, 0, "AB", true, "AB", "[WARN] Device[127.0.6.250] npos:[-1]iPosNext"},
    {"EmptyIsRefused", 64, 8, "", false, "", "[WARN] Device[127.0.6.250] show content is empty."},
    {"ZeroSizeIsRefused", 64, 0, "AB\nC", false, "AB\nC", "[WARN] Device[127.0.6.250] param is err. iSize[0] < 1"},
    {"NegativeSizeIsRefused", 64, -4, "AB\nC", false, "AB\nC",
     "[WARN] Device[127.0.6.250] param is err. iSize[-4] < 1"},
    {"RowNarrowerThanAByte", 7, 8, "AB\nC", false, "AB\nC",
     "[WARN] Device[127.0.6.250] param is err. iAreaWidth[7] holds no byte of iSize[8]"},
    {"ZeroSpan", 0, 8, "AB\nC", false, "AB\nC",
     "[WARN] Device[127.0.6.250] param is err. iAreaWidth[0] holds no byte of iSize[8]"},
    {"NegativeSpan", -16, 8, "AB\nC", false, "AB\nC",
     "[WARN] Device[127.0.6.250] param is err. iAreaWidth[-16] holds no byte of iSize[8]"},
};

class FillSpacesAndWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(FillSpacesAndWrapTest, RewritesOrRefuses) {
    const WrapCase& c = GetParam();
    std::string text = c.in;
    host::LogCapture log;
    EXPECT_EQ(c.bOk, Layout::FillSpacesAndWrap(kReport, 16, c.iAreaWidth, c.iSize, text));
    EXPECT_EQ(c.out, text);
    if (c.logLine != nullptr) {
        // A warning does not imply a refusal: text without a break returns true and still logs
        // one.
        EXPECT_EQ(1u, log.Count(c.logLine));
    } else {
        EXPECT_EQ(0u, log.Count("[WARN]"));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Layout, FillSpacesAndWrapTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
