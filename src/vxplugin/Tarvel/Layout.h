// Text layout of one display line on a screen of a given size: the area's
// corners on the screen grid (CalcXYPoint), horizontal alignment
// (GetverAlign) and line breaks turned into blank fill (FillSpacesAndWrap).
//
// The senders lay every line out with these before packing it; the intake
// runs the same functions over a new document to refuse one that could never
// be sent. The device's members of the same names call them with the
// device's own screen size.
#ifndef TARVEL_LAYOUT_H
#define TARVEL_LAYOUT_H

#include <string>

#include "Tarvel/LayoutTerms.h"
#include "Tarvel/LedConfigDef.h"

namespace Layout {

// The screen the lines are laid out on, in pixels.
struct ScreenSize {
    VXPR_INT32 iWidth;
    VXPR_INT32 iHeight;
};

// How the layout reports: the device address its lines name, and whether it
// writes its progress lines. Why a line cannot be laid out is always written,
// as a "[WARN] ... param is err." or "show content is empty." line.
struct Report {
    const char* pszDevIp;
    bool bTrace;
};

// The start corner (x, y) and end corner (xx, yy), inclusive, of the area on
// the screen. False when the font is below 2 pixels or larger than the area,
// or the area ends before it starts or starts off the screen (and *pFault,
// when given, says which); xx and yy keep their entry values where the steps
// do not reach them.
bool CalcXYPoint(const ScreenSize& screen, const Report& report, int& x, int& y, int& xx, int& yy, int iFontSize,
                 const LED_PARAM_S& stArea, Layout::Fault* pFault = nullptr);

// Moves the area's left edge for a centred or right-aligned text; always true.
bool GetverAlign(const Report& report, CLineParam& lineParam);

// Fills every piece between line breaks with blanks to the end of its row of
// iAreaWidth / iSize bytes. False for an empty text, and for a text with line
// breaks when a row holds no byte (and *pFault, when given, says which).
bool FillSpacesAndWrap(const Report& report, int iAreaHeight, int iAreaWidth, int iSize, std::string& strContent,
                       Layout::Fault* pFault = nullptr);

}  // namespace Layout

#endif
