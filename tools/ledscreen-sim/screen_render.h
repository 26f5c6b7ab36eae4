// What an emulated screen shows for one decoded frame.
//
// The controller draws each section's text into the section's area, row after
// row from the area's top-left corner. Every text byte takes a cell half the
// font size wide and the font size high; a double-byte character takes two
// cells. When a row holds no further cell the text goes on at the start of the
// next row. A double-byte character whose two bytes fall on two rows is drawn
// in halves, each where its byte falls, so a character cut by the row end
// shows as cut. Rows below the area, and LEDs outside the screen, are not drawn.
#ifndef LEDSCREEN_SIM_SCREEN_RENDER_H
#define LEDSCREEN_SIM_SCREEN_RENDER_H

#include <cstddef>
#include <string>
#include <vector>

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
    int cellWidth = 0;        // pixels per text byte: half the font size
    int bytesPerRow = 0;
    int rows = 0;             // rows that begin inside the area
    size_t bytesShown = 0;    // text bytes inside those rows
    size_t bytesHidden = 0;   // text bytes beyond the area's last row
    size_t missingGlyphs = 0; // characters no font could draw
};

struct ScreenPicture {
    LedGrid grid;
    std::vector<SectionLayout> sections;  // one per section of the frame
};

ScreenPicture RenderScreen(const screen::FrameInfo& frame, ScreenSize size, GlyphSource& glyphs);

}  // namespace ledsim

#endif
