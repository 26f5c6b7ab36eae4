/*
 * Turns a decoded frame into lit dots, and those dots into the screen at a given moment.
 * RenderScreen gives each section a dark layer, lights the text's pixels in it, attaches the
 * effect's timeline and composes the layers at rest. ComposeScreen works from the same layers, so
 * glyphs are drawn once and a later moment costs only shifting and clipping. ChooseScreen settles
 * the size a caller passes to RenderScreen.
 */
#include "screen_render.h"

#include <algorithm>

#include "gb2312_text.h"

namespace ledsim {
namespace {

// Sets capped but does not clear it, so one flag can collect the result for both sides.
int Cap(int side, bool& capped) {
    if (side > kMaxScreenSide) {
        capped = true;
        return kMaxScreenSide;
    }
    return side;
}

// The layer of a section: its area, as far as it can be drawn, still dark.
SectionLayer EmptyLayer(const screen::SectionInfo& s) {
    SectionLayer layer;
    layer.left = s.xBegin;
    layer.top = s.yBegin;
    // Edges are inclusive, hence the - 1: an xEnd of 2000 becomes 1023. A section that begins
    // beyond that ends up with right < left, so its width is 0 and lit stays empty.
    layer.right = std::min(static_cast<int>(s.xEnd), kMaxScreenSide - 1);
    layer.bottom = std::min(static_cast<int>(s.yEnd), kMaxScreenSide - 1);
    layer.colour = s.colour;
    layer.lit.assign(static_cast<size_t>(layer.Width()) * static_cast<size_t>(layer.Height()), 0);
    return layer;
}

// Takes screen coordinates. The test also keeps the index inside lit, and in an empty layer no
// point passes it.
void LightIn(SectionLayer& layer, int x, int y) {
    if (x < layer.left || x > layer.right || y < layer.top || y > layer.bottom) return;
    layer.lit[static_cast<size_t>(y - layer.top) * static_cast<size_t>(layer.Width()) +
              static_cast<size_t>(x - layer.left)] = 1;
}

// Draws one section's text into its layer and says how the text fell.
SectionLayout DrawSection(const screen::SectionInfo& s, SectionLayer& layer, GlyphSource& glyphs) {
    SectionLayout layout;
    const int font = s.fontSize;
    layout.cellWidth = font / 2;
    const int areaWidth = static_cast<int>(s.xEnd) - static_cast<int>(s.xBegin) + 1;
    const int areaHeight = static_cast<int>(s.yEnd) - static_cast<int>(s.yBegin) + 1;
    // A font size of 0 or 1 gives a cell width of 0, which would be a division by zero below. An
    // area that ends before it begins has no cells either, so the whole text counts as hidden.
    if (layout.cellWidth < 1 || areaWidth < 1 || areaHeight < 1) {
        layout.bytesHidden = s.text.size();
        return layout;
    }
    layout.bytesPerRow = areaWidth / layout.cellWidth;
    // Rounds up, so a last row that fits only in part still counts. With font 16, an area of 32 x
    // 24 has cells 8 wide, 4 bytes per row, (24 + 15) / 16 = 2 rows and room for 8 bytes; the
    // second row is drawn to half its height.
    layout.rows = (areaHeight + font - 1) / font;
    const size_t capacity = static_cast<size_t>(layout.bytesPerRow) * static_cast<size_t>(layout.rows);
    layout.bytesShown = std::min(s.text.size(), capacity);
    layout.bytesHidden = s.text.size() - layout.bytesShown;
    // An area narrower than one cell has capacity 0, so the counts are already right, and the
    // divisions by bytesPerRow below must not be reached.
    if (layout.bytesPerRow < 1) return layout;

    std::vector<uint8_t> mask;
    for (const TextChar& c : DecodeGb2312(s.text)) {
        // Stopping here relies on the characters coming in the order of their offsets.
        if (c.offset >= layout.bytesShown) break;
        // A space lights nothing, and skipping it keeps it out of missingGlyphs.
        if (c.codePoint == ' ') continue;
        const int boxWidth = layout.cellWidth * static_cast<int>(c.bytes);
        if (!glyphs.Draw(c.codePoint, font, boxWidth, mask)) {
            ++layout.missingGlyphs;
            continue;
        }
        // Each byte of the character gets its own cell and the matching slice of the glyph.
        for (size_t b = 0; b < c.bytes && c.offset + b < layout.bytesShown; ++b) {
            const size_t cell = c.offset + b;
            // With 5 bytes per row, a double-byte character at offset 4 puts its first byte in row
            // 0, column 4 and its second in row 1, column 0.
            const int row = static_cast<int>(cell / static_cast<size_t>(layout.bytesPerRow));
            const int col = static_cast<int>(cell % static_cast<size_t>(layout.bytesPerRow));
            const int left = s.xBegin + col * layout.cellWidth;
            const int top = s.yBegin + row * font;
            for (int y = 0; y < font; ++y) {
                if (top + y > s.yEnd) break;
                for (int x = 0; x < layout.cellWidth; ++x) {
                    // Byte b reads its own columns of the mask: with cells 8 wide, byte 1 takes
                    // columns 8 to 15 of a mask 16 wide.
                    const int gx = static_cast<int>(b) * layout.cellWidth + x;
                    if (mask[static_cast<size_t>(y) * static_cast<size_t>(boxWidth) + static_cast<size_t>(gx)]) {
                        LightIn(layer, left + x, top + y);
                    }
                }
            }
        }
    }
    return layout;
}

// Draws every layer, each in the state its effect gives it, clipped to its area.
template <typename StateOf>
LedGrid Compose(const ScreenPicture& picture, StateOf stateOf) {
    // The size comes from picture.grid, which therefore has to be set before the layers are
    // composed.
    LedGrid grid(picture.grid.Width(), picture.grid.Height());
    for (const SectionLayer& layer : picture.layers) {
        const SectionState st = stateOf(layer);
        if (!st.visible) continue;
        for (int y = layer.top; y <= layer.bottom; ++y) {
            // The target is tested against the area, not the source, so text pushed out of its
            // section does not spill into a neighbour. With rows 0 to 15 and dy 3, row 13 would
            // land on 16 and is dropped.
            const int ty = y + st.dy;
            if (ty < layer.top || ty > layer.bottom) continue;
            for (int x = layer.left; x <= layer.right; ++x) {
                const int tx = x + st.dx;
                if (tx >= layer.left && tx <= layer.right && layer.Lit(x, y)) grid.Light(tx, ty, layer.colour);
            }
        }
    }
    return grid;
}

}  // namespace

int64_t ScreenPicture::LongestCycleMs() const {
    int64_t longest = 0;
    for (const SectionLayer& l : layers) longest = std::max(longest, l.motion.cycleMs);
    return longest;
}

LedGrid ComposeScreen(const ScreenPicture& picture, int64_t ms, EffectClock clock) {
    return Compose(picture, [&](const SectionLayer& l) {
        return clock == EffectClock::Once ? StateOnce(l.motion, ms) : StateAt(l.motion, ms);
    });
}

const char* SizeSourceName(SizeSource s) {
    switch (s) {
        case SizeSource::Frame:
            return "from the frame";
        case SizeSource::Option:
            return "from --size";
        default:
            return "from the sections' extent";
    }
}

ScreenChoice ChooseScreen(const screen::FrameInfo& frame, const ScreenSize* given) {
    ScreenChoice choice;
    int width = 0;
    int height = 0;
    // Both sides must be positive; a frame with one side 0 falls through to the given size or the
    // sections.
    if (frame.hasParameters && frame.parameters.width > 0 && frame.parameters.height > 0) {
        width = frame.parameters.width;
        height = frame.parameters.height;
        choice.source = SizeSource::Frame;
    } else if (given != nullptr && given->width > 0 && given->height > 0) {
        width = given->width;
        height = given->height;
        choice.source = SizeSource::Option;
    } else {
        for (const screen::SectionInfo& s : frame.program.sections) {
            // xEnd is inclusive, so a section ending at 63 needs a width of 64. Without sections
            // the size stays 0 x 0.
            width = std::max(width, static_cast<int>(s.xEnd) + 1);
            height = std::max(height, static_cast<int>(s.yEnd) + 1);
        }
        choice.source = SizeSource::Sections;
    }
    choice.size.width = Cap(width, choice.capped);
    choice.size.height = Cap(height, choice.capped);
    return choice;
}

ScreenPicture RenderScreen(const screen::FrameInfo& frame, ScreenSize size, GlyphSource& glyphs) {
    ScreenPicture picture;
    // Capped here as well, because size comes from the caller and need not have gone through
    // ChooseScreen.
    picture.grid = LedGrid(std::min(size.width, kMaxScreenSide), std::min(size.height, kMaxScreenSide));
    for (const screen::SectionInfo& s : frame.program.sections) {
        SectionLayer layer = EmptyLayer(s);
        // sections and layers grow in step, so an index means the same section in both.
        picture.sections.push_back(DrawSection(s, layer, glyphs));
        layer.motion = SectionTimeline(frame.generation, s);
        picture.layers.push_back(std::move(layer));
    }
    // Runs after the loop because it needs all layers. A default SectionState stands for text at
    // rest; the old grid only lends its size.
    picture.grid = Compose(picture, [](const SectionLayer&) { return SectionState(); });
    return picture;
}

}  // namespace ledsim
