// The animated GIF of a frame, read back frame by frame: the text is where
// the effect model puts it at the chosen moments, and the animation is as
// long as the longest effect.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "block_glyphs.h"
#include "board_image.h"
#include "frame_decoder.h"
#include "gif_frames.h"
#include "screen_animation.h"
#include "screen_render.h"
#include "wire_bytes.h"

namespace {

constexpr int kRow = 8;  // an LED row the text lights

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/sim-gif-XXXXXX";
        m_path = mkdtemp(pattern) != nullptr ? pattern : "";
    }
    ~TempDir() {
        for (const std::string& f : m_files) remove(f.c_str());
        rmdir(m_path.c_str());
    }
    std::string File(const std::string& name) {
        m_files.push_back(m_path + "/" + name);
        return m_files.back();
    }

private:
    std::string m_path;
    std::vector<std::string> m_files;
};

ledsim::ScreenPicture Picture(const std::vector<Section>& sections, int width, int height) {
    tooltest::BlockGlyphs glyphs;
    const screen::DecodeResult d =
        screen::DecodeFrame(V6Frame(sections, static_cast<uint16_t>(width), static_cast<uint16_t>(height)));
    EXPECT_TRUE(d.ok) << d.error;
    return ledsim::RenderScreen(d.frame, {width, height}, glyphs);
}

bool LedLit(const ledsim::RgbImage& img, int x, int y, int colour) {
    const ledsim::BoardStyle style;
    return img.At(ledsim::LedCentreX(style, x), ledsim::LedCentreY(style, y)) == ledsim::LedColour(colour);
}

// First and last lit LED of the row, -1 when none is lit.
std::pair<int, int> LitSpan(const ledsim::RgbImage& img, int ledsWide, int y, int colour) {
    int first = -1, last = -1;
    for (int x = 0; x < ledsWide; ++x) {
        if (!LedLit(img, x, y, colour)) continue;
        if (first < 0) first = x;
        last = x;
    }
    return {first, last};
}

Section Moving(uint8_t code, int wait) {
    Section s;  // area (0,0)-(63,15); "AB" lights columns 0..15 at rest
    s.text = "AB";
    s.showCode = code;
    s.colour = 4;
    s.speed = 10;
    s.wait = wait;
    return s;
}

struct GifCase {
    const char* name;
    uint8_t showCode;
    int ms;
    int first, last;  // lit span of the row at that moment
};

void PrintTo(const GifCase& c, std::ostream* os) { *os << c.name; }

class SimGif : public ::testing::TestWithParam<GifCase> {};

TEST_P(SimGif, TextWhereTheModelPutsIt) {
    const GifCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("a.gif");
    std::string error;
    ASSERT_TRUE(ledsim::WriteScreenGif(path, Picture({Moving(c.showCode, 1)}, 64, 16), error)) << error;
    tooltest::GifMovie movie;
    ASSERT_TRUE(tooltest::ReadGif(path, movie, error)) << error;
    EXPECT_TRUE(movie.loops);
    // A step of 10 ms over 64 LEDs, then a rest of 1 s.
    EXPECT_EQ(movie.LengthMs(), c.showCode == 6 ? 1200 + 1000 : 640 + 1000);
    const std::pair<int, int> span = LitSpan(movie.At(c.ms), 64, kRow, 4);
    EXPECT_EQ(span.first, c.first) << "at " << c.ms << " ms";
    EXPECT_EQ(span.second, c.last) << "at " << c.ms << " ms";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SimGif,
    ::testing::Values(GifCase{"FeltNotYetIn", 97, 0, -1, -1}, GifCase{"FeltEntering", 97, 200, 44, 59},
                      GifCase{"FeltCutAtTheRightEdge", 97, 100, 54, 63}, GifCase{"FeltHalfWay", 97, 320, 32, 47},
                      GifCase{"FeltArrived", 97, 640, 0, 15}, GifCase{"FeltResting", 97, 1500, 0, 15},
                      GifCase{"RightStillOutside", 96, 400, -1, -1}, GifCase{"RightEntering", 96, 560, 0, 7},
                      GifCase{"RightArrived", 96, 700, 0, 15}, GifCase{"FlashHidden", 6, 250, -1, -1},
                      GifCase{"FlashShown", 6, 450, 0, 15}, GifCase{"FlashResting", 6, 1300, 0, 15}),
    [](const ::testing::TestParamInfo<GifCase>& i) { return std::string(i.param.name); });
// clang-format on

// Every frame's start is a moment the model was drawn at: the GIF shows, at
// each of its frames, exactly the screen the model gives for that moment.
TEST(SimGifFrames, EachFrameIsTheModelAtItsStart) {
    TempDir dir;
    const std::string path = dir.File("b.gif");
    Section up = Moving(94, 2);
    up.yBegin = 16;
    up.yEnd = 31;
    Section still = Moving(1, 0);
    still.colour = 2;
    const ledsim::ScreenPicture p = Picture({Moving(97, 1), up, still}, 64, 32);
    std::string error;
    ASSERT_TRUE(ledsim::WriteScreenGif(path, p, error)) << error;
    tooltest::GifMovie movie;
    ASSERT_TRUE(tooltest::ReadGif(path, movie, error)) << error;
    // The longest cycle: up over 16 LEDs and a rest of 2 s.
    EXPECT_EQ(movie.LengthMs(), 160 + 2000);
    ASSERT_GT(movie.frames.size(), 5u);
    for (size_t i = 0; i < movie.frames.size(); ++i) {
        const ledsim::LedGrid want = ledsim::ComposeScreen(p, movie.startMs[i], ledsim::EffectClock::Once);
        const ledsim::RgbImage wantImage = ledsim::DrawBoard(want);
        ASSERT_EQ(movie.frames[i].pixels, wantImage.pixels) << "frame " << i << " at " << movie.startMs[i] << " ms";
        EXPECT_GE(movie.delayMs[i], 20) << "frame " << i;
    }
}

TEST(SimGifFrames, StillScreenIsOneFrame) {
    TempDir dir;
    const std::string path = dir.File("c.gif");
    std::string error;
    ASSERT_TRUE(ledsim::WriteScreenGif(path, Picture({Moving(1, 3)}, 64, 16), error)) << error;
    tooltest::GifMovie movie;
    ASSERT_TRUE(tooltest::ReadGif(path, movie, error)) << error;
    ASSERT_EQ(movie.frames.size(), 1u);
    EXPECT_EQ(LitSpan(movie.frames[0], 64, kRow, 4), std::make_pair(0, 15));
}

TEST(SimGifFrames, UnwritablePathIsReported) {
    std::string error;
    EXPECT_FALSE(ledsim::WriteScreenGif("/nonexistent-dir/a.gif", Picture({Moving(97, 1)}, 64, 16), error));
    EXPECT_NE(error.find("/nonexistent-dir/a.gif"), std::string::npos) << error;
}

}  // namespace
