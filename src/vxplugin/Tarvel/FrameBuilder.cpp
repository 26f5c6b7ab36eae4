// The steps of a send that both generations share: the line loop with its
// layout and text budget, and the nesting of sections, program record and
// frame.
#include "Tarvel/FrameBuilder.h"

#include <string.h>

#include <algorithm>
#include <climits>
#include <string>

#include "Tarvel/DocumentObserver.h"
#include "Tarvel/Generation.h"
#include "Tarvel/Layout.h"
#include "utils/log.h"
#include "utils/log_lines.h"

namespace FrameBuilder {

namespace {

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

// Pixel count of the inclusive range [iBegin, iEnd].
int Span(int iBegin, int iEnd) {
    long long v = static_cast<long long>(iEnd) - iBegin + 1;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// What a line gave the frame, for the reports once every line is packed.
struct PackedSection {
    int iLine;
    UINT32 uiStart;   // where the section begins among the packed sections
    UINT32 uiLength;  // header and text
};

Layout::LineGeometry Geometry(const LineLayout& layout, const Corners& c, int iFontSize, const LED_PARAM_S& stArea) {
    return Layout::LineGeometry{
        c.iXB, c.iYB, c.iXE, c.iYE, iFontSize, stArea, layout.stScreen.iWidth, layout.stScreen.iHeight};
}

// Lays out line number iLineNo: alignment for static lines, its corners, and
// wrapping. Then adds its text to the budget iMsgLen and fills stText with the
// text while the budget holds (at most 461 bytes), else with nothing. False
// when the line cannot be laid out; the line is then left as the failing
// layout step left it.
bool LayOutLine(const Generation& gen, const LineLayout& layout, int iLineNo, CLineParam& line, Corners& stCorners,
                long long& iMsgLen, ShowText& stText, DocumentReport::Observer* pObserver) {
    memset(stText.aui8Text, 0, sizeof stText.aui8Text);
    stText.uiLength = 0;
    const bool bTrace = layout.stReport.bTrace;
    const char* pDeviceIp = layout.stReport.pszDevIp;
    const int iFontSzie = static_cast<int>(line.m_iSecFontSize);
    const int iLine = iLineNo - 1;

    // Only static text is aligned; moving text is drawn from the area's left edge.
    if (line.m_iDispIn == TRDeviceShowMode_STATIC) {
        const VXPR_INT32 iFromX = line.stArea.iXBegin;
        Layout::GetverAlign(layout.stReport, line);
        if (pObserver != nullptr && line.stArea.iXBegin != iFromX) {
            pObserver->Aligned(DocumentReport::AlignedLine{iLine, iFromX, line.stArea.iXBegin, line.m_iCenterStyle});
        }
    } else if (pObserver != nullptr && (line.m_iCenterStyle == 1 || line.m_iCenterStyle == 2)) {
        pObserver->NotAligned(DocumentReport::UnalignedLine{iLine, line.m_iCenterStyle});
    }

    if (bTrace) LOG_INFO_AS(gen.pszFunc, "Device current point is [%d,%d]", stCorners.iXB, stCorners.iXE);
    Layout::Fault fault = Layout::Fault::FontTooSmall;
    if (!Layout::CalcXYPoint(layout.stScreen, layout.stReport, stCorners.iXB, stCorners.iYB, stCorners.iXE,
                             stCorners.iYE, iFontSzie, line.stArea, &fault) ||
        !Layout::FillSpacesAndWrap(layout.stReport, Span(stCorners.iYB, stCorners.iYE),
                                   Span(stCorners.iXB, stCorners.iXE), iFontSzie / 2, line.m_strDisContent, &fault)) {
        if (pObserver != nullptr)
            pObserver->CannotLayOut(
                DocumentReport::LayoutFailure{iLine, fault, Geometry(layout, stCorners, iFontSzie, line.stArea)});
        return false;
    }
    const std::string& strText = line.m_strDisContent;
    if (pObserver != nullptr) {
        pObserver->LaidOut(
            DocumentReport::LaidOutLine{iLine, Geometry(layout, stCorners, iFontSzie, line.stArea), strText});
    }

    iMsgLen += static_cast<long long>(strText.size());
    const bool bWithinBudget = iMsgLen <= FrameLimits::kTextBudget;
    if (bWithinBudget) {
        size_t uiCopy = strText.size() < sizeof stText.aui8Text ? strText.size() : sizeof stText.aui8Text;
        memcpy(stText.aui8Text, strText.data(), uiCopy);
    }
    if (bTrace) {
        LOG_INFO_AS(gen.pszFunc, "Device[%s] [line=%d,txt=%s] send content.", pDeviceIp, iLineNo, strText.c_str());
    }
    // The section carries the text up to its first zero byte.
    stText.uiLength =
        static_cast<UINT32>(strnlen(reinterpret_cast<const char*>(stText.aui8Text), sizeof stText.aui8Text));
    if (pObserver != nullptr && stText.uiLength < strText.size()) {
        pObserver->SectionText(DocumentReport::SectionTextFit{iLine, strText.size(), stText.uiLength, !bWithinBudget});
    }
    return true;
}

// What the frame makes of the packed sections and of values wider than their
// fields, told to the observer.
void ReportFrame(const Generation& gen, const LineLayout& layout, const std::vector<CLineParam>& lines,
                 const std::vector<PackedSection>& packed, DocumentReport::Observer& observer) {
    const size_t n = lines.size();
    for (const PackedSection& p : packed) {
        const UINT32 uiCarried =
            p.uiStart >= gen.uiSectionRoom ? 0U : std::min(p.uiLength, gen.uiSectionRoom - p.uiStart);
        if (uiCarried < p.uiLength)
            observer.SectionRoom(
                DocumentReport::SectionRoomFit{p.iLine, p.uiLength, uiCarried, gen.uiSectionRoom, false});
    }
    if (n > 0xFF) observer.SectionCount(DocumentReport::SectionCountField{n, static_cast<unsigned>(n & 0xFF)});
    const int iWidth = layout.stScreen.iWidth;
    const int iHeight = layout.stScreen.iHeight;
    if (gen.WrapProgram != nullptr && ((iWidth & 0xFFFF) != iWidth || (iHeight & 0xFFFF) != iHeight)) {
        observer.ScreenSizeTold(DocumentReport::ScreenSizeField{iWidth, iHeight, static_cast<unsigned>(iWidth & 0xFFFF),
                                                                static_cast<unsigned>(iHeight & 0xFFFF)});
    }
    for (size_t i = 0; i < n; ++i) {
        const VXPR_UINT32 uiSize = lines[i].m_iSecFontSize;
        if (uiSize > 0xFF)
            observer.FontSizeTold(DocumentReport::FontSizeField{static_cast<int>(i), uiSize, uiSize & 0xFF});
    }
}

// Lays out the lines in order and packs one section per line into pWork from
// uiBeginPos on, while the generation goes on packing; the lines are rewritten
// as the layout does. False, at the first line that cannot be laid out, when
// nothing may be sent (an observer that wants everything sees every line
// laid out first). The sender's own lines are logged only when the layout
// traces.
bool PackLines(const Generation& gen, const LineLayout& layout, std::vector<CLineParam>& lines, UINT8* pWork,
               UINT32& uiBeginPos, const Watch& watch) {
    const bool bTrace = layout.stReport.bTrace;
    const char* pDeviceIp = layout.stReport.pszDevIp;
    DocumentReport::Observer* pObserver = watch.pObserver;
    const bool bEverything = pObserver != nullptr && pObserver->WantsEverything();
    const size_t n = lines.size();
    Corners stCorners;
    long long iMsgLen = FrameLimits::kBudgetPerLine * static_cast<long long>(n) + FrameLimits::kBudgetStart;
    bool bAllLaidOut = true;
    std::vector<PackedSection> packed;

    for (size_t i = 0; i < n; ++i) {
        if (watch.pSkip != nullptr && i < watch.pSkip->size() && (*watch.pSkip)[i]) {
            bAllLaidOut = false;
            continue;
        }
        CLineParam& line = lines[i];
        const int iLineNo = static_cast<int>(i + 1);
        ShowText stText;
        if (bTrace && gen.pszLineText != nullptr) {
            LOG_INFO_WITH(gen.pszFunc, gen.pszLineText, line.m_strDisContent.c_str());
        }
        if (!LayOutLine(gen, layout, iLineNo, line, stCorners, iMsgLen, stText, pObserver)) {
            if (bTrace) LOG_INFO_AS(gen.pszFunc, LOGLINE_NOT_LAID_OUT, pDeviceIp);
            if (!bEverything) return false;
            bAllLaidOut = false;
            continue;
        }
        if (bTrace) {
            LOG_INFO_WITH(gen.pszFunc, gen.pszAreaText, pDeviceIp, stCorners.iXB, stCorners.iYB, stCorners.iXE,
                          stCorners.iYE);
        }
        const SectionValues values = {static_cast<VXPR_INT32>(line.m_iSecFontSize),
                                      line.m_iDispIn,
                                      gen.ui8Speed,
                                      gen.ui8Wait,
                                      static_cast<UINT8>(iLineNo),
                                      static_cast<UINT16>(stCorners.iXB),
                                      static_cast<UINT16>(stCorners.iYB),
                                      static_cast<UINT16>(stCorners.iXE),
                                      static_cast<UINT16>(stCorners.iYE),
                                      static_cast<UINT8>(line.m_iSecFontColor),
                                      stText.aui8Text,
                                      stText.uiLength};
        // A full section area takes no more sections; a V5 section record
        // also refuses to start with fewer than 28 bytes left.
        const UINT32 uiStart = uiBeginPos;
        const bool bPacked =
            uiBeginPos < TARVEL_PROG_SECTION_MAX && gen.records.PackSection(values, pWork, uiBeginPos) >= 0;
        if (bPacked) {
            packed.push_back(PackedSection{static_cast<int>(i), uiStart, TARVEL_SECTION_HEAD_LEN + stText.uiLength});
        } else if (pObserver != nullptr) {
            pObserver->SectionRoom(DocumentReport::SectionRoomFit{static_cast<int>(i),
                                                                  TARVEL_SECTION_HEAD_LEN + stText.uiLength, 0,
                                                                  gen.uiSectionRoom, gen.bNoRoomEndsLines});
        }
        if (!bPacked && gen.bNoRoomEndsLines) break;
    }
    if (pObserver != nullptr && bAllLaidOut) ReportFrame(gen, layout, lines, packed, *pObserver);
    return bAllLaidOut;
}

}  // namespace

bool Build(const Generation& gen, const ScreenGeometry& screen, std::vector<CLineParam>& lines, Frame& frame,
           const Watch& watch) {
    memset(frame.aui8Bytes, 0, sizeof frame.aui8Bytes);
    frame.uiLength = 0;
    LOG_INFO_WITH(gen.pszFunc, gen.pszStartText, screen.pszDevIp, static_cast<int>(lines.size()));

    const LineLayout layout = {{screen.iWidth, screen.iHeight}, {screen.pszDevIp, true}};
    UINT8 aui8Work[FrameLimits::kWorkBufferSize];
    memset(aui8Work, 0, sizeof aui8Work);
    UINT32 uiBeginPos = 0;
    if (!PackLines(gen, layout, lines, aui8Work, uiBeginPos, watch)) return false;

    const UINT32 uiProgLen = gen.records.PackProgram(static_cast<UINT8>(lines.size()), aui8Work, uiBeginPos);
    const UINT32 uiContentLen =
        gen.WrapProgram != nullptr ? gen.WrapProgram(screen.iWidth, screen.iHeight, aui8Work, uiProgLen) : uiProgLen;
    const UINT32 uiFrameLen = gen.records.PackFrame(gen.ui8RecvAddr, aui8Work, uiContentLen, frame.aui8Bytes);
    gen.LogFrame(gen, frame.aui8Bytes);
    frame.uiLength = gen.bSendsWholeBuffer ? FrameLimits::kFrameBufferSize : uiFrameLen;
    return true;
}

bool CanBuild(const Generation& gen, const ScreenGeometry& screen, const std::vector<CLineParam>& lines,
              const Watch& watch) {
    const LineLayout layout = {{screen.iWidth, screen.iHeight}, {screen.pszDevIp, false}};
    std::vector<CLineParam> copy(lines);
    UINT8 aui8Work[FrameLimits::kWorkBufferSize];
    memset(aui8Work, 0, sizeof aui8Work);
    UINT32 uiBeginPos = 0;
    return PackLines(gen, layout, copy, aui8Work, uiBeginPos, watch);
}

#pragma GCC diagnostic push
// The success line keeps its historic "% s"; the blank flag has no effect on %s.
#pragma GCC diagnostic ignored "-Wformat"
void LogSendResult(const Generation& gen, const char* pszDevIp, bool bSent) {
    if (bSent) {
        LOG_INFO_AS(gen.pszFunc, LOGLINE_SEND_SUCCEEDED, pszDevIp);
    } else {
        LOG_ERROR_AS(gen.pszFunc, LOGLINE_SEND_FAILED, pszDevIp);
    }
}
#pragma GCC diagnostic pop

}  // namespace FrameBuilder
