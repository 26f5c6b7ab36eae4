/*
 * Works out where one display line lands on a screen and how its text fills that area. LayOutLine
 * first lets Align replace the x of a static line, then snaps x, derives the end corner, and cuts
 * both axes at the screen's edges. The tests run in a fixed order and the first that fails sets
 * the fault and ends the work, so corner fields may be filled while later ones are still zero.
 * Only text with line breaks goes through Wrap, which turns each break into blanks; other text is
 * sent as it stands.
 */
#include "line_layout.h"

#include <cstdint>

namespace ledctl {
namespace {

// The wrapped text is built up to this many bytes, as the plugin does: a
// section carries at most 461 text bytes.
const size_t kWrappedTextMax = 512;

// The longest piece between line breaks, in bytes.
size_t LongestPiece(const std::string& text) {
    size_t longest = 0;
    size_t start = 0;
    for (;;) {
        const size_t brk = text.find('\n', start);
        const size_t len = (brk == std::string::npos ? text.size() : brk) - start;
        if (len > longest) longest = len;
        if (brk == std::string::npos) return longest;
        start = brk + 1;
    }
}

// Static lines only: centre or right alignment replaces the area's x by the
// free width beside the text (8 pixels a byte), or its centred share,
// counted from the screen's left edge.
void Align(const LineInput& in, LineLayout& out, long long& xBegin) {
    // A font size of 0 would divide by zero below; LayOutLine reports it as FontTooSmall
    // afterwards.
    const uint32_t font = static_cast<uint32_t>(in.fontSize);
    if (font == 0) return;
    const size_t length = in.text.size();
    const uint32_t perRow = (static_cast<uint32_t>(in.width) / font) * 2U;
    const bool oneRow = in.text.find('\n') == std::string::npos && perRow >= length;
    const long long widest = static_cast<long long>(oneRow ? length : LongestPiece(in.text));
    // Width 128, font size 16 and 4 bytes leave 128 - 32 = 96 pixels: centred gives 96 / 16 * 8 =
    // 48, right gives 96. The area's own x is not added.
    const long long free = in.width - 8 * widest;
    if (free < 1 || free > INT32_MAX) return;
    if (in.centreStyle == 1) {
        xBegin = static_cast<long long>((static_cast<uint32_t>(free) / font) * 8U);
    } else if (in.centreStyle == 2) {
        xBegin = free;
    } else {
        return;
    }
    out.aligned = true;
    out.alignedX = xBegin;
}

// The blank fill: every piece between line breaks starts a row.
std::string Wrap(const std::string& text, size_t perRow) {
    // With 8 bytes a row, "abc" gets 5 blanks and a piece of 10 bytes gets 6; an exact multiple
    // gets none, and an empty piece becomes a whole blank row. perRow must not be 0, because of
    // the remainder below.
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t brk = text.find('\n', start);
        const size_t n = (brk == std::string::npos ? text.size() : brk) - start;
        size_t blanks = 0;
        if (n < perRow) {
            blanks = perRow - n;
        } else if (n % perRow != 0) {
            blanks = perRow - n % perRow;
        }
        out.append(text, start, std::min(n, kWrappedTextMax - out.size()));
        out.append(std::min(blanks, kWrappedTextMax - out.size()), ' ');
        if (brk == std::string::npos || out.size() >= kWrappedTextMax) return out;
        start = brk + 1;
    }
}

}  // namespace

LineLayout LayOutLine(const ScreenSize& screen, const LineInput& in) {
    LineLayout out;
    long long xBegin = in.x;
    if (in.showCode == 1) Align(in, out, xBegin);

    const long long font = in.fontSize;
    out.x = (xBegin / 8) * 8;  // toward zero: 13 gives 8, -3 gives 0
    out.y = in.y;
    if (font < 2) {
        out.fault = LayoutFault::FontTooSmall;
        return out;
    }
    if (in.width + 2 < font) {
        out.fault = LayoutFault::TooNarrow;
        return out;
    }
    const bool clippedRight = out.x + in.width >= screen.width;
    if (clippedRight) {
        out.xEnd = screen.width - 1;
    } else if ((in.width + 1) % 8 == 0) {
        out.xEnd = out.x + in.width;
    } else {
        // Whole half-width cells only: width 100 at font size 16 gives 8 * 12 - 1, so xEnd is x +
        // 95. The font test above keeps half at 1 or more.
        const long long half = font / 2;
        out.xEnd = out.x + half * (in.width / half) - 1;
    }
    if (in.height + 2 < font) {
        out.fault = LayoutFault::TooLow;
        return out;
    }
    const bool clippedBottom = out.y + in.height >= screen.height;
    out.yEnd = clippedBottom ? screen.height - 1 : out.y + in.height - 1;

    if (out.xEnd < out.x) {
        out.fault = !clippedRight ? LayoutFault::NoColumn
                                  : (screen.width < 1 ? LayoutFault::ScreenNoColumn : LayoutFault::RightOfScreen);
        return out;
    }
    if (out.yEnd < out.y) {
        out.fault = !clippedBottom ? LayoutFault::NoRow
                                   : (screen.height < 1 ? LayoutFault::ScreenNoRow : LayoutFault::BelowScreen);
        return out;
    }
    if (out.x < 0) {
        out.fault = LayoutFault::LeftOfScreen;
        return out;
    }
    if (out.y < 0) {
        out.fault = LayoutFault::AboveScreen;
        return out;
    }

    if (in.text.empty()) {
        out.fault = LayoutFault::NoText;
        return out;
    }
    const long long cell = font / 2;
    out.bytesPerRow = (out.xEnd - out.x + 1) / cell;
    // Rounded up: 40 pixels at font size 16 count as 3 rows.
    out.rows = (out.yEnd - out.y + 1 + font - 1) / font;
    if (in.text.find('\n') == std::string::npos) {
        out.sent = in.text;
        return out;
    }
    // Clipping can leave less than one cell, such as 8 pixels at font size 32. Wrap would then
    // divide by zero.
    if (out.bytesPerRow <= 0) {
        out.fault = LayoutFault::EmptyRow;
        return out;
    }
    out.sent = Wrap(in.text, static_cast<size_t>(out.bytesPerRow));
    return out;
}

}  // namespace ledctl
