// Where a display line lands, worked out as the plugin's senders do before a
// send: alignment of static lines, the area's corners on the screen, and the
// blank fill at line breaks. The check uses it to tell which key makes a line
// impossible to lay out, and how the text falls into its area.
#ifndef LEDCTL_LINE_LAYOUT_H
#define LEDCTL_LINE_LAYOUT_H

#include <string>

namespace ledctl {

struct ScreenSize {
    long long width = 0;
    long long height = 0;
};

struct LineInput {
    // The text as the plugin holds it: one byte per ASCII character, two per
    // GB2312 character; "\n" for a line break.
    std::string text;
    long long fontSize = 0;
    int showCode = 0;     // the device's show-mode code; 1 is static
    int centreStyle = 0;  // horizontal alignment: 1 centre, 2 right, other left
    long long x = 0, y = 0, width = 0, height = 0;
};

// Why a line cannot be laid out.
enum class LayoutFault {
    None,
    FontTooSmall,    // a font size below 2
    TooNarrow,       // width + 2 below the font size
    TooLow,          // height + 2 below the font size
    ScreenNoColumn,  // the screen is less than one pixel wide
    ScreenNoRow,     // the screen is less than one pixel high
    RightOfScreen,   // the start column lies at or beyond the screen's right edge
    BelowScreen,     // the start row lies at or below the screen's bottom edge
    NoColumn,        // the area's width leaves no column
    NoRow,           // the area's height leaves no row
    LeftOfScreen,    // the start column is negative
    AboveScreen,     // the start row is negative
    NoText,          // the line has no text
    EmptyRow,        // a row of the area holds no text byte, and the text has line breaks
};

struct LineLayout {
    LayoutFault fault = LayoutFault::None;
    bool aligned = false;                        // alignment replaced the area's x
    long long alignedX = 0;                      // that new x, before snapping to 8
    long long x = 0, y = 0, xEnd = 0, yEnd = 0;  // the corners, inclusive
    std::string sent;                            // the text after the blank fill
    long long bytesPerRow = 0;                   // text bytes in one row of the area
    long long rows = 0;                          // rows the area shows (a partial one counts)
};

LineLayout LayOutLine(const ScreenSize& screen, const LineInput& line);

}  // namespace ledctl

#endif
