// What an emulated screen shows for one decoded frame.
//
// The controller draws each section's text into the section's area, row after
// row from the area's top-left corner. Every text byte takes a cell half the
// font size wide and the font size high; a double-byte character takes two
// cells. When a row holds no further cell the text goes on at the start of the
// next row. A double-byte character whose two bytes fall on two rows is drawn
// in halves, each where its byte falls, so a character cut by the row end
// shows as cut. Rows below the area, and LEDs outside the screen, are not drawn.
//
// Each section is kept as a layer of its own, its text at rest, with the
// timeline of its effect; the screen at a moment is the layers drawn in frame
// order, each moved as its effect says and clipped to its area.
#ifndef LEDSCREEN_SIM_SCREEN_RENDER_H
#define LEDSCREEN_SIM_SCREEN_RENDER_H

#include <cstddef>
#include <string>
#include <vector>

#include "effect_model.h"
#include "frame_decoder.h"
#include "glyph_source.h"
#include "led_grid.h"

namespace ledsim {

// Largest screen side drawn; larger screens are drawn up to this size.
constexpr int kMaxScreenSide = 1024;

struct ScreenSize {
    int width = 0;
    int height = 0;
};

enum class SizeSource { Frame, Option, Sections };

struct ScreenChoice {
    ScreenSize size;
    SizeSource source = SizeSource::Sections;
    bool capped = false;  // the screen is larger than what is drawn
};

// The screen a frame is drawn on: the size a V6 frame carries; else the size
// given (for V5, whose frames carry none); else the extent of the sections.
ScreenChoice ChooseScreen(const screen::FrameInfo& frame, const ScreenSize* given);

const char* SizeSourceName(SizeSource s);

// How one section's text fell into its area.
struct SectionLayout {
    int cellWidth = 0;  // pixels per text byte: half the font size
    int bytesPerRow = 0;
    int rows = 0;              // rows that begin inside the area
    size_t bytesShown = 0;     // text bytes inside those rows
    size_t bytesHidden = 0;    // text bytes beyond the area's last row
    size_t missingGlyphs = 0;  // characters no font could draw
};

// One section's text at rest, over the part of its area that can be drawn
// (inside the first kMaxScreenSide LEDs of each side).
struct SectionLayer {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
    uint8_t colour = 0;
    std::vector<uint8_t> lit;  // (right - left + 1) x (bottom - top + 1), row by row, 1 lit
    EffectTimeline motion;

    int Width() const { return right >= left ? right - left + 1 : 0; }
    int Height() const { return bottom >= top ? bottom - top + 1 : 0; }
    bool Lit(int x, int y) const {
        return x >= left && x <= right && y >= top && y <= bottom &&
               lit[static_cast<size_t>(y - top) * static_cast<size_t>(Width()) + static_cast<size_t>(x - left)] != 0;
    }
};

struct ScreenPicture {
    LedGrid grid;                         // the screen at rest
    std::vector<SectionLayout> sections;  // one per section of the frame
    std::vector<SectionLayer> layers;     // one per section of the frame

    // The longest effect cycle of the sections; 0 when nothing moves.
    int64_t LongestCycleMs() const;
};

ScreenPicture RenderScreen(const screen::FrameInfo& frame, ScreenSize size, GlyphSource& glyphs);

// Which clock the sections follow: their cycles repeating, or each effect
// played once and the text then left at rest.
enum class EffectClock { Repeating, Once };

// The screen ms after the frame arrived.
LedGrid ComposeScreen(const ScreenPicture& picture, int64_t ms, EffectClock clock);

}  // namespace ledsim

#endif
