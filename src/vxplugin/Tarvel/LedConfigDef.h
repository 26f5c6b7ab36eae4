// Display line records: one CLineParam per text line of a screen, its area in
// screen pixels, and the colour and show-mode codes of documents and devices.
#ifndef TARVEL_LED_CONFIG_DEF_H
#define TARVEL_LED_CONFIG_DEF_H

#include <string>
#include <vector>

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

// Colour code of a line.
enum FontColor {
    FontColor_NO = 0,
    FontColor_RED = 1,
    FontColor_GREEN = 2,
    FontColor_BLUE = 3,
    FontColor_YELLOW = 4,
};

// The four colours a document can name, as 0xRRGGBB.
enum DeviceFontColor {
    DeviceFontColor_RED = 0xFF0000,
    DeviceFontColor_GREEN = 0x00FF00,
    DeviceFontColor_BLUE = 0x0000FF,
    DeviceFontColor_YELLOW = 0xFFFF00,
};

// Show mode (entry effect) as a document gives it.
enum ShowMode {
    ShowMode_RANDOM = 0,
    ShowMode_STATIC = 1,
    ShowMode_FLASH = 6,
    ShowMode_SNOW = 7,
    ShowMode_BUBBLE = 8,
    ShowMode_FELT = 14,
    ShowMode_UP = 15,
    ShowMode_RIGHT = 16,
    ShowMode_DOWN = 17,
};

// Device show codes of the "trt8" screens.
enum TRDeviceShowMode {
    TRDeviceShowMode_STATIC = 1,
    TRDeviceShowMode_FLASH = 6,
    TRDeviceShowMode_UP = 94,
    TRDeviceShowMode_DOWN = 95,
    TRDeviceShowMode_RIGHT = 96,
    TRDeviceShowMode_FELT = 97,
};

// Device show codes of every other screen.
enum TRDeviceShowModeT1 {
    TRDeviceShowModeT1_STATIC = 1,
    TRDeviceShowModeT1_UP = 26,
    TRDeviceShowModeT1_DOWN = 27,
    TRDeviceShowModeT1_FELT = 28,
    TRDeviceShowModeT1_RIGHT = 29,
    TRDeviceShowModeT1_FLASH = 41,
};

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
