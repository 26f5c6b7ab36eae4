// The device's text senders: the lines built into one frame of the
// generation (FrameBuilder.h) for the screen of their document, and the frame
// handed to the device's screen link in one exchange. Nothing is retried.
#include "Tarvel/FrameBuilder.h"
#include "Tarvel/ScreenLink.h"
#include "Tarvel/TarvelDevice.h"
#include "utils/log.h"

bool CTarvelDevice::SendTextToLedByNetV5(char* pDeviceIp, std::vector<CLineParam>& lines,
                                         const Layout::ScreenSize& screen) {
    return SendLines(kGenerationV5, pDeviceIp, lines, screen);
}

bool CTarvelDevice::SendTextToLedByNetV6(char* pDeviceIp, std::vector<CLineParam>& lines,
                                         const Layout::ScreenSize& screen) {
    return SendLines(kGenerationV6, pDeviceIp, lines, screen);
}

bool CTarvelDevice::SendLines(const Generation& gen, char* pDeviceIp, std::vector<CLineParam>& lines,
                              const Layout::ScreenSize& screen) {
    if (pDeviceIp == nullptr) {
        LOG_ERROR_AS(gen.pszFunc, "no screen address, nothing sent.");
        return false;
    }
    FrameBuilder::Frame frame;
    if (!FrameBuilder::Build(gen, {screen.iWidth, screen.iHeight, pDeviceIp}, lines, frame)) return false;
    const bool bSent = m_pLink.load()->Exchange(pDeviceIp, FrameLimits::kScreenPort, frame.aui8Bytes,
                                                static_cast<int>(frame.uiLength), FrameLimits::kScreenReplyLen);
    FrameBuilder::LogSendResult(gen, pDeviceIp, bSent);
    return bSent;
}
