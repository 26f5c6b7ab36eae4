// Text layout of one display line: the area's corners on the screen grid
// (CalcXYPoint), horizontal alignment (GetverAlign) and line breaks turned into
// blank fill (FillSpacesAndWrap).
//
// Text is measured in GB2312 bytes. For the bytes that fit in one row a byte is
// half the font size wide; for the free width beside a text a byte is 8 pixels.
#include "Tarvel/Layout.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "Tarvel/FrameLimits.h"
#include "utils/log.h"
#include "utils/log_lines.h"

// A progress line of the layout, written only when the report traces.
#define LAYOUT_TRACE(report, fmt, ...)                     \
    do {                                                   \
        if ((report).bTrace) LOG_INFO(fmt, ##__VA_ARGS__); \
    } while (0)

namespace {

// Pixels per text byte when measuring the free width beside a text.
const long long kAlignPixelsPerByte = 8;
// Start columns are snapped down to a multiple of this.
const int kColumnStep = 8;
// The wrapped text is built up to this many bytes and no further.
const size_t kWrappedTextMax = FrameLimits::kWrappedTextMax;

int ClampToInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// The free width beside a text of that many bytes.
int FreeWidth(VXPR_INT32 iLength, size_t iContentLen) {
    long long bytes = iContentLen > static_cast<size_t>(LLONG_MAX / kAlignPixelsPerByte)
                          ? LLONG_MAX / kAlignPixelsPerByte
                          : static_cast<long long>(iContentLen);
    return ClampToInt(static_cast<long long>(iLength) - kAlignPixelsPerByte * bytes);
}

// New left edge for a positive free width: centre takes the share computed with
// the unsigned division by the font size, right takes the whole free width.
void ApplyAlignment(LED_PARAM_S& stArea, VXPR_UINT8 iCenterStyle, int iDif, VXPR_UINT32 iFontSize) {
    if (iCenterStyle == 1) {
        stArea.iXBegin = static_cast<VXPR_INT32>((static_cast<VXPR_UINT32>(iDif) / iFontSize) * 8U);
    } else if (iCenterStyle == 2) {
        stArea.iXBegin = iDif;
    }
}

}  // namespace

namespace Layout {

bool CalcXYPoint(const ScreenSize& screen, const Report& report, int& x, int& y, int& xx, int& yy, int iFontSize,
                 const LED_PARAM_S& stArea, Layout::Fault* pFault) {
    Fault fault = Fault::FontTooSmall;
    const char* ip = report.pszDevIp;
    LAYOUT_TRACE(report,
                 "Device[%s] current before Calc[%d,%d][%d,%d] Area:[iXBegin:%d,iYBegin:%d][iLength:%d,iHeight:%d]", ip,
                 x, y, xx, yy, stArea.iXBegin, stArea.iYBegin, stArea.iLength, stArea.iHeight);

    // Division truncates toward zero: 13 and 15 give 8, -3 gives 0.
    x = (stArea.iXBegin / kColumnStep) * kColumnStep;
    y = stArea.iYBegin;

    const long long iScreenWidth = screen.iWidth;
    const long long iScreenHeight = screen.iHeight;
    const long long iLength = stArea.iLength;
    const long long iHeight = stArea.iHeight;
    bool bResult = false;

    if (iFontSize < 2) {
        // Half the font size is the width step below; a font under 2 pixels has none.
        LOG_INFO(LOGLINE_FONT_TOO_SMALL, ip, iFontSize);
    } else if (iLength + 2 < iFontSize) {
        fault = Fault::TooNarrow;
        LOG_INFO(LOGLINE_TOO_NARROW, ip, stArea.iLength, iFontSize);
    } else {
        if (x + iLength >= iScreenWidth) {
            xx = ClampToInt(iScreenWidth - 1);
        } else if ((iLength + 1) % kColumnStep == 0) {
            xx = ClampToInt(x + iLength);
        } else {
            const long long h = iFontSize / 2;
            xx = ClampToInt(x + h * (iLength / h) - 1);
        }

        if (iHeight + 2 < iFontSize) {
            fault = Fault::TooLow;
            LOG_INFO(LOGLINE_TOO_LOW, ip, stArea.iHeight, iFontSize);
        } else {
            if (y + iHeight >= iScreenHeight) {
                yy = ClampToInt(iScreenHeight - 1);
            } else {
                yy = ClampToInt(y + iHeight - 1);
            }
            // An area that starts at or beyond the screen's last column or row ends
            // before it starts, and one that starts left of or above the screen
            // would reach the screen as a huge 16-bit corner; no screen can draw either.
            if (xx < x || yy < y) {
                fault = Fault::EndsBeforeBegins;
                LOG_INFO(LOGLINE_ENDS_BEFORE_BEGINS, ip, xx, yy, x, y);
            } else if (x < 0 || y < 0) {
                fault = Fault::OffScreen;
                LOG_INFO(LOGLINE_OFF_SCREEN, ip, x, y);
            } else {
                bResult = true;
            }
        }
    }

    LAYOUT_TRACE(report, "Device[%s] ******** After Calc[x:%d,y:%d][xx:%d,yy:%d]", ip, x, y, xx, yy);
    if (!bResult && pFault != nullptr) *pFault = fault;
    return bResult;
}

bool GetverAlign(const Report& report, CLineParam& lineParam) {
    LED_PARAM_S& stArea = lineParam.stArea;
    const std::string& strContent = lineParam.m_strDisContent;
    const VXPR_UINT32 iFontSize = lineParam.m_iSecFontSize;
    LAYOUT_TRACE(report, "GetverAlign begin [iXBegin:%d,iXEnd:%d,iLength:%d,m_iCenterStyle:%d] m_strDisContent is[%s]",
                 stArea.iXBegin, stArea.iXEnd, stArea.iLength, lineParam.m_iCenterStyle, strContent.c_str());

    if (iFontSize == 0) {
        // Without a font size nothing can be measured; the area keeps its left edge.
        LAYOUT_TRACE(report, LOGLINE_ALIGN_SKIPPED, report.pszDevIp);
        return true;
    }

    const size_t iContentLen = strlen(strContent.c_str());
    const VXPR_UINT32 iLineWordNum = (static_cast<VXPR_UINT32>(stArea.iLength) / iFontSize) * 2U;
    int iDif = 0;

    if (strContent.find('\n') == std::string::npos && iLineWordNum >= iContentLen) {
        LAYOUT_TRACE(report, "Device[%s] enter one line ", report.pszDevIp);
        iDif = FreeWidth(stArea.iLength, iContentLen);
        if (iDif < 1) {
            LAYOUT_TRACE(report, "iDif:%d is error  ", iDif);
        } else {
            ApplyAlignment(stArea, lineParam.m_iCenterStyle, iDif, iFontSize);
        }
    } else {
        LAYOUT_TRACE(report, "Device[%s] enter Mutil line ", report.pszDevIp);
        // The longest piece between line breaks; the first of equally long ones wins.
        size_t iLongestPos = 0;
        size_t iLongestLen = 0;
        size_t iPieceStart = 0;
        size_t iPos = 0;
        for (;;) {
            size_t iBreak = strContent.find('\n', iPieceStart);
            size_t iPieceLen = (iBreak == std::string::npos ? strContent.size() : iBreak) - iPieceStart;
            if (iLongestLen == 0 || iLongestLen < iPieceLen) {
                iLongestPos = iPieceStart;
                iLongestLen = iPieceLen;
            }
            iPos = iPieceStart + iPieceLen + 1;
            size_t iPosNext = strContent.find('\n', iPos);
            // strLineTemp is the longest piece so far, printed in place.
            LAYOUT_TRACE(report, "strLineTemp is %.*s,iPos:%d,iPosNext:%d ",
                         ClampToInt(static_cast<long long>(iLongestLen)), strContent.c_str() + iLongestPos,
                         ClampToInt(static_cast<long long>(iPos)),
                         iPosNext == std::string::npos ? -1 : ClampToInt(static_cast<long long>(iPosNext)));
            if (iBreak == std::string::npos) break;
            iPieceStart = iBreak + 1;
        }
        const size_t iMutiLineContentLen = iLongestLen;
        iDif = FreeWidth(stArea.iLength, iMutiLineContentLen);
        if (iDif < 1) {
            LAYOUT_TRACE(report, "iDif:%d is error", iDif);
        } else {
            if (lineParam.m_iCenterStyle == 1) {
                LAYOUT_TRACE(report, "get poin  is %d,%d,%d", stArea.iLength, ClampToInt(static_cast<long long>(iPos)),
                             ClampToInt(static_cast<long long>(iMutiLineContentLen)));
            }
            ApplyAlignment(stArea, lineParam.m_iCenterStyle, iDif, iFontSize);
        }
    }

    LAYOUT_TRACE(report, "Device GetverAlign end  [iXBegin:%d,iDif:%d]", stArea.iXBegin, iDif);
    return true;
}

bool FillSpacesAndWrap(const Report& report, int iAreaHeight, int iAreaWidth, int iSize, std::string& strContent,
                       Layout::Fault* pFault) {
    (void)iAreaHeight;
    const char* ip = report.pszDevIp;
    if (strContent.empty()) {
        LOG_INFO(LOGLINE_NO_TEXT, ip);
        if (pFault != nullptr) *pFault = Fault::NoText;
        return false;
    }
    if (strContent.find('\n') == std::string::npos) {
        LAYOUT_TRACE(report, LOGLINE_NO_BREAK, ip, -1);
        return true;
    }
    if (iSize <= 0) {
        LOG_INFO(LOGLINE_NO_CELL, ip, iSize);
        if (pFault != nullptr) *pFault = Fault::FontTooSmall;
        return false;
    }
    const int iLineWordNum = iAreaWidth / iSize;
    if (iLineWordNum <= 0) {
        LOG_INFO(LOGLINE_EMPTY_ROW, ip, iAreaWidth, iSize);
        if (pFault != nullptr) *pFault = Fault::EmptyRow;
        return false;
    }

    const size_t iRow = static_cast<size_t>(iLineWordNum);
    // Each piece needs at most one row of fill. An allocation failure leaves
    // as std::bad_alloc with the text unchanged.
    size_t iBreaks = 0;
    for (char c : strContent) iBreaks += (c == '\n') ? 1 : 0;
    const size_t iFull = strContent.size() + (iBreaks + 1) * iRow;
    std::string strWrapped;
    strWrapped.reserve(iFull < kWrappedTextMax ? iFull : kWrappedTextMax);

    size_t iPieceStart = 0;
    for (;;) {
        size_t iBreak = strContent.find('\n', iPieceStart);
        size_t n = (iBreak == std::string::npos ? strContent.size() : iBreak) - iPieceStart;
        size_t iSapceNum = 0;
        if (n < iRow) {
            iSapceNum = iRow - n;
        } else if (n % iRow != 0) {
            iSapceNum = iRow - n % iRow;
        }
        strWrapped.append(strContent, iPieceStart, std::min(n, kWrappedTextMax - strWrapped.size()));
        strWrapped.append(std::min(iSapceNum, kWrappedTextMax - strWrapped.size()), ' ');
        if (iBreak == std::string::npos || strWrapped.size() >= kWrappedTextMax) break;
        iPieceStart = iBreak + 1;
    }
    strContent.swap(strWrapped);
    return true;
}

}  // namespace Layout
