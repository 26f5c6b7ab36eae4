#include "board_image.h"

#include <algorithm>
#include <cmath>

namespace ledsim {
namespace {

uint8_t Mix(uint8_t back, uint8_t front, double coverage) {
    return static_cast<uint8_t>(std::lround(back + (front - back) * coverage));
}

}  // namespace

Rgb RgbImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Rgb();
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return Rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
}

Rgb LedColour(int code) {
    switch (code) {
        case 1:
            return Rgb{255, 46, 36};
        case 2:
            return Rgb{44, 232, 76};
        case 3:
            return Rgb{64, 120, 255};
        case 4:
            return Rgb{255, 214, 40};
        default:
            return Rgb{236, 236, 236};
    }
}

int LedCentreX(const BoardStyle& style, int x) {
    return style.margin + x * style.pitch + style.pitch / 2;
}

int LedCentreY(const BoardStyle& style, int y) {
    return style.margin + y * style.pitch + style.pitch / 2;
}

RgbImage DrawBoard(const LedGrid& grid, const BoardStyle& style) {
    RgbImage img;
    img.width = 2 * style.margin + grid.Width() * style.pitch;
    img.height = 2 * style.margin + grid.Height() * style.pitch;
    img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 3);
    for (size_t i = 0; i < img.pixels.size(); i += 3) {
        img.pixels[i] = style.board.r;
        img.pixels[i + 1] = style.board.g;
        img.pixels[i + 2] = style.board.b;
    }
    // The dot's edge is smoothed over one image pixel.
    const int reach = static_cast<int>(std::ceil(style.dotRadius + 0.5));
    for (int ly = 0; ly < grid.Height(); ++ly) {
        for (int lx = 0; lx < grid.Width(); ++lx) {
            const Rgb dot = grid.Lit(lx, ly) ? LedColour(grid.Colour(lx, ly)) : style.unlit;
            const int cx = LedCentreX(style, lx);
            const int cy = LedCentreY(style, ly);
            for (int y = std::max(cy - reach, 0); y <= std::min(cy + reach, img.height - 1); ++y) {
                for (int x = std::max(cx - reach, 0); x <= std::min(cx + reach, img.width - 1); ++x) {
                    // Distance from the centre of the LED's middle pixel.
                    const double d = std::hypot(x - cx, y - cy);
                    const double coverage = std::clamp(style.dotRadius + 0.5 - d, 0.0, 1.0);
                    if (coverage <= 0.0) continue;
                    uint8_t* p = &img.pixels[(static_cast<size_t>(y) * static_cast<size_t>(img.width) +
                                              static_cast<size_t>(x)) * 3];
                    p[0] = Mix(p[0], dot.r, coverage);
                    p[1] = Mix(p[1], dot.g, coverage);
                    p[2] = Mix(p[2], dot.b, coverage);
                }
            }
        }
    }
    return img;
}

}  // namespace ledsim
