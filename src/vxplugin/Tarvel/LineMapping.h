// Document colours and show modes to the codes a screen takes, by the rows of
// DisplayCodes.h. No state: any thread may call them.
#ifndef TARVEL_LINE_MAPPING_H
#define TARVEL_LINE_MAPPING_H

#include "vxpr.h"

namespace LineMapping {

// (r << 16) | (g << 8) | b on 32 bits; a component outside 0..255 spills into
// its neighbour.
int RGBtoHexColor(int r, int g, int b);
// The FontColor code of one of the four screen colours; FontColor_NO for any
// other value.
int ColorSelect(int red, int green, int blue);
// A document's show mode to the device code of a V6 screen, or of a V5
// screen; 0 where the screens have none.
VXPR_UINT8 ShowCodeV6(VXPR_UINT8 showmode);
VXPR_UINT8 ShowCodeV5(VXPR_UINT8 showmode);
// The name of a document's show mode ("static", "up"), or null for a value
// that names none.
const char* ShowModeName(int showmode);

}  // namespace LineMapping

#endif
