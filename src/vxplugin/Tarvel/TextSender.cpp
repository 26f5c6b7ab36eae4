// The generation-independent steps of a text send: the layout of one line
// with its text budget, and the closing log line.
#include "Tarvel/TextSender.h"

#include <climits>

namespace TextSender {

namespace {

// Pixel count of the inclusive range [iBegin, iEnd].
int Span(int iBegin, int iEnd) {
    long long v = static_cast<long long>(iEnd) - iBegin + 1;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

bool LayOutLine(const LineLayout& layout, const char* pszFunc, const char* pDeviceIp, int iLineNo, CLineParam& line,
                Corners& stCorners, long long& iMsgLen, ShowText& stText) {
    memset(stText.aui8Text, 0, sizeof stText.aui8Text);
    stText.uiLength = 0;
    const bool bTrace = layout.stReport.bTrace;
    const int iFontSzie = static_cast<int>(line.m_iSecFontSize);

    // Only static text is aligned; moving text is drawn from the area's left edge.
    if (line.m_iDispIn == TRDeviceShowMode_STATIC) Layout::GetverAlign(layout.stReport, line);

    if (bTrace) LOG_INFO_AS(pszFunc, "Device current point is [%d,%d]", stCorners.iXB, stCorners.iXE);
    if (!Layout::CalcXYPoint(layout.stScreen, layout.stReport, stCorners.iXB, stCorners.iYB, stCorners.iXE,
                             stCorners.iYE, iFontSzie, line.stArea)) {
        return false;
    }
    if (!Layout::FillSpacesAndWrap(layout.stReport, Span(stCorners.iYB, stCorners.iYE),
                                   Span(stCorners.iXB, stCorners.iXE), iFontSzie / 2, line.m_strDisContent)) {
        return false;
    }

    const std::string& strText = line.m_strDisContent;
    iMsgLen += static_cast<long long>(strText.size());
    if (iMsgLen <= kTextBudget) {
        size_t uiCopy = strText.size() < sizeof stText.aui8Text ? strText.size() : sizeof stText.aui8Text;
        memcpy(stText.aui8Text, strText.data(), uiCopy);
    }
    if (bTrace) LOG_INFO_AS(pszFunc, "Device[%s] [line=%d,txt=%s] send content.", pDeviceIp, iLineNo, strText.c_str());
    // The section carries the text up to its first zero byte.
    stText.uiLength = static_cast<UINT32>(strnlen(reinterpret_cast<const char*>(stText.aui8Text),
                                                  sizeof stText.aui8Text));
    return true;
}

#pragma GCC diagnostic push
// The success line keeps its historic "% s"; the blank flag has no effect on %s.
#pragma GCC diagnostic ignored "-Wformat"
void LogSendResult(const char* pszFunc, const char* pDeviceIp, bool bSent) {
    if (bSent) {
        LOG_INFO_AS(pszFunc, "send led % ssuccess", pDeviceIp);
    } else {
        LOG_ERROR_AS(pszFunc, "send led %s failed", pDeviceIp);
    }
}
#pragma GCC diagnostic pop

}  // namespace TextSender
