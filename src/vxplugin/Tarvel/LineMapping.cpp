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

VXPR_UINT8 ShowCodeV6(VXPR_UINT8 showmode) {
    switch (showmode) {
        case ShowMode_STATIC:
            return TRDeviceShowMode_STATIC;
        case ShowMode_FLASH:
            return TRDeviceShowMode_FLASH;
        case ShowMode_FELT:
            return TRDeviceShowMode_FELT;
        case ShowMode_UP:
            return TRDeviceShowMode_UP;
        case ShowMode_RIGHT:
            return TRDeviceShowMode_RIGHT;
        case ShowMode_DOWN:
            return TRDeviceShowMode_DOWN;
        default:
            return 0;
    }
}

VXPR_UINT8 ShowCodeV5(VXPR_UINT8 showmode) {
    switch (showmode) {
        case ShowMode_STATIC:
            return TRDeviceShowModeT1_STATIC;
        case ShowMode_FLASH:
            return TRDeviceShowModeT1_FLASH;
        case ShowMode_FELT:
            return TRDeviceShowModeT1_FELT;
        case ShowMode_UP:
            return TRDeviceShowModeT1_UP;
        case ShowMode_RIGHT:
            return TRDeviceShowModeT1_RIGHT;
        case ShowMode_DOWN:
            return TRDeviceShowModeT1_DOWN;
        default:
            return 0;
    }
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
