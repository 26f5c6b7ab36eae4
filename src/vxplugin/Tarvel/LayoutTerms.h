// The layout's own terms: why a line cannot be placed, and the corners and
// sizes it worked with. The layout reports them (Layout.h); the frame
// builder hands them on to an observer (DocumentObserver.h).
#ifndef TARVEL_LAYOUT_TERMS_H
#define TARVEL_LAYOUT_TERMS_H

#include "Tarvel/LedConfigDef.h"

namespace Layout {

// Why the layout cannot place a line; nothing of the document is sent then.
enum class Fault {
    FontTooSmall,      // a font below 2 pixels
    TooNarrow,         // the area's width + 2 is below the font size
    TooLow,            // the area's height + 2 is below the font size
    EndsBeforeBegins,  // clipped to the screen, the area ends before it starts
    OffScreen,         // the area starts left of or above the screen
    NoText,            // the line has no text
    EmptyRow,          // the text breaks lines and a row of the area holds no byte
};

// The corners and sizes the layout worked with for one line.
struct LineGeometry {
    int iX, iY, iXEnd, iYEnd;  // the corners as far as the layout got, inclusive
    int iFontSize;
    LED_PARAM_S stArea;  // the line's area, after any alignment
    int iScreenWidth, iScreenHeight;
};

}  // namespace Layout

#endif
