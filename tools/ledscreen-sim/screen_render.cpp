#include "screen_render.h"

#include <algorithm>

#include "gb2312_text.h"

namespace ledsim {
namespace {

int Cap(int side, bool& capped) {
    if (side > kMaxScreenSide) {
        capped = true;
        return kMaxScreenSide;
    }
    return side;
}

// Draws one section into the grid and says how its text fell.
SectionLayout DrawSection(const screen::SectionInfo& s, LedGrid& grid, GlyphSource& glyphs) {
    SectionLayout layout;
    const int font = s.fontSize;
    layout.cellWidth = font / 2;
    const int areaWidth = static_cast<int>(s.xEnd) - static_cast<int>(s.xBegin) + 1;
    const int areaHeight = static_cast<int>(s.yEnd) - static_cast<int>(s.yBegin) + 1;
    if (layout.cellWidth < 1 || areaWidth < 1 || areaHeight < 1) {
        layout.bytesHidden = s.text.size();
        return layout;
    }
    layout.bytesPerRow = areaWidth / layout.cellWidth;
    layout.rows = (areaHeight + font - 1) / font;
    const size_t capacity = static_cast<size_t>(layout.bytesPerRow) * static_cast<size_t>(layout.rows);
    layout.bytesShown = std::min(s.text.size(), capacity);
    layout.bytesHidden = s.text.size() - layout.bytesShown;
    if (layout.bytesPerRow < 1) return layout;

    std::vector<uint8_t> mask;
    for (const TextChar& c : DecodeGb2312(s.text)) {
        if (c.offset >= layout.bytesShown) break;
        if (c.codePoint == ' ') continue;
        const int boxWidth = layout.cellWidth * static_cast<int>(c.bytes);
        if (!glyphs.Draw(c.codePoint, font, boxWidth, mask)) {
            ++layout.missingGlyphs;
            continue;
        }
        // Each byte of the character gets its own cell and the matching slice of the glyph.
        for (size_t b = 0; b < c.bytes && c.offset + b < layout.bytesShown; ++b) {
            const size_t cell = c.offset + b;
            const int row = static_cast<int>(cell / static_cast<size_t>(layout.bytesPerRow));
            const int col = static_cast<int>(cell % static_cast<size_t>(layout.bytesPerRow));
            const int left = s.xBegin + col * layout.cellWidth;
            const int top = s.yBegin + row * font;
            for (int y = 0; y < font; ++y) {
                if (top + y > s.yEnd) break;
                for (int x = 0; x < layout.cellWidth; ++x) {
                    const int gx = static_cast<int>(b) * layout.cellWidth + x;
                    if (mask[static_cast<size_t>(y) * static_cast<size_t>(boxWidth) + static_cast<size_t>(gx)]) {
                        grid.Light(left + x, top + y, s.colour);
                    }
                }
            }
        }
    }
    return layout;
}

}  // namespace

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
    picture.grid = LedGrid(std::min(size.width, kMaxScreenSide), std::min(size.height, kMaxScreenSide));
    for (const screen::SectionInfo& s : frame.program.sections) {
        picture.sections.push_back(DrawSection(s, picture.grid, glyphs));
    }
    return picture;
}

}  // namespace ledsim
