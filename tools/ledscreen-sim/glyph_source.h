// Glyphs for the emulated screen: a character drawn into a box of LEDs.
//
// The screen's layout decides where a character goes and how big its box is;
// a GlyphSource only decides which LEDs of that box the character lights.
#ifndef LEDSCREEN_SIM_GLYPH_SOURCE_H
#define LEDSCREEN_SIM_GLYPH_SOURCE_H

#include <cstdint>
#include <vector>

namespace ledsim {

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // Draws the character into a box boxWidth LEDs wide and pixelSize LEDs
    // high: mask receives boxWidth * pixelSize entries, row by row, 1 where an
    // LED is lit. False when no glyph exists for the character (the box stays dark).
    virtual bool Draw(uint32_t codePoint, int pixelSize, int boxWidth, std::vector<uint8_t>& mask) = 0;
};

}  // namespace ledsim

#endif
