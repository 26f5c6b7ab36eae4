// What the frame builder tells an observer at the limits of a frame: the
// program record's one-byte section count is told cut only when the lines are
// more than it can count.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tarvel/DocumentObserver.h"
#include "Tarvel/FrameBuilder.h"
#include "Tarvel/Generation.h"

namespace {

struct CountSeen : DocumentReport::Observer {
    int iTold = 0;
    size_t uiLines = 0;
    unsigned uiCounted = 0;
    void SectionCount(const DocumentReport::SectionCountField& field) override {
        ++iTold;
        uiLines = field.lines;
        uiCounted = field.told;
    }
};

struct CountCase {
    const char* name;
    const Generation* gen;
    size_t uiLines;
    bool bTold;
    unsigned uiCounted;  // what the record says, when told
};

std::ostream& operator<<(std::ostream& os, const CountCase& c) { return os << c.name; }

const CountCase kCountCases[] = {
    {"V5_255LinesFitTheCount", &kGenerationV5, 255, false, 0},
    {"V5_256LinesWrapToZero", &kGenerationV5, 256, true, 0},
    {"V6_255LinesFitTheCount", &kGenerationV6, 255, false, 0},
    {"V6_257LinesWrapToOne", &kGenerationV6, 257, true, 1},
};

class BuilderSectionCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(BuilderSectionCountTest, ToldOnlyPastWhatOneByteCounts) {
    const CountCase& c = GetParam();
    CLineParam line;
    line.m_strSec = line.m_strDisContent = "A";
    line.m_iSecFontSize = 16;
    line.stArea.iXBegin = 0;
    line.stArea.iYBegin = 0;
    line.stArea.iLength = 64;
    line.stArea.iHeight = 16;
    const std::vector<CLineParam> lines(c.uiLines, line);
    CountSeen seen;
    FrameBuilder::Watch watch;
    watch.pObserver = &seen;
    ASSERT_TRUE(FrameBuilder::CanBuild(*c.gen, {128, 64, "127.0.6.252"}, lines, watch));
    EXPECT_EQ(seen.iTold, c.bTold ? 1 : 0);
    if (c.bTold) {
        EXPECT_EQ(seen.uiLines, c.uiLines);
        EXPECT_EQ(seen.uiCounted, c.uiCounted);
    }
}

INSTANTIATE_TEST_SUITE_P(Senders, BuilderSectionCountTest, ::testing::ValuesIn(kCountCases),
                         [](const ::testing::TestParamInfo<CountCase>& i) { return std::string(i.param.name); });

}  // namespace
