// The show modes and colours of a display line, each written once: the value
// a document gives, the code each generation's screens take, and the name
// every tool prints. The enumerations of LedConfigDef.h, the mappings of
// LineMapping.cpp, and the emulator's effects and colour names
// (tools/ledscreen-sim) are made from these rows; tests/tables holds the
// Wireshark dissector's names to them.
//
// The header needs nothing else of the plugin: a tool may include it alone.
#ifndef TARVEL_DISPLAY_CODES_H
#define TARVEL_DISPLAY_CODES_H

// clang-format off

// The show modes (entry effects) the screens have:
//   X(ID, name, value in a document, V6 ("trt8") device code, V5 device code,
//     whether the text stays in place: then it must fit its area)
#define TARVEL_SHOWN_MODES(X)              \
    X(STATIC, "static",  1,  1,  1, true)  \
    X(FLASH,  "flash",   6,  6, 41, true)  \
    X(FELT,   "felt",   14, 97, 28, false) \
    X(UP,     "up",     15, 94, 26, false) \
    X(RIGHT,  "right",  16, 96, 29, false) \
    X(DOWN,   "down",   17, 95, 27, false)

// The show modes a document may name that no screen has: a line in one of
// them goes with device code 0.
//   X(ID, name, value in a document)
#define TARVEL_UNSHOWN_MODES(X) \
    X(RANDOM, "random", 0)      \
    X(SNOW,   "snow",   7)      \
    X(BUBBLE, "bubble", 8)

// The colours of the screens:
//   X(ID, name, colour code of a line, the 0xRRGGBB a document names it by)
#define TARVEL_SCREEN_COLOURS(X)     \
    X(RED,    "red",    1, 0xFF0000) \
    X(GREEN,  "green",  2, 0x00FF00) \
    X(BLUE,   "blue",   3, 0x0000FF) \
    X(YELLOW, "yellow", 4, 0xFFFF00)

// The colour code of a line in none of them.
//   X(ID, name, colour code of a line)
#define TARVEL_NO_COLOUR(X) X(NO, "none", 0)

// clang-format on

namespace DisplayCodes {

// A show mode: its value in a document, its name, and the device code of a
// V6 and of a V5 screen, 0 where the screens have none.
struct ShowModeRow {
    int iMode;
    const char* pszName;
    int iCodeV6;
    int iCodeV5;
    bool textInPlace;  // the text stays where its area puts it (shown modes only)
};

#define TARVEL_SHOWN_MODE_ROW(ID, name, mode, v6, v5, inPlace) {mode, name, v6, v5, inPlace},
#define TARVEL_UNSHOWN_MODE_ROW(ID, name, mode) {mode, name, 0, 0, false},
constexpr ShowModeRow kShowModes[] = {TARVEL_UNSHOWN_MODES(TARVEL_UNSHOWN_MODE_ROW)
                                          TARVEL_SHOWN_MODES(TARVEL_SHOWN_MODE_ROW)};
#undef TARVEL_SHOWN_MODE_ROW
#undef TARVEL_UNSHOWN_MODE_ROW

// A colour code of a line: its name, and for a screen colour the 0xRRGGBB a
// document names it by.
struct ColourRow {
    int iCode;
    const char* pszName;
    bool bScreen;  // a colour of the screens; false for the line without one
    int iRgb;      // 0 when bScreen is false
};

#define TARVEL_SCREEN_COLOUR_ROW(ID, name, code, rgb) {code, name, true, rgb},
#define TARVEL_NO_COLOUR_ROW(ID, name, code) {code, name, false, 0},
constexpr ColourRow kColours[] = {TARVEL_NO_COLOUR(TARVEL_NO_COLOUR_ROW)
                                      TARVEL_SCREEN_COLOURS(TARVEL_SCREEN_COLOUR_ROW)};
#undef TARVEL_SCREEN_COLOUR_ROW
#undef TARVEL_NO_COLOUR_ROW

// The row of a document's show mode, or null.
constexpr const ShowModeRow* ShowModeOf(int mode) {
    for (const ShowModeRow& r : kShowModes) {
        if (r.iMode == mode) return &r;
    }
    return nullptr;
}

// The row of a line's colour code, or null.
constexpr const ColourRow* ColourOf(int code) {
    for (const ColourRow& r : kColours) {
        if (r.iCode == code) return &r;
    }
    return nullptr;
}

// The rows are consistent: every value, code and name fits its byte and
// names one row; a shown mode has a code on both generations' screens.
constexpr bool RowsAgree() {
    for (const ShowModeRow& a : kShowModes) {
        if (a.iMode < 0 || a.iMode > 255 || a.iCodeV6 < 0 || a.iCodeV6 > 255 || a.iCodeV5 < 0 || a.iCodeV5 > 255)
            return false;
        if ((a.iCodeV6 == 0) != (a.iCodeV5 == 0)) return false;
        for (const ShowModeRow& b : kShowModes) {
            if (&a == &b) continue;
            if (a.iMode == b.iMode) return false;
            if (a.iCodeV6 != 0 && a.iCodeV6 == b.iCodeV6) return false;
            if (a.iCodeV5 != 0 && a.iCodeV5 == b.iCodeV5) return false;
        }
    }
    for (const ColourRow& a : kColours) {
        if (a.iCode < 0 || a.iCode > 255 || a.bScreen != (a.iCode != 0)) return false;
        for (const ColourRow& b : kColours) {
            if (&a != &b && (a.iCode == b.iCode || (a.bScreen && b.bScreen && a.iRgb == b.iRgb))) return false;
        }
    }
    return true;
}
static_assert(RowsAgree(), "each show mode and colour has one row, and its codes fit a byte");

}  // namespace DisplayCodes

#endif
