// The emulator's picture of a frame: where each section's text lands on the
// LED grid, the row break, clipping, and the screen size chosen.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "block_glyphs.h"
#include "font_glyphs.h"
#include "frame_decoder.h"
#include "screen_render.h"
#include "wire_bytes.h"

namespace {

using tooltest::BlockGlyphs;

// A failed decode is recorded with EXPECT because ASSERT can only be used in functions returning
// void. The test therefore goes on with whatever frame the decoder left, and later failures in the
// same test may merely follow from this one.
screen::FrameInfo Decoded(const std::vector<uint8_t>& bytes) {
    screen::DecodeResult d = screen::DecodeFrame(bytes);
    EXPECT_TRUE(d.ok) << d.error;
    return d.frame;
}

struct Led {
    int x, y;
};

// One section drawn alone. The LEDs in lit must have the section's own colour, those in dark must
// be off, and an empty list checks nothing.
struct LayoutCase {
    const char* name;
    Section section;
    ledsim::ScreenSize screen;
    std::vector<Led> lit;
    std::vector<Led> dark;
    // Counted from the area's width, not the screen's. With font 16 a byte is 8 LEDs wide, so an
    // area from x 16 to 63 holds 48 / 8 = 6 bytes, and one from 56 to 79 holds 3 even on a screen
    // 64 wide.
    int bytesPerRow;
    // A row cut by the area's bottom still counts: an area 14 LEDs high gives 1 row of font 16.
    int rows;
    // Bytes that got no cell in the area. Ten bytes in a single row of 8 leave 2 hidden, while
    // bytes whose cells lie past the screen edge are not counted here.
    size_t hidden;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// The end coordinates are inclusive, so 0 to 63 is 64 LEDs. Fields not set here, such as the show
// code and the speed, keep the defaults of Section.
Section Text(const std::string& text, uint16_t xb, uint16_t yb, uint16_t xe, uint16_t ye, uint8_t font = 16,
             uint8_t colour = 1) {
    Section s;
    s.xBegin = xb;
    s.yBegin = yb;
    s.xEnd = xe;
    s.yEnd = ye;
    s.fontSize = font;
    s.colour = colour;
    s.text = text;
    return s;
}

class SimLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SimLayout, TextLandsInItsCells) {
    const LayoutCase& c = GetParam();
    BlockGlyphs glyphs;
    // The frame says 64x16 in every case, but the picture is drawn at the case's own screen size.
    // That lets a case use a 96x24 screen without changing the frame.
    ledsim::ScreenPicture p = ledsim::RenderScreen(Decoded(V6Frame({c.section}, 64, 16)), c.screen, glyphs);
    // Must stop the test here, since the checks below index the first section.
    ASSERT_EQ(p.sections.size(), 1u);
    for (const Led& l : c.lit) {
        EXPECT_EQ(p.grid.Colour(l.x, l.y), c.section.colour) << "LED (" << l.x << "," << l.y << ") should be lit";
    }
    for (const Led& l : c.dark)
        EXPECT_FALSE(p.grid.Lit(l.x, l.y)) << "LED (" << l.x << "," << l.y << ") should be dark";
    EXPECT_EQ(p.sections[0].bytesPerRow, c.bytesPerRow);
    EXPECT_EQ(p.sections[0].rows, c.rows);
    EXPECT_EQ(p.sections[0].bytesHidden, c.hidden);
    // Each byte of the text is either shown or hidden, none lost or counted twice: for
    // "ABCDEFGHIJ" in one row, 8 + 2 = 10.
    EXPECT_EQ(p.sections[0].bytesShown + p.sections[0].bytesHidden, c.section.text.size());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SimLayout,
    ::testing::Values(
        LayoutCase{"OneRow", Text("AB", 0, 0, 63, 15), {64, 16}, {{0, 0}, {15, 15}}, {{16, 0}, {63, 15}}, 8, 1, 0},
        LayoutCase{"NewRowWhenOneIsFull",
                   Text("ABCDEFGHI", 0, 0, 63, 31, 16, 3),
                   {64, 32},
                   {{56, 0}, {63, 15}, {0, 16}, {7, 31}},
                   {{8, 16}, {63, 31}},
                   8,
                   2,
                   0},
        LayoutCase{"BlanksStayDark", Text("A  B", 0, 0, 63, 15), {64, 16}, {{0, 0}, {24, 0}}, {{8, 0}, {23, 15}}, 8, 1,
                   0},
        LayoutCase{"TextBeyondTheLastRowIsNotDrawn",
                   Text("ABCDEFGHIJ", 0, 0, 63, 15),
                   {64, 32},
                   {{63, 15}},
                   {{0, 16}, {8, 16}},
                   8,
                   1,
                   2},
        LayoutCase{"AreaOffset", Text("A", 16, 8, 63, 23, 16, 2), {64, 32}, {{16, 8}, {23, 23}}, {{15, 8}, {16, 7}, {24, 8}},
                   6, 1, 0},
        LayoutCase{"ClippedAtTheScreenEdge", Text("ABC", 56, 0, 79, 15), {64, 16}, {{56, 0}, {63, 15}}, {}, 3, 1, 0},
        LayoutCase{"Font24TakesTwelvePixelsPerByte", Text("AB", 0, 0, 95, 23, 24), {96, 24}, {{23, 23}, {12, 0}},
                   {{24, 0}}, 8, 1, 0},
        LayoutCase{"RowCutAtTheAreaBottom", Text("A", 0, 0, 63, 13), {64, 16}, {{0, 13}}, {{0, 14}, {0, 15}}, 8, 1, 0},
        LayoutCase{"FontTooSmallDrawsNothing", Text("AB", 0, 0, 63, 15, 1), {64, 16}, {}, {{0, 0}}, 0, 0, 2},
        LayoutCase{"AreaNarrowerThanOneByte", Text("AB", 0, 0, 6, 15), {64, 16}, {}, {{0, 0}}, 0, 1, 2},
        LayoutCase{"EndBeforeBeginDrawsNothing", Text("AB", 40, 0, 10, 15), {64, 16}, {}, {{40, 0}, {10, 0}}, 0, 0, 2}),
    [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST(SimLayoutSections, LaterSectionDrawsOverAnEarlierOne) {
    BlockGlyphs glyphs;
    ledsim::ScreenPicture p = ledsim::RenderScreen(
        Decoded(V6Frame({Text("AAAA", 0, 0, 63, 15, 16, 1), Text("B", 8, 0, 63, 15, 16, 4)}, 64, 16)), {64, 16},
        glyphs);
    EXPECT_EQ(p.grid.Colour(0, 0), 1);
    EXPECT_EQ(p.grid.Colour(8, 0), 4);  // the second section's "B" covers x 8..15
    EXPECT_EQ(p.grid.Colour(15, 15), 4);
    // The second section's area reaches x 63, but its one letter ends at x 15. The first section's
    // text must survive beyond that, so the unlit part of a later area does not erase what lies
    // below.
    EXPECT_EQ(p.grid.Colour(16, 0), 1);
}

// The screen a moment after the frame arrived: each section's resting text
// moved as its effect says, clipped to its area (the screen is larger).
struct MomentCase {
    const char* name;
    uint8_t showCode;
    int64_t ms;
    std::vector<Led> lit;
    std::vector<Led> dark;
};

void PrintTo(const MomentCase& c, std::ostream* os) { *os << c.name; }

class SimMoment : public ::testing::TestWithParam<MomentCase> {};

// The moving cases look at the text before it comes to rest, which takes 640 ms across the 64 LEDs
// and 160 ms over the 16 rows. Example: code 97 starts at x 64, so after 320 ms it has moved 32
// LEDs and covers columns 32 to 47.
TEST_P(SimMoment, TextMovedAndClipped) {
    const MomentCase& c = GetParam();
    BlockGlyphs glyphs;
    Section s = Text("AB", 0, 0, 63, 15);  // at rest: columns 0..15 lit
    s.showCode = c.showCode;
    // The screen is wider and higher than the area so that a missing clip would show. At 100 ms
    // code 97 puts the text at columns 54 to 69, and 64 to 69 must stay dark.
    const ledsim::ScreenPicture p = ledsim::RenderScreen(Decoded(V6Frame({s}, 96, 32)), {96, 32}, glyphs);
    // The grid of the rendered picture holds the resting text whatever the show code; only
    // ComposeScreen applies the effect.
    EXPECT_TRUE(p.grid.Lit(0, 0) && p.grid.Lit(15, 15) && !p.grid.Lit(16, 0))
        << "the still picture is the text at rest";
    const ledsim::LedGrid g = ledsim::ComposeScreen(p, c.ms, ledsim::EffectClock::Repeating);
    for (const Led& l : c.lit) EXPECT_TRUE(g.Lit(l.x, l.y)) << "LED (" << l.x << "," << l.y << ") should be lit";
    for (const Led& l : c.dark) EXPECT_FALSE(g.Lit(l.x, l.y)) << "LED (" << l.x << "," << l.y << ") should be dark";
}

// V6 speed 10: one LED every 10 ms; flash phases of 200 ms.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SimMoment,
    ::testing::Values(MomentCase{"StaticAtRest", 1, 500, {{0, 0}, {15, 15}}, {{16, 0}}},
                      MomentCase{"FeltOutsideAtFirst", 97, 0, {}, {{0, 0}, {63, 0}, {64, 0}}},
                      MomentCase{"FeltCutAtTheAreaEdge", 97, 100, {{54, 0}, {63, 15}}, {{53, 0}, {64, 0}, {69, 0}}},
                      MomentCase{"FeltHalfWay", 97, 320, {{32, 0}, {47, 15}}, {{31, 0}, {48, 0}}},
                      MomentCase{"RightComesFromTheLeft", 96, 560, {{0, 0}, {7, 15}}, {{8, 0}}},
                      MomentCase{"UpCutAtTheAreaBottom", 94, 100, {{0, 6}, {15, 15}}, {{0, 5}, {0, 16}}},
                      MomentCase{"DownComesFromTheTop", 95, 100, {{0, 0}, {15, 9}}, {{0, 10}}},
                      MomentCase{"FlashHidden", 6, 200, {}, {{0, 0}, {15, 15}}},
                      MomentCase{"FlashShown", 6, 400, {{0, 0}, {15, 15}}, {}}),
    [](const ::testing::TestParamInfo<MomentCase>& i) { return std::string(i.param.name); });
// clang-format on

// A known frame drawn with GNU Unifont, the 16-pixel font of the screens'
// character set: seven "I", then 中, which straddles the row end, then "I".
TEST(SimPicture, KnownFrameWithUnifontAndTheRowBreak) {
    ledsim::FontFiles files = ledsim::FindInstalledFonts();
    ASSERT_FALSE(files.pixelFont.empty()) << "GNU Unifont (fonts-unifont) is not installed";
    // Leaves the pixel font as the only source of glyphs, because the coordinates checked below
    // are those of its bitmaps.
    files.outlineFont.clear();
    std::string error;
    std::unique_ptr<ledsim::FontGlyphs> font = ledsim::FontGlyphs::Open(files, error);
    ASSERT_TRUE(font) << error;

    // Ten bytes at 8 per row: the seven "I" take cells 0 to 6, D6 takes cell 7, D0 opens row 1 and
    // the last "I" follows in its second cell.
    const std::string text = std::string("IIIIIII") + "\xD6\xD0" + "I";  // D6D0 is 中
    const screen::FrameInfo frame = Decoded(V6Frame({Text(text, 0, 0, 63, 31, 16, 1)}, 64, 32));
    const ledsim::ScreenChoice screen = ledsim::ChooseScreen(frame, nullptr);
    ASSERT_EQ(screen.size.width, 64);
    ASSERT_EQ(screen.size.height, 32);
    ledsim::ScreenPicture p = ledsim::RenderScreen(frame, screen.size, *font);
    const ledsim::LedGrid& g = p.grid;

    // "I" in the first cell: its stem in column 4 from row 5 to 12, serifs in rows 4 and 13.
    EXPECT_TRUE(g.Lit(4, 5));
    EXPECT_TRUE(g.Lit(4, 12));
    EXPECT_TRUE(g.Lit(2, 4));
    // The neighbour of the stem is dark, which catches a glyph shifted by one column.
    EXPECT_FALSE(g.Lit(3, 5));
    EXPECT_FALSE(g.Lit(0, 0));
    EXPECT_FALSE(g.Lit(4, 14));
    // The left half of 中 in the last cell of row 0 (x 56..63): the stem in its
    // column 7, the box's left side in column 2.
    EXPECT_TRUE(g.Lit(63, 0));
    EXPECT_TRUE(g.Lit(63, 15));
    EXPECT_TRUE(g.Lit(58, 4));
    EXPECT_TRUE(g.Lit(58, 7));
    EXPECT_FALSE(g.Lit(57, 4));
    EXPECT_FALSE(g.Lit(59, 7));
    // Its right half at the start of row 1 (x 0..7, y 16..31): the box's top
    // edge up to column 4, its right side in column 4.
    EXPECT_TRUE(g.Lit(0, 20));
    EXPECT_TRUE(g.Lit(4, 20));
    EXPECT_FALSE(g.Lit(5, 20));
    EXPECT_TRUE(g.Lit(4, 21));
    EXPECT_FALSE(g.Lit(0, 21));
    // The stem belongs to the left half, so the right half has nothing on its top line here.
    EXPECT_FALSE(g.Lit(0, 16));
    // The last "I" in the second cell of row 1.
    EXPECT_TRUE(g.Lit(12, 21));
    // The stem of an "I" in the third cell would be at 16 + 4 = 20; the text has ended before it.
    EXPECT_FALSE(g.Lit(20, 21));
    EXPECT_EQ(g.Colour(12, 21), 1);
    EXPECT_EQ(p.sections[0].missingGlyphs, 0u);
}

struct SizeCase {
    const char* name;
    // Raw bytes rather than a decoded frame, so that V5 and V6 cases run through the same test.
    std::vector<uint8_t> frame;
    bool given;
    int expectWidth, expectHeight;
    ledsim::SizeSource source;
    // Each side is limited on its own: 5000x16 keeps its height of 16.
    bool capped;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class SimScreenSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SimScreenSize, Chosen) {
    const SizeCase& c = GetParam();
    // Differs from the sizes in the frames, so the result tells which source won. A V6 frame's own
    // size beats it; a V5 frame takes it, or without it the sections' extent, where ends at 127
    // and 31 give 128x32.
    const ledsim::ScreenSize given{100, 20};
    const ledsim::ScreenChoice s = ledsim::ChooseScreen(Decoded(c.frame), c.given ? &given : nullptr);
    EXPECT_EQ(s.size.width, c.expectWidth);
    EXPECT_EQ(s.size.height, c.expectHeight);
    EXPECT_EQ(s.source, c.source);
    EXPECT_EQ(s.capped, c.capped);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SimScreenSize,
    ::testing::Values(
        SizeCase{"V6CarriesItsSize", V6Frame({Text("A", 0, 0, 63, 15)}, 64, 32), true, 64, 32,
                 ledsim::SizeSource::Frame, false},
        SizeCase{"V5TakesTheGivenSize", V5Transfer({Text("A", 0, 0, 63, 15)}), true, 100, 20,
                 ledsim::SizeSource::Option, false},
        SizeCase{"V5WithoutSizeTakesTheSectionsExtent",
                 V5Transfer({Text("A", 0, 0, 63, 15), Text("B", 64, 16, 127, 31)}), false, 128, 32,
                 ledsim::SizeSource::Sections, false},
        SizeCase{"HugeScreenIsCapped", V6Frame({Text("A", 0, 0, 63, 15)}, 5000, 16), false,
                 ledsim::kMaxScreenSide, 16, ledsim::SizeSource::Frame, true}),
    [](const ::testing::TestParamInfo<SizeCase>& i) { return std::string(i.param.name); });
// clang-format on

}  // namespace
