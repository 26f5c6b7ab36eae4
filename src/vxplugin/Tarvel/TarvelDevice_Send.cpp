// The device's text senders: the lines built into one frame of the screen's
// generation (FrameBuilder.h) for the screen's size, and the frame handed to
// the device's screen link in one exchange. Nothing is retried.
#include "Tarvel/FrameBuilder.h"
#include "Tarvel/ScreenLink.h"
#include "Tarvel/TarvelDevice.h"
#include "utils/log.h"

bool CTarvelDevice::SendTextToLedByNetV5(char* pDeviceIp, std::vector<CLineParam>& lines) {
    return SendLines(kGenerationV5, pDeviceIp, lines);
}

bool CTarvelDevice::SendTextToLedByNetV6(char* pDeviceIp, std::vector<CLineParam>& lines) {
    return SendLines(kGenerationV6, pDeviceIp, lines);
}

bool CTarvelDevice::SendLines(const Generation& gen, char* pDeviceIp, std::vector<CLineParam>& lines) {
    if (pDeviceIp == nullptr) {
        LOG_ERROR_AS(gen.pszFunc, "no screen address, nothing sent.");
        return false;
    }
    // Width and height of one configuration, for the layout and the frame.
    FrameBuilder::ScreenGeometry screen = {0, 0, pDeviceIp};
    {
        VXPR_Guard guard(&m_lockShowConfig);
        screen.iWidth = m_iWidth.load();
        screen.iHeight = m_iHeight.load();
    }
    FrameBuilder::Frame frame;
    if (!FrameBuilder::Build(gen, screen, lines, frame)) return false;
    const bool bSent = m_pLink.load()->Exchange(pDeviceIp, TARVEL_SCREEN_PORT, frame.aui8Bytes,
                                                static_cast<int>(frame.uiLength), FrameLimits::kScreenReplyLen);
    FrameBuilder::LogSendResult(gen, pDeviceIp, bSent);
    return bSent;
}
