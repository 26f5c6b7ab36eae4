// A screen's LEDs drawn as a picture: one round dot per LED on a dark board,
// lit dots in their colour, dark ones dim.
#ifndef LEDSCREEN_SIM_BOARD_IMAGE_H
#define LEDSCREEN_SIM_BOARD_IMAGE_H

#include <cstdint>
#include <vector>

#include "led_grid.h"

namespace ledsim {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // r, g, b per pixel, row by row

    Rgb At(int x, int y) const;
};

struct BoardStyle {
    int pitch = 6;   // image pixels from one LED to the next
    int margin = 6;  // board border around the LEDs
    double dotRadius = 2.3;
    Rgb board{14, 14, 16};
    Rgb unlit{40, 38, 40};
};

// The colour an LED shows for a section colour code: 1 red, 2 green, 3 blue,
// 4 yellow; 0 (no colour) and unknown codes show white.
Rgb LedColour(int colourCode);

// Image coordinates of the centre of LED (x, y).
int LedCentreX(const BoardStyle& style, int x);
int LedCentreY(const BoardStyle& style, int y);

RgbImage DrawBoard(const LedGrid& grid, const BoardStyle& style = BoardStyle());

// A rectangle of image pixels, inclusive; empty when x1 < x0.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < x0 || y1 < y0; }
};

// Repaints, in a picture drawn by DrawBoard from `before`, the LEDs that
// differ in `after` (a grid of the same size); returns the pixels that changed.
PixelBox RepaintChanged(RgbImage& image, const LedGrid& before, const LedGrid& after,
                        const BoardStyle& style = BoardStyle());

// Every colour DrawBoard uses for dark LEDs and LEDs lit in these colour codes.
std::vector<Rgb> BoardPalette(const std::vector<int>& colourCodes, const BoardStyle& style = BoardStyle());

}  // namespace ledsim

#endif
