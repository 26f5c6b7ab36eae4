// The text send shared by both protocol generations: every line is laid out
// and packed into one section, the sections into one program record, that
// (wrapped as the generation requires) into one frame, and the frame goes to
// the screen in one exchange.
//
// A generation plugs in as a struct with:
//   Section, Program, Frame        its record types
//   kFunc                          the sender's name for its log lines
//   kRecvAddr, kSpeed, kWait       frame receiver address, section speed and wait time
//   void LogStart(ip, n)           the first log line of a send
//   void BeforeLayout(ip, line)    logging before a line is laid out
//   void LogArea(ip, corners)      logging of a line's final corners
//   bool PackSection(s, buf, pos)  packs a section at pos; false ends the packing
//   UINT32 WrapProgram(buf, len)   turns the packed program record at buf into
//                                  the frame content at buf; returns its length
//   bool Deliver(ip, buf)          dumps the packed frame at buf and sends it
//
// The same line loop, run quietly and without a frame, tells the intake
// whether a document can be sent at all (CanSendV5, CanSendV6).
#ifndef TARVEL_TEXT_SENDER_H
#define TARVEL_TEXT_SENDER_H

#include <string.h>

#include <string>
#include <vector>

#include "Tarvel/FrameLimits.h"
#include "Tarvel/HexDump.h"
#include "Tarvel/Layout.h"
#include "Tarvel/LedConfigDef.h"
#include "Tarvel/TarvelDevice.h"
#include "Tarvel/TypeDefine.h"
#include "utils/log.h"

