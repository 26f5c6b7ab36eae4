#include "Tarvel/LineMapping.h"

#include "Tarvel/DisplayCodes.h"
#include "Tarvel/LedConfigDef.h"

namespace LineMapping {

int RGBtoHexColor(int r, int g, int b) {
    const unsigned packed =
        (static_cast<unsigned>(r) << 16) | (static_cast<unsigned>(g) << 8) | static_cast<unsigned>(b);
    return static_cast<int>(packed);
}

int ColorSelect(int red, int green, int blue) {
    const int packed = RGBtoHexColor(red, green, blue);
    for (const DisplayCodes::ColourRow& c : DisplayCodes::kColours) {
        if (c.bScreen && c.iRgb == packed) return c.iCode;
    }
    return FontColor_NO;
}

VXPR_UINT8 ShowCodeV6(VXPR_UINT8 showmode) {
    const DisplayCodes::ShowModeRow* m = DisplayCodes::ShowModeOf(showmode);
    return m != nullptr ? static_cast<VXPR_UINT8>(m->iCodeV6) : 0;
}

VXPR_UINT8 ShowCodeV5(VXPR_UINT8 showmode) {
    const DisplayCodes::ShowModeRow* m = DisplayCodes::ShowModeOf(showmode);
    return m != nullptr ? static_cast<VXPR_UINT8>(m->iCodeV5) : 0;
}

const char* ShowModeName(int showmode) {
    const DisplayCodes::ShowModeRow* m = DisplayCodes::ShowModeOf(showmode);
    return m != nullptr ? m->pszName : nullptr;
}

}  // namespace LineMapping
