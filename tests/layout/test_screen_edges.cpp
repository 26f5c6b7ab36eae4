// Areas at the screen's edges, a pixel either side of each: an area that
// ends at the right or bottom edge (x + width == screen width, y + height ==
// screen height) is laid out to the last column or row, one a pixel short
// ends where its own width puts it, one a pixel past is clipped to the edge;
// an area that starts on the last column or row is one pixel wide or high,
// one that starts past it is refused. Each row is checked on the layout
// itself and on a whole document of either generation, read and built into
// the frame a screen decodes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Tarvel/DocumentCode.h"
#include "Tarvel/DocumentParser.h"
#include "Tarvel/FrameBuilder.h"
#include "Tarvel/Generation.h"
#include "frame_decoder.h"
#include "layout_screen.h"
#include "log_capture.h"

namespace {

const char kIp[] = "127.0.6.252";

struct EdgeCase {
    const char* name;
    int iScreenWidth, iScreenHeight;
    int iFont;
    int iX, iY, iLength, iHeight;  // the area as the document gives it
    bool bOk;
    int xx, yy;  // the last column and row laid out
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const EdgeCase kEdges[] = {
    // The right edge, where the width plus one is a multiple of 8 (the area
    // keeps its whole width): a pixel short, exactly at, a pixel past.
    {"WholeWidthEndsOneShortOfTheRightEdge", 96, 32, 16, 0, 0, 95, 16, true, 95, 15},
    {"WholeWidthEndsAtTheRightEdge",         95, 32, 16, 0, 0, 95, 16, true, 94, 15},
    {"WholeWidthEndsOnePastTheRightEdge",    94, 32, 16, 0, 0, 95, 16, true, 93, 15},
    // The same where the width is counted in half-font steps.
    {"StepsEndOneShortOfTheRightEdge",       127, 32, 16, 0, 0, 126, 16, true, 119, 15},
    {"StepsEndAtTheRightEdge",               126, 32, 16, 0, 0, 126, 16, true, 125, 15},
    {"StepsEndOnePastTheRightEdge",          125, 32, 16, 0, 0, 126, 16, true, 124, 15},
    // Away from the left edge the start counts too.
    {"FromColumn64EndsOneShortOfTheRightEdge", 131, 32, 16, 64, 0, 66, 16, true, 127, 15},
    {"FromColumn64EndsAtTheRightEdge",         130, 32, 16, 64, 0, 66, 16, true, 129, 15},
    {"FromColumn64EndsOnePastTheRightEdge",    129, 32, 16, 64, 0, 66, 16, true, 128, 15},
    // The bottom edge.
    {"EndsOneRowShortOfTheBottomEdge",       64, 40, 16, 0, 8, 64, 31, true, 63, 38},
    {"EndsAtTheBottomEdge",                  64, 40, 16, 0, 8, 64, 32, true, 63, 39},
    {"EndsOneRowPastTheBottomEdge",          64, 40, 16, 0, 8, 64, 33, true, 63, 39},
    // Starting on the last column (x snaps down to a multiple of 8) or row.
    {"StartsOnTheLastColumn",                121, 32, 16, 120, 0, 16, 16, true, 120, 15},
    {"StartsOneColumnPastTheLastColumn",     120, 32, 16, 120, 0, 16, 16, false, 119, 15},
    {"StartsOnTheLastRow",                   64, 40, 16, 0, 39, 64, 16, true, 63, 39},
    {"StartsOneRowPastTheLastRow",           64, 40, 16, 0, 40, 64, 16, false, 63, 39},
    // The least area a font fits in: two pixels less than the font size.
    {"NarrowestAreaForTheFont",              64, 32, 16, 0, 0, 14, 16, true, 7, 15},
    {"LowestAreaForTheFont",                 64, 32, 16, 0, 0, 16, 14, true, 15, 13},
    {"OnePixelLowerThanTheFont",             64, 32, 16, 0, 0, 16, 13, false, 15, -99},
};
// clang-format on

class ScreenEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(ScreenEdges, CornersOfTheLayout) {
    const EdgeCase& c = GetParam();
    const Layout::ScreenSize screen = {c.iScreenWidth, c.iScreenHeight};
    const Layout::Report report = {kIp, false};
    LED_PARAM_S stArea;
    stArea.iXBegin = c.iX;
    stArea.iYBegin = c.iY;
    stArea.iLength = c.iLength;
    stArea.iHeight = c.iHeight;
    int x = -1, y = -1, xx = -77, yy = -99;
    host::LogCapture log;
    EXPECT_EQ(Layout::CalcXYPoint(screen, report, x, y, xx, yy, c.iFont, stArea), c.bOk);
    EXPECT_EQ(x, c.iX / 8 * 8);
    EXPECT_EQ(y, c.iY);
    EXPECT_EQ(xx, c.xx);
    EXPECT_EQ(yy, c.yy);
    EXPECT_EQ(log.Count("[WARN]"), c.bOk ? 0u : 1u);
}

// A document of one line "AB" with the row's screen and area.
std::string EdgeDocument(const EdgeCase& c, const char* treaty) {
    return "{\"params\":{\"width\":" + std::to_string(c.iScreenWidth) +
           ",\"height\":" + std::to_string(c.iScreenHeight) + ",\"treatyTypeId\":\"" + treaty +
           "\",\"contents\":[{\"triggerShow\":{\"tagTexts\":[{\"column\":1,\"tagText\":\"AB\"}],"
           "\"fontConfig\":{\"size\":" +
           std::to_string(c.iFont) + "},\"textArea\":{\"x\":" + std::to_string(c.iX) +
           ",\"y\":" + std::to_string(c.iY) + ",\"regionWidth\":" + std::to_string(c.iLength) +
           ",\"regionHeight\":" + std::to_string(c.iHeight) + "}}}]}}";
}

TEST_P(ScreenEdges, AreTheCornersOfTheFrame) {
    const EdgeCase& c = GetParam();
    for (const char* treaty : {"trt8", "T1"}) {
        SCOPED_TRACE(treaty);
        const std::string text = EdgeDocument(c, treaty);
        host::LogCapture log;
        DocRecord doc;
        const VXPR_INT32 code = ReadDocument(text.data(), text.size(), kIp, nullptr, doc);
        if (!c.bOk) {
            // The document is refused: its line could never be laid out.
            EXPECT_EQ(code, DocumentCode::kValue);
            continue;
        }
        ASSERT_EQ(code, 0);
        ASSERT_EQ(doc.lines.size(), 1u);
        FrameBuilder::Frame frame;
        ASSERT_TRUE(FrameBuilder::Build(*doc.pGeneration, {doc.iWidth, doc.iHeight, kIp}, doc.lines, frame));
        const screen::DecodeResult decoded = screen::DecodeFrame(frame.aui8Bytes, frame.uiLength);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        ASSERT_EQ(decoded.frame.program.sections.size(), 1u);
        const screen::SectionInfo& s = decoded.frame.program.sections[0];
        EXPECT_EQ(s.xBegin, c.iX / 8 * 8);
        EXPECT_EQ(s.yBegin, c.iY);
        EXPECT_EQ(s.xEnd, c.xx);
        EXPECT_EQ(s.yEnd, c.yy);
        EXPECT_LT(s.xEnd, c.iScreenWidth);
        EXPECT_LT(s.yEnd, c.iScreenHeight);
        if (decoded.frame.hasParameters) {
            EXPECT_EQ(decoded.frame.parameters.width, c.iScreenWidth);
            EXPECT_EQ(decoded.frame.parameters.height, c.iScreenHeight);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, ScreenEdges, ::testing::ValuesIn(kEdges),
                         [](const ::testing::TestParamInfo<EdgeCase>& i) { return std::string(i.param.name); });

}  // namespace