namespace TextSender {

using FrameLimits::kFrameBufferSize;
using FrameLimits::kTextBudget;
using FrameLimits::kWorkBufferSize;

// Corners of the current line's area, inclusive, carried from line to line.
struct Corners {
    int iXB = 0;
    int iYB = 0;
    int iXE = 0;
    int iYE = 0;
};

// The text of one section as it goes into the record.
struct ShowText {
    UINT8 aui8Text[TARVEL_SECTION_TEXT_MAX];
    UINT32 uiLength;
};

// The screen the lines are laid out on and how the layout reports.
struct LineLayout {
    Layout::ScreenSize stScreen;
    Layout::Report stReport;
};

// Lays out line number iLineNo: alignment for static lines, its corners, and
// wrapping. Then adds its text to the budget iMsgLen and fills stText with the
// text while the budget holds (at most 461 bytes), else with nothing. False
// when the line cannot be laid out; the line is then left as the failing
// layout step left it. Log lines carry pszFunc as their function name.
bool LayOutLine(const LineLayout& layout, const char* pszFunc, const char* pDeviceIp, int iLineNo, CLineParam& line,
                Corners& stCorners, long long& iMsgLen, ShowText& stText);

// The closing line of a send: success as information, failure as an error.
void LogSendResult(const char* pszFunc, const char* pDeviceIp, bool bSent);

// Lays out the lines in order and packs one section per line into pWork from
// uiBeginPos on, until the generation's packing ends; the lines are rewritten
// as the layout does. False, at the first line that cannot be laid out, when
// nothing may be sent. The sender's own lines are logged only when the layout
// traces.
template <class Gen>
bool PackLines(const Gen& gen, const LineLayout& layout, const char* pDeviceIp, std::vector<CLineParam>& lines,
               UINT8* pWork, UINT32& uiBeginPos) {
    const bool bTrace = layout.stReport.bTrace;
    const size_t n = lines.size();
    Corners stCorners;
    long long iMsgLen = FrameLimits::kBudgetPerLine * static_cast<long long>(n) + FrameLimits::kBudgetStart;

    for (size_t i = 0; i < n; ++i) {
        CLineParam& line = lines[i];
        const int iLineNo = static_cast<int>(i + 1);
        typename Gen::Section stSection(static_cast<VXPR_INT32>(line.m_iSecFontSize), line.m_iDispIn,
                                        Gen::kSpeed, Gen::kWait);
        ShowText stText;
        if (bTrace) gen.BeforeLayout(pDeviceIp, line);
        if (!LayOutLine(layout, Gen::kFunc, pDeviceIp, iLineNo, line, stCorners, iMsgLen, stText)) {
            if (bTrace) LOG_INFO_AS(Gen::kFunc, "[WARN] Device[%s] param is err.", pDeviceIp);
            return false;
        }
        if (bTrace) gen.LogArea(pDeviceIp, stCorners);
        stSection.SetArea(static_cast<UINT8>(iLineNo), static_cast<UINT16>(stCorners.iXB),
                          static_cast<UINT16>(stCorners.iYB), static_cast<UINT16>(stCorners.iXE),
                          static_cast<UINT16>(stCorners.iYE), static_cast<UINT8>(line.m_iSecFontColor));
        stSection.SetWordContent(stText.aui8Text, stText.uiLength);
        if (!gen.PackSection(stSection, pWork, uiBeginPos)) break;
    }
    return true;
}

// One whole send of the lines through generation Gen; true when the screen
// received the frame and answered.
template <class Gen>
bool SendLines(const Gen& gen, const LineLayout& layout, char* pDeviceIp, std::vector<CLineParam>& lines) {
    if (pDeviceIp == nullptr) {
        LOG_ERROR_AS(Gen::kFunc, "no screen address, nothing sent.");
        return false;
    }
    gen.LogStart(pDeviceIp, static_cast<int>(lines.size()));

    UINT8 aui8Work[kWorkBufferSize];
    memset(aui8Work, 0, sizeof aui8Work);
    UINT32 uiBeginPos = 0;
    if (!PackLines(gen, layout, pDeviceIp, lines, aui8Work, uiBeginPos)) return false;

    typename Gen::Program stProgram(static_cast<UINT8>(lines.size()));
    stProgram.SetSectionContent(aui8Work, uiBeginPos);
    memset(aui8Work, 0, sizeof aui8Work);
    const int iProgLen = stProgram.PacketData(aui8Work, TARVEL_FRAME_CONTENT_MAX);
    const UINT32 uiContentLen = gen.WrapProgram(aui8Work, iProgLen > 0 ? static_cast<UINT32>(iProgLen) : 0U);

    typename Gen::Frame stSendFrame(TARVEL_CMD_DOWNLOAD, Gen::kRecvAddr);
    stSendFrame.SetFrameContent(aui8Work, uiContentLen);
    memset(aui8Work, 0, sizeof aui8Work);
    stSendFrame.PacketData(aui8Work, kFrameBufferSize);

    const bool bSent = gen.Deliver(pDeviceIp, aui8Work);
    LogSendResult(Gen::kFunc, pDeviceIp, bSent);
    return bSent;
}

// True when the generation's sender could lay out every line it would send
// of lines on that screen. Runs the sender's line loop on a copy of the lines
// without logging anything but the layout's reason for a refusal.
template <class Gen>
bool CanSendLines(const Gen& gen, const Layout::ScreenSize& stScreen, const char* pDeviceIp,
                  std::vector<CLineParam> lines) {
    const LineLayout layout = {stScreen, {pDeviceIp, false}};
    UINT8 aui8Work[kWorkBufferSize];
    memset(aui8Work, 0, sizeof aui8Work);
    UINT32 uiBeginPos = 0;
    return PackLines(gen, layout, pDeviceIp, lines, aui8Work, uiBeginPos);
}

// CanSendLines of each generation (TarvelDevice_SendV5.cpp, TarvelDevice_SendV6.cpp).
bool CanSendV5(const Layout::ScreenSize& stScreen, const char* pDeviceIp, const std::vector<CLineParam>& lines);
bool CanSendV6(const Layout::ScreenSize& stScreen, const char* pDeviceIp, const std::vector<CLineParam>& lines);

}  // namespace TextSender

#endif
