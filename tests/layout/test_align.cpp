// Horizontal alignment: the free width beside the text (8 pixels a byte)
// becomes the area's new left edge, centred or right.
#include <string>

#include <gtest/gtest.h>

#include "layout_screen.h"
#include "log_capture.h"

namespace {

// Runs Layout::GetverAlign on one line at a time and checks the new left edge together with the
// log lines that trace how it was found. The text width is 8 pixels for each byte of the longest
// piece between breaks, and the area length minus that width is the free width iDif. Style 2 moves
// the edge by iDif, style 1 by iDif / font size * 8 in whole numbers, and other styles leave it.
// The table covers both log paths, and the separate tests pin the search for the longest piece and
// a font size of 0.
const char kTwoHanzi[] = "\xC4\xE3\xBA\xC3";  // 4 GB2312 bytes

struct AlignCase {
    const char* name;
    std::string text;
    VXPR_UINT32 iFont;
    int iLength;
    int iXBegin;
    VXPR_UINT8 iStyle;
    int iExpectX;
    // Free width in pixels before any centring; zero or less means there is no room and the edge
    // stays put.
    int iExpectDif;
    const char* path;     // "one" or "multi"
    const char* errLine;  // the iDif error line, or nullptr
};

// Lets GoogleTest print a failing case by name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const AlignCase& c) { return os << c.name; }

// Four bytes take 32 of 128 pixels, so iDif is 96: right gives 96, centre with font 16 gives 96 /
// 16 * 8 = 48, and with font 24 it gives 32. The last row has no break, yet its 160 pixels exceed
// the 64 of the area, so it takes the multi path with iDif -96.
const AlignCase kCases[] = {
    {"OneLineCentre", kTwoHanzi, 16, 128, 0, 1, 48, 96, "one", nullptr},
    {"OneLineRight", kTwoHanzi, 16, 128, 0, 2, 96, 96, "one", nullptr},
    {"OneLineLeft", kTwoHanzi, 16, 128, 0, 0, 0, 96, "one", nullptr},
    {"OneLineOtherStyleIsLeft", kTwoHanzi, 16, 128, 24, 7, 24, 96, "one", nullptr},
    {"OneLineNoFreeWidth", kTwoHanzi, 16, 32, 5, 2, 5, 0, "one", "iDif:0 is error  "},
    {"OneLineCentreDividesByFontSize", kTwoHanzi, 24, 128, 0, 1, 32, 96, "one", nullptr},
    {"OneLineCountsUpToFirstZeroByte", std::string("AB\0CDEF", 7), 16, 32, 0, 2, 16, 16, "one", nullptr},
    {"MultiLineCentre", "ab\nabcdef", 16, 128, 0, 1, 40, 80, "multi", nullptr},
    {"MultiLineRight", "ab\nabcdef", 16, 128, 0, 2, 80, 80, "multi", nullptr},
    {"MultiLineTrailingBreak", "abcd\n", 16, 128, 0, 2, 96, 96, "multi", nullptr},
    {"LongerThanOneRowStaysLeft", "abcdefghijklmnopqrst", 16, 64, 0, 1, 0, -96, "multi", "iDif:-96 is error"},
};

class GetverAlignTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(GetverAlignTest, MovesOnlyTheLeftEdge) {
    const AlignCase& c = GetParam();
    CLineParam line;
    line.m_strDisContent = c.text;
    line.m_iSecFontSize = c.iFont;
    line.m_iCenterStyle = c.iStyle;
    line.stArea.iLength = c.iLength;
    line.stArea.iXBegin = c.iXBegin;
    // Row and height get values other than 0, so that a change to either would show below.
    line.stArea.iYBegin = 8;
    line.stArea.iHeight = 16;

    host::LogCapture log;
    EXPECT_TRUE(Layout::GetverAlign(kReport, line));
    EXPECT_EQ(c.iExpectX, line.stArea.iXBegin);
    EXPECT_EQ(c.iLength, line.stArea.iLength);
    EXPECT_EQ(8, line.stArea.iYBegin);
    EXPECT_EQ(16, line.stArea.iHeight);
    EXPECT_EQ(c.text, line.m_strDisContent);

    const bool bOne = std::string(c.path) == "one";
    EXPECT_EQ(bOne ? 1u : 0u, log.Count("Device[127.0.6.250] enter one line "));
    EXPECT_EQ(bOne ? 0u : 1u, log.Count("Device[127.0.6.250] enter Mutil line "));
    if (c.errLine != nullptr) {
        std::vector<host::LogLine> err = log.Matching(c.errLine);
        // Exactly one match is required before err[0] is read.
        ASSERT_EQ(1u, err.size());
        // The two messages differ only in the trailing blanks.
        EXPECT_EQ(std::string(c.errLine), err[0].text.substr(err[0].text.find("] - ") + 4));
    } else {
        EXPECT_EQ(0u, log.Count("is error"));
    }
    EXPECT_EQ(1u, log.Count("Device GetverAlign end  [iXBegin:" + std::to_string(c.iExpectX) +
                            ",iDif:" + std::to_string(c.iExpectDif) + "]"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Layout, GetverAlignTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AlignCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(GetverAlignLog, MultiLinePiecesAndCentrePoint) {
    CLineParam line;
    line.m_strDisContent = "a\nbbb\nccc\nd";
    line.m_iSecFontSize = 16;
    line.m_iCenterStyle = 1;
    line.stArea.iLength = 128;
    host::LogCapture log;
    ASSERT_TRUE(Layout::GetverAlign(kReport, line));
    // The longest piece so far, the next piece's start and the next break from there.
    EXPECT_EQ(1u, log.Count("strLineTemp is a,iPos:2,iPosNext:5 "));
    EXPECT_EQ(1u, log.Count("strLineTemp is bbb,iPos:6,iPosNext:9 "));
    // An equally long later piece does not replace the first.
    EXPECT_EQ(0u, log.Count("strLineTemp is ccc"));
    EXPECT_EQ(1u, log.Count("strLineTemp is bbb,iPos:10,iPosNext:-1 "));
    // The last piece has no break behind it, so its end at 11 counts as one and the next start
    // becomes 12, one past the text.
    EXPECT_EQ(1u, log.Count("strLineTemp is bbb,iPos:12,iPosNext:-1 "));
    // Area length, final iPos and the byte count of the longest piece.
    EXPECT_EQ(1u, log.Count("get poin  is 128,12,3"));
    // 104 / 16 is cut to 6 before the multiplication, so the edge lands on a multiple of 8 rather
    // than at 52.
    EXPECT_EQ(48, line.stArea.iXBegin);  // (128 - 24) / 16 * 8
    EXPECT_EQ(1u, log.Count("GetverAlign begin [iXBegin:0,iXEnd:0,iLength:128,m_iCenterStyle:1] "
                            "m_strDisContent is[a\nbbb\nccc\nd]"));
}

// m_iSecFontSize is left unset and logged as 0. Centring divides by it, so the call skips the work
// for style 2 as well, and still returns true.
TEST(GetverAlignLimits, FontSizeZeroLeavesTheAreaAlone) {
    CLineParam line;
    line.m_strDisContent = "AB";
    line.m_iCenterStyle = 2;
    line.stArea.iLength = 128;
    line.stArea.iXBegin = 16;
    host::LogCapture log;
    EXPECT_TRUE(Layout::GetverAlign(kReport, line));
    EXPECT_EQ(16, line.stArea.iXBegin);
    EXPECT_EQ(1u, log.Count("[WARN] Device[127.0.6.250] GetverAlign skipped, m_iSecFontSize is 0"));
}

}  // namespace
