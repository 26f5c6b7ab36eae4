#include "Tarvel/LineMapping.h"

#include "Tarvel/LedConfigDef.h"

namespace LineMapping {

int RGBtoHexColor(int r, int g, int b) {
    const unsigned packed =
        (static_cast<unsigned>(r) << 16) | (static_cast<unsigned>(g) << 8) | static_cast<unsigned>(b);
    return static_cast<int>(packed);
}

int ColorSelect(int red, int green, int blue) {
    switch (RGBtoHexColor(red, green, blue)) {
        case DeviceFontColor_RED:
            return FontColor_RED;
        case DeviceFontColor_GREEN:
            return FontColor_GREEN;
        case DeviceFontColor_BLUE:
            return FontColor_BLUE;
        case DeviceFontColor_YELLOW:
            return FontColor_YELLOW;
        default:
            return FontColor_NO;
    }
}

namespace {

// A document's show mode and the device codes of the two generations' screens.
struct ShowCodes {
    VXPR_UINT8 ui8Mode;
    VXPR_UINT8 ui8V6;
    VXPR_UINT8 ui8V5;
};

const ShowCodes kShowCodes[] = {
    {ShowMode_STATIC, TRDeviceShowMode_STATIC, TRDeviceShowModeT1_STATIC},
    {ShowMode_FLASH, TRDeviceShowMode_FLASH, TRDeviceShowModeT1_FLASH},
    {ShowMode_FELT, TRDeviceShowMode_FELT, TRDeviceShowModeT1_FELT},
    {ShowMode_UP, TRDeviceShowMode_UP, TRDeviceShowModeT1_UP},
    {ShowMode_RIGHT, TRDeviceShowMode_RIGHT, TRDeviceShowModeT1_RIGHT},
    {ShowMode_DOWN, TRDeviceShowMode_DOWN, TRDeviceShowModeT1_DOWN},
};

const ShowCodes* CodesOf(VXPR_UINT8 showmode) {
    for (const ShowCodes& c : kShowCodes) {
        if (c.ui8Mode == showmode) return &c;
    }
    return nullptr;
}

}  // namespace

VXPR_UINT8 ShowCodeV6(VXPR_UINT8 showmode) {
    const ShowCodes* c = CodesOf(showmode);
    return c != nullptr ? c->ui8V6 : 0;
}

VXPR_UINT8 ShowCodeV5(VXPR_UINT8 showmode) {
    const ShowCodes* c = CodesOf(showmode);
    return c != nullptr ? c->ui8V5 : 0;
}

const char* ShowModeName(int showmode) {
    switch (showmode) {
        case ShowMode_RANDOM:
            return "random";
        case ShowMode_STATIC:
            return "static";
        case ShowMode_FLASH:
            return "flash";
        case ShowMode_SNOW:
            return "snow";
        case ShowMode_BUBBLE:
            return "bubble";
        case ShowMode_FELT:
            return "felt";
        case ShowMode_UP:
            return "up";
        case ShowMode_RIGHT:
            return "right";
        case ShowMode_DOWN:
            return "down";
        default:
            return nullptr;
    }
}

}  // namespace LineMapping
