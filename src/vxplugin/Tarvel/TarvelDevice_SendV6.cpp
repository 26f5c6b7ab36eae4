// V6 text sender: the lines as one V6 frame, the program record wrapped in a
// set-parameter record with the screen size; only the frame itself is sent.
#include <string.h>

#include "Tarvel/TarvelDevice.h"
#include "Tarvel/TextSender.h"

namespace {

// Offset of the frame's 32-bit content length.
const size_t kTotalLenOffset = 14;

struct V6Generation {
    typedef _tagDownloadSectionT2 Section;
    typedef _tagDownloadProgT2 Program;
    typedef _tagSendFrameT2 Frame;

    static constexpr const char* kFunc = "SendTextToLedByNetV6";
    static constexpr UINT8 kRecvAddr = 1;
    static constexpr VXPR_UINT8 kSpeed = 10;
    static constexpr VXPR_UINT8 kWait = 3;

    VXPR_INT32 iWidth;
    VXPR_INT32 iHeight;

    void LogStart(const char* pDeviceIp, int n) const {
        LOG_INFO_AS(kFunc, "Device[%s] start V6 to send text[size=%d] to led by net.", pDeviceIp, n);
    }

    void BeforeLayout(const char*, const CLineParam&) const {}

    void LogArea(const char* pDeviceIp, const TextSender::Corners& c) const {
        LOG_INFO_AS(kFunc, "Device[%s] send to device beginxy[%d,%d]-endxy[%d,%d]", pDeviceIp, c.iXB, c.iYB, c.iXE,
                    c.iYE);
    }

    // No room check here: every line is laid out, and the program record
    // carries only the first 487 packed bytes, so packing ends once they are full.
    bool PackSection(Section& stSection, UINT8* pWork, UINT32& uiBeginPos) const {
        if (uiBeginPos < TARVEL_PROG_SECTION_MAX) stSection.PacketData(pWork, TARVEL_PROG_SECTION_MAX, uiBeginPos);
        return true;
    }

    UINT32 WrapProgram(UINT8* pWork, UINT32 uiProgLen) const {
        _tagSetParamT2 stSetParam(static_cast<UINT16>(iWidth), static_cast<UINT16>(iHeight));
        stSetParam.SetProContent(pWork, uiProgLen);
        memset(pWork, 0, TextSender::kWorkBufferSize);
        const int iLen = stSetParam.PacketData(pWork, TextSender::kWorkBufferSize);
        return iLen > 0 ? static_cast<UINT32>(iLen) : 0U;
    }

    bool Deliver(char* pDeviceIp, UINT8* pFrame) const {
        const UINT32 uiDumpLen = TextSender::kFrameBufferSize;
        // On the stack: heap blocks of these sizes would cost the thread's
        // allocator a sweep of its small free blocks at every send.
        char szFormatted[TextSender::kFrameBufferSize * kHexFormattedWidth + 1];
        char szPlain[TextSender::kFrameBufferSize * kHexPlainWidth + 1];
        HexDumpInto(pFrame, uiDumpLen, true, szFormatted);
        HexDumpInto(pFrame, uiDumpLen, false, szPlain);
        UINT32 iProTotalLength = 0;
        for (size_t k = 0; k < 4; ++k) {
            const UINT8 b = pFrame[kTotalLenOffset + k];
            LOG_INFO_AS(kFunc, "******************get  t8[%d].", static_cast<int>(b));
            iProTotalLength |= static_cast<UINT32>(b) << (8 * k);
        }
        LOG_INFO_AS(kFunc, "Send v6 Data[%s] orinal Date is [%s] ProTotalLength is[%d].", szFormatted, szPlain,
                    static_cast<int>(iProTotalLength));

        // The frame is its content plus 24 bytes of header, check and tail.
        UINT32 iTotalLength = iProTotalLength + TARVEL_FRAME_OVERHEAD;
        if (iTotalLength > uiDumpLen) iTotalLength = uiDumpLen;
        UINT8 isendContenttest[TextSender::kFrameBufferSize];
        memset(isendContenttest, 0, sizeof isendContenttest);
        memcpy(isendContenttest, pFrame, iTotalLength);
        return CTarvelDevice::SendByNetwork(pDeviceIp, TARVEL_SCREEN_PORT, isendContenttest,
                                            static_cast<int>(iTotalLength), 1,
                                            FrameLimits::kScreenReplyLen);
    }
};

}  // namespace

bool TextSender::CanSendV6(const Layout::ScreenSize& stScreen, const char* pDeviceIp,
                           const std::vector<CLineParam>& lines) {
    V6Generation stGen;
    stGen.iWidth = stScreen.iWidth;
    stGen.iHeight = stScreen.iHeight;
    return CanSendLines(stGen, stScreen, pDeviceIp, lines);
}

bool CTarvelDevice::SendTextToLedByNetV6(char* pDeviceIp, std::vector<CLineParam>& lines) {
    try {
        V6Generation stGen;
        {
            // Width and height of one configuration, for the layout and the frame.
            VXPR_Guard guard(&m_lockShowConfig);
            stGen.iWidth = m_iWidth.load();
            stGen.iHeight = m_iHeight.load();
        }
        const TextSender::LineLayout layout = {{stGen.iWidth, stGen.iHeight}, {m_strDevIp.c_str(), true}};
        return TextSender::SendLines(stGen, layout, pDeviceIp, lines);
    } catch (...) {
        LOG_ERROR("Device[%s] send failed: out of memory.", pDeviceIp);
        return false;
    }
}
