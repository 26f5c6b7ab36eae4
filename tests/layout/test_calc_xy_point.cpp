// Area corners on a 128 x 64 screen: start column snapped to 8, clipping,
// half-font width steps and the refusals.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout_screen.h"
#include "log_capture.h"

namespace {

// Values the corners hold before the call; a refusal must leave unwritten ones alone.
const int kXxBefore = -77;
// Differs from kXxBefore, so a mix-up of the two end corners would show.
const int kYyBefore = -99;

// One call: the area and font that go in, then the result and the four corners expected
// afterwards. The corners are checked for refusals too, since a refusal keeps what was written
// before it.
struct CalcCase {
    const char* name;
    int iFont;
    int iXBegin, iYBegin, iLength, iHeight;
    bool bOk;
    int x, y, xx, yy;
    const char* warn;  // fragment of the refusal line, or nullptr
};

// Gives GoogleTest a readable name for a failing case.
std::ostream& operator<<(std::ostream& os, const CalcCase& c) { return os << c.name; }

// The start is cut to a multiple of 8 toward zero, and the width to whole steps of iFont / 2. With
// start 10, length 50 and font 16, x is 8, the width 48 and xx 8 + 48 - 1 = 55. A length of 63
// still counts as 64, giving 16 + 64 - 1 = 79. With font 16 a length of 14 passes and 13 is
// refused. The refusals show the order of work: x and y, font and width checks, xx, height check,
// yy, and last the comparison of the corners with each other and the screen.
const CalcCase kCases[] = {
    {"ClippedToLastColumn", 16, 0, 0, 128, 32, true, 0, 0, 127, 31, nullptr},
    {"WidthInHalfFontSteps", 16, 10, 8, 50, 16, true, 8, 8, 55, 23, nullptr},
    {"WidthPlusOneMultipleOf8", 16, 16, 0, 63, 16, true, 16, 0, 79, 15, nullptr},
    {"HeightClippedToLastRow", 16, 0, 40, 32, 32, true, 0, 40, 31, 63, nullptr},
    {"OddXSnapsDown", 16, 100, 0, 16, 16, true, 96, 0, 111, 15, nullptr},
    {"TwelveSnapsToEight", 16, 12, 0, 16, 16, true, 8, 0, 23, 15, nullptr},
    {"NegativeXTruncatesTowardZero", 16, -3, 0, 16, 16, true, 0, 0, 15, 15, nullptr},
    {"Font15StepsOf7", 15, 0, 0, 50, 16, true, 0, 0, 48, 15, nullptr},
    {"WidthTooSmall", 16, 0, 0, 13, 16, false, 0, 0, kXxBefore, kYyBefore,
     "[WARN] Device[127.0.6.250] param is err. stArea.iLength[13] < iFontSize[16]"},
    {"HeightTooSmall", 16, 0, 0, 14, 13, false, 0, 0, 7, kYyBefore,
     "[WARN] Device[127.0.6.250] param is err. stArea.iHeight[13] < iFontSize[16]"},
    {"FontZero", 0, 8, 8, 64, 16, false, 8, 8, kXxBefore, kYyBefore,
     "[WARN] Device[127.0.6.250] param is err. iFontSize[0] < 2"},
    {"FontOne", 1, 8, 8, 64, 16, false, 8, 8, kXxBefore, kYyBefore,
     "[WARN] Device[127.0.6.250] param is err. iFontSize[1] < 2"},
    {"StartBeyondRightEdge", 16, 128, 0, 16, 16, false, 128, 0, 127, 15,
     "[WARN] Device[127.0.6.250] param is err. end[127,15] before begin[128,0]"},
    {"StartBelowLastRow", 16, 0, 64, 16, 16, false, 0, 64, 15, 63,
     "[WARN] Device[127.0.6.250] param is err. end[15,63] before begin[0,64]"},
    {"StartLeftOfTheScreen", 16, -8, 0, 64, 16, false, -8, 0, 55, 15,
     "[WARN] Device[127.0.6.250] param is err. begin[-8,0] off the screen"},
    {"StartAboveTheScreen", 16, 0, -1, 64, 16, false, 0, -1, 63, 14,
     "[WARN] Device[127.0.6.250] param is err. begin[0,-1] off the screen"},
    {"ZeroHeightWithFont2", 2, 0, 8, 16, 0, false, 0, 8, 15, 7,
     "[WARN] Device[127.0.6.250] param is err. end[15,7] before begin[0,8]"},
};

class CalcXYPointTest : public ::testing::TestWithParam<CalcCase> {};

TEST_P(CalcXYPointTest, ComputesCornersOrRefuses) {
    const CalcCase& c = GetParam();
    LED_PARAM_S stArea;
    stArea.iXBegin = c.iXBegin;
    stArea.iYBegin = c.iYBegin;
    stArea.iLength = c.iLength;
    stArea.iHeight = c.iHeight;
    // x and y are written even when the font is refused, so only xx and yy need the marker values.
    int x = -1, y = -1, xx = kXxBefore, yy = kYyBefore;

    host::LogCapture log;
    EXPECT_EQ(c.bOk, Layout::CalcXYPoint(kScreen, kReport, x, y, xx, yy, c.iFont, stArea));
    EXPECT_EQ(c.x, x);
    EXPECT_EQ(c.y, y);
    EXPECT_EQ(c.xx, xx);
    EXPECT_EQ(c.yy, yy);

    if (c.warn != nullptr) {
        EXPECT_EQ(1u, log.Count(c.warn));
    }
    // A refusal stops at its first reason, so there is one warning in all, and an accepted area
    // logs none.
    EXPECT_EQ(c.warn == nullptr ? 0u : 1u, log.Count("[WARN]"));
    // This closing line is written for refusals too and shows the corners as they then stand,
    // marker values included.
    const std::string after = "Device[127.0.6.250] ******** After Calc[x:" + std::to_string(c.x) +
                              ",y:" + std::to_string(c.y) + "][xx:" + std::to_string(c.xx) +
                              ",yy:" + std::to_string(c.yy) + "]";
    EXPECT_EQ(1u, log.Count(after));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Layout, CalcXYPointTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CalcCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(CalcXYPointLog, FirstLineShowsEntryCornersAndArea) {
    LED_PARAM_S stArea;
    stArea.iXBegin = 10;
    stArea.iYBegin = 8;
    stArea.iLength = 50;
    stArea.iHeight = 16;
    // Four different values, so the entry line shows which corner is printed where.
    int x = 1, y = 2, xx = 3, yy = 4, iFont = 16;
    host::LogCapture log;
    ASSERT_TRUE(Layout::CalcXYPoint(kScreen, kReport, x, y, xx, yy, iFont, stArea));
    std::vector<host::LogLine> lines = log.Lines();
    // An accepted call writes two lines, one on entry and one after the calculation; lines[0]
    // below relies on that.
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(VXLOG_LEVEL_INFO, lines[0].level);
    EXPECT_EQ("driver", lines[0].module);
    EXPECT_NE(std::string::npos, lines[0].text.find("[CalcXYPoint:"));
    // The area is logged as given: iXBegin is still 10 here, not the snapped 8.
    EXPECT_NE(std::string::npos, lines[0].text.find("] - Device[127.0.6.250] current before Calc[1,2][3,4] "
                                                    "Area:[iXBegin:10,iYBegin:8][iLength:50,iHeight:16]"));
}

TEST(CalcXYPointLimits, ExtremeAreaValuesDoNotWrap) {
    // Widths near the integer limit still clip to the screen instead of overflowing.
    LED_PARAM_S stArea;
    stArea.iXBegin = 8;
    stArea.iYBegin = 0;
    // The plain sum 8 + 2147483647 - 1 does not fit a 32-bit int, yet the corners must come out as
    // the last column and row.
    stArea.iLength = 2147483647;
    stArea.iHeight = 2147483647;
    int x = 0, y = 0, xx = 0, yy = 0, iFont = 16;
    EXPECT_TRUE(Layout::CalcXYPoint(kScreen, kReport, x, y, xx, yy, iFont, stArea));
    EXPECT_EQ(127, xx);
    EXPECT_EQ(63, yy);
}

}  // namespace
