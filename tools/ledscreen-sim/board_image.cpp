#include "board_image.h"

#include <algorithm>
#include <cmath>

#include "Tarvel/DisplayCodes.h"

namespace ledsim {
namespace {

uint8_t Mix(uint8_t back, uint8_t front, double coverage) {
    // The difference is computed as int, so it may be negative. From 14 to 255 at coverage 0.5
    // gives 134.5, rounded to 135.
    return static_cast<uint8_t>(std::lround(back + (front - back) * coverage));
}

}  // namespace

Rgb RgbImage::At(int x, int y) const {
    // A point outside the image reads as black instead of reaching past the pixel data.
    if (x < 0 || y < 0 || x >= width || y >= height) return Rgb();
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return Rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
}

namespace {

// How an LED lit in each colour of the screens looks, by its name in
// DisplayCodes.h: a colour added there needs its look here.
struct LedLook {
    static constexpr Rgb RED{255, 46, 36};
    static constexpr Rgb GREEN{44, 232, 76};
    static constexpr Rgb BLUE{64, 120, 255};
    static constexpr Rgb YELLOW{255, 214, 40};
};
// A lit LED of no colour, or of a code no screen has.
constexpr Rgb kWhiteLed{236, 236, 236};

}  // namespace

Rgb LedColour(int code) {
#define LEDSIM_LED_LOOK(ID, name, colourCode, rgb) \
    if (code == colourCode) return LedLook::ID;
    TARVEL_SCREEN_COLOURS(LEDSIM_LED_LOOK)
#undef LEDSIM_LED_LOOK
    return kWhiteLed;
}

// In the default style LED 0 is centred at 6 + 0 + 3 = 9 and LED 1 at 15.
int LedCentreX(const BoardStyle& style, int x) { return style.margin + x * style.pitch + style.pitch / 2; }

int LedCentreY(const BoardStyle& style, int y) { return style.margin + y * style.pitch + style.pitch / 2; }

namespace {

// Paints one LED over the board colour. The dot's edge is smoothed over one
// image pixel; dots never reach into each other, so painting one leaves its
// neighbours as they were.
PixelBox PaintLed(RgbImage& img, const BoardStyle& style, int lx, int ly, const Rgb& dot) {
    // Radius 2.3 gives ceil(2.8) = 3, so the box spans 7 pixels, one more than the pitch of 6.
    // Neighbouring boxes share a column, but it lies 3 from both centres, where the coverage is 0.
    const int reach = static_cast<int>(std::ceil(style.dotRadius + 0.5));
    const int cx = LedCentreX(style, lx);
    const int cy = LedCentreY(style, ly);
    PixelBox box;
    box.x0 = std::max(cx - reach, 0);
    box.y0 = std::max(cy - reach, 0);
    box.x1 = std::min(cx + reach, img.width - 1);
    box.y1 = std::min(cy + reach, img.height - 1);
    for (int y = box.y0; y <= box.y1; ++y) {
        for (int x = box.x0; x <= box.x1; ++x) {
            // Distance from the centre of the LED's middle pixel.
            const double d = std::hypot(x - cx, y - cy);
            // At radius 2.3 a pixel 1 away is fully covered, one 2 away gets 0.8 and one 3 away
            // nothing.
            const double coverage = std::clamp(style.dotRadius + 0.5 - d, 0.0, 1.0);
            if (coverage <= 0.0) continue;
            uint8_t* p =
                &img.pixels[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 3];
            // Blends with the board colour and not with the pixel's present value, so painting a
            // dot again replaces the old one and leaves no trace of it at the edge.
            p[0] = Mix(style.board.r, dot.r, coverage);
            p[1] = Mix(style.board.g, dot.g, coverage);
            p[2] = Mix(style.board.b, dot.b, coverage);
        }
    }
    return box;
}

Rgb DotColour(const LedGrid& grid, const BoardStyle& style, int x, int y) {
    return grid.Lit(x, y) ? LedColour(grid.Colour(x, y)) : style.unlit;
}

}  // namespace

RgbImage DrawBoard(const LedGrid& grid, const BoardStyle& style) {
    RgbImage img;
    // A grid 10 LEDs wide gives 12 + 60 = 72 pixels in the default style.
    img.width = 2 * style.margin + grid.Width() * style.pitch;
    img.height = 2 * style.margin + grid.Height() * style.pitch;
    img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 3);
    // Has to come before the dots, because PaintLed skips pixels it does not cover.
    for (size_t i = 0; i < img.pixels.size(); i += 3) {
        img.pixels[i] = style.board.r;
        img.pixels[i + 1] = style.board.g;
        img.pixels[i + 2] = style.board.b;
    }
    for (int ly = 0; ly < grid.Height(); ++ly) {
        for (int lx = 0; lx < grid.Width(); ++lx) PaintLed(img, style, lx, ly, DotColour(grid, style, lx, ly));
    }
    return img;
}

PixelBox RepaintChanged(RgbImage& image, const LedGrid& before, const LedGrid& after, const BoardStyle& style) {
    PixelBox changed;
    for (int ly = 0; ly < after.Height(); ++ly) {
        for (int lx = 0; lx < after.Width(); ++lx) {
            if (before.Colour(lx, ly) == after.Colour(lx, ly)) continue;
            const PixelBox b = PaintLed(image, style, lx, ly, DotColour(after, style, lx, ly));
            // The empty box starts at 0, 0, so taking the minimum with it would stretch the result
            // to the top left corner. The first box is therefore copied.
            if (changed.Empty()) {
                changed = b;
            } else {
                changed.x0 = std::min(changed.x0, b.x0);
                changed.y0 = std::min(changed.y0, b.y0);
                changed.x1 = std::max(changed.x1, b.x1);
                changed.y1 = std::max(changed.y1, b.y1);
            }
        }
    }
    return changed;
}

std::vector<Rgb> BoardPalette(const std::vector<int>& colourCodes, const BoardStyle& style) {
    // One LED of each kind is enough: every dot is drawn alike.
    std::vector<Rgb> palette;
    // Adds the colours not yet in the palette, the blended dot edges included. In the default
    // style a single LED yields four: the board, the full dot and two edge shades.
    auto collect = [&](const LedGrid& one) {
        const RgbImage img = DrawBoard(one, style);
        for (int y = 0; y < img.height; ++y) {
            for (int x = 0; x < img.width; ++x) {
                const Rgb c = img.At(x, y);
                if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
            }
        }
    };
    collect(LedGrid(1, 1));
    for (int code : colourCodes) {
        LedGrid one(1, 1);
        one.Light(0, 0, static_cast<uint8_t>(code));
        collect(one);
    }
    return palette;
}

}  // namespace ledsim
