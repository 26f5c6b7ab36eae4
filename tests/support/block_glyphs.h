// Glyphs that light a character's whole box: they show where text lands,
// whatever the font.
#ifndef TESTS_TOOLS_BLOCK_GLYPHS_H
#define TESTS_TOOLS_BLOCK_GLYPHS_H

#include <cstdint>
#include <vector>

#include "glyph_source.h"

namespace tooltest {

class BlockGlyphs : public ledsim::GlyphSource {
public:
    bool Draw(uint32_t, int pixelSize, int boxWidth, std::vector<uint8_t>& mask) override {
        mask.assign(static_cast<size_t>(boxWidth) * static_cast<size_t>(pixelSize), 1);
        return true;
    }
};

}  // namespace tooltest

#endif
