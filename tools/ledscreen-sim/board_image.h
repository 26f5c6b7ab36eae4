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
    int pitch = 6;          // image pixels from one LED to the next
    int margin = 6;         // board border around the LEDs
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

}  // namespace ledsim

#endif
