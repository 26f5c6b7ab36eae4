// The LED board picture and its PNG file.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "board_image.h"
#include "png_writer.h"

namespace {

// Draws small LED grids and checks chosen pixels, then writes a board to PNG and compares what
// libpng reads back with the drawn pixels, and last makes a write fail. In the first grid, columns
// 0 to 4 of row 0 are lit with the code equal to their column, while column 5 and row 1 stay dark.
// Expected positions come from BoardStyle, not from fixed numbers.
TEST(SimBoard, LitDotsInTheirColourDarkDotsDimBoardBetween) {
    ledsim::LedGrid grid(6, 2);
    for (int code = 0; code <= 4; ++code) grid.Light(code, 0, static_cast<uint8_t>(code));
    const ledsim::BoardStyle style;
    const ledsim::RgbImage img = ledsim::DrawBoard(grid, style);
    EXPECT_EQ(img.width, 2 * style.margin + 6 * style.pitch);
    EXPECT_EQ(img.height, 2 * style.margin + 2 * style.pitch);

    for (int code = 0; code <= 4; ++code) {
        EXPECT_EQ(img.At(ledsim::LedCentreX(style, code), ledsim::LedCentreY(style, 0)), ledsim::LedColour(code))
            << "colour code " << code;
    }
    EXPECT_EQ(img.At(ledsim::LedCentreX(style, 5), ledsim::LedCentreY(style, 0)), style.unlit);
    EXPECT_EQ(img.At(ledsim::LedCentreX(style, 0), ledsim::LedCentreY(style, 1)), style.unlit);
    EXPECT_EQ(img.At(0, 0), style.board);
    // Between two neighbouring dots lies board.
    EXPECT_EQ(img.At(style.margin, ledsim::LedCentreY(style, 0)), style.board);
    // Code 0 (no colour) shows white, unlike the four named colours.
    EXPECT_EQ(ledsim::LedColour(0), ledsim::LedColour(9));
    EXPECT_FALSE(ledsim::LedColour(1) == ledsim::LedColour(0));
}

TEST(SimBoard, PngFileReadsBackAsDrawn) {
    ledsim::LedGrid grid(4, 3);
    grid.Light(1, 2, 2);
    const ledsim::RgbImage img = ledsim::DrawBoard(grid);
    char dir[] = "/tmp/sim-png-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/board.png";
    std::string error;
    ASSERT_TRUE(ledsim::WritePng(path, img, error)) << error;

    png_image read;
    // libpng wants the structure zeroed and its version set before the read begins.
    memset(&read, 0, sizeof read);
    read.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&read, path.c_str())) << read.message;
    // Set before PNG_IMAGE_SIZE, which works out the buffer from it: three bytes a pixel, as in
    // img.pixels.
    read.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(read));
    ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr)) << read.message;
    EXPECT_EQ(static_cast<int>(read.width), img.width);
    EXPECT_EQ(static_cast<int>(read.height), img.height);
    EXPECT_EQ(pixels, img.pixels);
    EXPECT_NE(access((path + ".part").c_str(), F_OK), 0) << "the temporary file was left behind";
    remove(path.c_str());
    rmdir(dir);
}

TEST(SimBoard, PngWriteFailureNamesThePath) {
    ledsim::LedGrid grid(2, 2);
    std::string error;
    EXPECT_FALSE(ledsim::WritePng("/nonexistent-folder/board.png", ledsim::DrawBoard(grid), error));
    EXPECT_NE(error.find("/nonexistent-folder/board.png"), std::string::npos) << error;
}

}  // namespace
