// Area corners of areas that end exactly on the screen's last column: the
// area is clipped to the screen, not measured in half-font steps or taken
// one column past the edge.
#include <gtest/gtest.h>

#include "Tarvel/Layout.h"

namespace {

struct EdgeCase {
    const char* name;
    int iScreenWidth;
    int iFont;
    int iXBegin, iLength;
    int xx;  // the expected last column
};

std::ostream& operator<<(std::ostream& os, const EdgeCase& c) { return os << c.name; }

const EdgeCase kEdgeCases[] = {
    // 60 columns is no whole number of half-font steps (8): not cut to 55.
    {"EndsOnEdgeBetweenHalfFontSteps", 60, 16, 0, 60, 59},
    // 71 + 1 is a multiple of 8: the area must not end on column 71.
    {"EndsOnEdgeWithWholeColumnSteps", 71, 16, 0, 71, 70},
    {"StartsInsideEndsOnEdge", 64, 16, 8, 56, 63},
};

class LayoutRightEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(LayoutRightEdgeTest, LastColumnIsTheScreens) {
    const EdgeCase& c = GetParam();
    const Layout::ScreenSize screen = {c.iScreenWidth, 32};
    const Layout::Report report = {"127.0.6.251", false};
    LED_PARAM_S area{};
    area.iXBegin = c.iXBegin;
    area.iYBegin = 0;
    area.iLength = c.iLength;
    area.iHeight = 16;
    int x = -1, y = -1, xx = -1, yy = -1;
    ASSERT_TRUE(Layout::CalcXYPoint(screen, report, x, y, xx, yy, c.iFont, area, nullptr));
    EXPECT_EQ(x, c.iXBegin);
    EXPECT_EQ(xx, c.xx);
    EXPECT_EQ(yy, 15);
}

INSTANTIATE_TEST_SUITE_P(Layout, LayoutRightEdgeTest, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& i) { return std::string(i.param.name); });

}  // namespace
