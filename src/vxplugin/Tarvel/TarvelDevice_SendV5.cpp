// V5 text sender: the lines as one V5 frame, program record inside, sent with
// the whole 536-byte buffer behind it.
#include "Tarvel/TarvelDevice.h"
#include "Tarvel/TextSender.h"

namespace {

struct V5Generation {
    typedef _tagDownloadSection Section;
    typedef _tagDownloadProg Program;
    typedef _tagSendFrame Frame;

    static constexpr const char* kFunc = "SendTextToLedByNetV5";
    static constexpr UINT8 kRecvAddr = 0;
    static constexpr VXPR_UINT8 kSpeed = 50;
    static constexpr VXPR_UINT8 kWait = 1;

    void LogStart(const char* pDeviceIp, int n) const {
        LOG_INFO_AS(kFunc, "Device[%s] start V5 to send text[size=%d] to led by net.", pDeviceIp, n);
    }

    void BeforeLayout(const char*, const CLineParam& line) const {
        LOG_INFO_AS(kFunc, "m_strDisContent is[%s]", line.m_strDisContent.c_str());
    }

    void LogArea(const char* pDeviceIp, const TextSender::Corners& c) const {
        LOG_INFO_AS(kFunc, "Device[%s] current Area deal [%d,%d]-[%d,%d]", pDeviceIp, c.iXB, c.iYB, c.iXE, c.iYE);
    }

    // The section record refuses to start with fewer than 28 bytes left in the
    // area; that line and all after it are dropped.
    bool PackSection(Section& stSection, UINT8* pWork, UINT32& uiBeginPos) const {
        return stSection.PacketData(pWork, TARVEL_PROG_SECTION_MAX, uiBeginPos) >= 0;
    }

    // The program record is the frame content as it stands.
    UINT32 WrapProgram(UINT8*, UINT32 uiProgLen) const { return uiProgLen; }

    bool Deliver(char* pDeviceIp, UINT8* pFrame) const {
        // On the stack: a heap block of this size would cost the thread's
        // allocator a sweep of its small free blocks at every send.
        char szDump[TextSender::kFrameBufferSize * kHexFormattedWidth + 1];
        HexDumpInto(pFrame, TextSender::kFrameBufferSize, true, szDump);
        LOG_INFO_AS(kFunc, "Send v5 Data[%s].", szDump);
        return CTarvelDevice::SendByNetwork(pDeviceIp, TARVEL_SCREEN_PORT, pFrame,
                                            static_cast<int>(TextSender::kFrameBufferSize), 1,
                                            FrameLimits::kScreenReplyLen);
    }
};

}  // namespace

bool TextSender::CanSendV5(const Layout::ScreenSize& stScreen, const char* pDeviceIp,
                           const std::vector<CLineParam>& lines) {
    return CanSendLines(V5Generation(), stScreen, pDeviceIp, lines);
}

bool CTarvelDevice::SendTextToLedByNetV5(char* pDeviceIp, std::vector<CLineParam>& lines) {
    try {
        // The frame does not carry the screen size, but the layout clips to it.
        TextSender::LineLayout layout = {{0, 0}, {m_strDevIp.c_str(), true}};
        {
            VXPR_Guard guard(&m_lockShowConfig);
            layout.stScreen = {m_iWidth.load(), m_iHeight.load()};
        }
        return TextSender::SendLines(V5Generation(), layout, pDeviceIp, lines);
    } catch (...) {
        LOG_ERROR("Device[%s] send failed: out of memory.", pDeviceIp);
        return false;
    }
}
