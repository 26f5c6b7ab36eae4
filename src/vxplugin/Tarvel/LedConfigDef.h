// Display line records: one CLineParam per text line of a screen, its area in
// screen pixels, and the colour and show-mode codes of documents and devices.
#ifndef TARVEL_LED_CONFIG_DEF_H
#define TARVEL_LED_CONFIG_DEF_H

#include <string>
#include <vector>

#include "Tarvel/DisplayCodes.h"
#include "vxpr.h"

// Area of one line, in screen pixels.
typedef struct _tagLedParam {
    VXPR_INT32 iLength;    // width
    VXPR_INT32 iHeight;    // height
    VXPR_INT32 iXBegin;    // left edge; alignment may replace it
    VXPR_INT32 iXEnd;      // never set
    VXPR_INT32 iYBegin;    // top edge
    VXPR_INT32 iYEnd;      // never set
    VXPR_INT32 iverAlign;  // never set
    _tagLedParam() : iLength(0), iHeight(0), iXBegin(0), iXEnd(0), iYBegin(0), iYEnd(0), iverAlign(0) {}
} LED_PARAM_S;

// The codes below are made from the rows of DisplayCodes.h: a show mode or a
// colour is added there.

// Colour code of a line.
#define TARVEL_FONT_COLOR_NO(ID, name, code) FontColor_##ID = code,
#define TARVEL_FONT_COLOR(ID, name, code, rgb) FontColor_##ID = code,
enum FontColor { TARVEL_NO_COLOUR(TARVEL_FONT_COLOR_NO) TARVEL_SCREEN_COLOURS(TARVEL_FONT_COLOR) };
#undef TARVEL_FONT_COLOR_NO
#undef TARVEL_FONT_COLOR

// The colours a document can name, as 0xRRGGBB.
#define TARVEL_DEVICE_FONT_COLOR(ID, name, code, rgb) DeviceFontColor_##ID = rgb,
enum DeviceFontColor { TARVEL_SCREEN_COLOURS(TARVEL_DEVICE_FONT_COLOR) };
#undef TARVEL_DEVICE_FONT_COLOR

// Show mode (entry effect) as a document gives it.
#define TARVEL_SHOW_MODE(ID, name, mode, v6, v5, inPlace) ShowMode_##ID = mode,
#define TARVEL_SHOW_MODE_UNSHOWN(ID, name, mode) ShowMode_##ID = mode,
enum ShowMode { TARVEL_UNSHOWN_MODES(TARVEL_SHOW_MODE_UNSHOWN) TARVEL_SHOWN_MODES(TARVEL_SHOW_MODE) };
#undef TARVEL_SHOW_MODE
#undef TARVEL_SHOW_MODE_UNSHOWN

// Device show codes of the "trt8" screens.
#define TARVEL_DEVICE_SHOW_MODE(ID, name, mode, v6, v5, inPlace) TRDeviceShowMode_##ID = v6,
enum TRDeviceShowMode { TARVEL_SHOWN_MODES(TARVEL_DEVICE_SHOW_MODE) };
#undef TARVEL_DEVICE_SHOW_MODE

// Device show codes of every other screen.
#define TARVEL_DEVICE_SHOW_MODE_T1(ID, name, mode, v6, v5, inPlace) TRDeviceShowModeT1_##ID = v5,
enum TRDeviceShowModeT1 { TARVEL_SHOWN_MODES(TARVEL_DEVICE_SHOW_MODE_T1) };
#undef TARVEL_DEVICE_SHOW_MODE_T1

// One display line. Texts are GB2312 bytes.
class CLineParam {
public:
    CLineParam() : m_bDisPlay(false), m_iDispIn(0), m_iSecFontColor(0), m_iSecFontSize(0), m_iCenterStyle(0) {}

    std::string m_strSec;         // the line's fields joined with ","
    std::string m_strSecTest;     // last custom text read (" " when empty)
    bool m_bDisPlay;              // always false
    VXPR_UINT8 m_iDispIn;         // device show code, 0 when the mode has none
    VXPR_UINT32 m_iSecFontColor;  // FontColor code
    VXPR_UINT32 m_iSecFontSize;   // font size in pixels
    std::string m_strDisContent;  // the text laid out and sent
    VXPR_UINT8 m_iCenterStyle;    // 1 centre, 2 right, other left
    LED_PARAM_S stArea;           // the line's area
};

typedef std::vector<CLineParam> LineList;

#endif
