// The device's colour and show-mode members: the mapping of LineMapping.h.
#include "Tarvel/LineMapping.h"
#include "Tarvel/TarvelDevice.h"

int CTarvelDevice::RGBtoHexColor(int r, int g, int b) { return LineMapping::RGBtoHexColor(r, g, b); }

int CTarvelDevice::ColorSelect(int& red, int& green, int& blue) { return LineMapping::ColorSelect(red, green, blue); }

VXPR_UINT8 CTarvelDevice::ConverttoTRShowMode(VXPR_UINT8 showmode) { return LineMapping::ShowCodeV6(showmode); }

VXPR_UINT8 CTarvelDevice::ConverttoTRShowModeT1(VXPR_UINT8 showmode) { return LineMapping::ShowCodeV5(showmode); }
