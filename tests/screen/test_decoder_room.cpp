// The frame decoder at the room a section header needs: a section with no
// text is exactly its 26-byte header, and when it ends the section data it is
// a section of its own, not a header cut short.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame_decoder.h"
#include "wire_bytes.h"

namespace {

struct RoomCase {
    const char* name;
    bool bV6;
    std::vector<std::string> texts;  // the sections' texts, the last one empty
};

std::ostream& operator<<(std::ostream& os, const RoomCase& c) { return os << c.name; }

// clang-format off
const RoomCase kRoomCases[] = {
    {"V6OnlyEmpty",      true,  {""}},
    {"V6EmptyAfterText", true,  {"AB", ""}},
    {"V5OnlyEmpty",      false, {""}},
    {"V5EmptyAfterText", false, {"AB", ""}},
};
// clang-format on

class DecoderRoomTest : public ::testing::TestWithParam<RoomCase> {};

TEST_P(DecoderRoomTest, LastSectionOfExactlyItsHeaderIsWhole) {
    const RoomCase& c = GetParam();
    std::vector<Section> sections;
    for (const std::string& t : c.texts) sections.push_back(Section{t});
    const Bytes bytes = c.bV6 ? V6Frame(sections, 64, 16) : V5Transfer(sections);
    const screen::DecodeResult r = screen::DecodeFrame(bytes);
    ASSERT_TRUE(r.ok) << r.error;
    const screen::ProgramInfo& g = r.frame.program;
    EXPECT_EQ(g.cutHeaderBytes, 0u);
    ASSERT_EQ(g.sections.size(), c.texts.size());
    const screen::SectionInfo& last = g.sections.back();
    EXPECT_EQ(last.sectionLength, 26u);
    EXPECT_EQ(last.textLength, 0u);
    EXPECT_TRUE(last.text.empty());
    EXPECT_FALSE(last.cut);
    EXPECT_EQ(last.offset + 26, g.sectionBytes);
}

INSTANTIATE_TEST_SUITE_P(Screen, DecoderRoomTest, ::testing::ValuesIn(kRoomCases),
                         [](const ::testing::TestParamInfo<RoomCase>& i) { return std::string(i.param.name); });

}  // namespace
