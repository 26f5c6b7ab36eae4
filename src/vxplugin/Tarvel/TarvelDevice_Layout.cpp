// The layout members of the device: the free functions of Layout.h over the
// device's own screen size, naming its address in their log lines.
#include "Tarvel/Layout.h"
#include "Tarvel/TarvelDevice.h"

bool CTarvelDevice::CalcXYPoint(int& x, int& y, int& xx, int& yy, int& iFontSize, LED_PARAM_S stArea) {
    const Layout::ScreenSize screen = {m_iWidth.load(), m_iHeight.load()};
    return Layout::CalcXYPoint(screen, Layout::Report{m_strDevIp.c_str(), true}, x, y, xx, yy, iFontSize, stArea);
}

bool CTarvelDevice::GetverAlign(CLineParam& lineParam) {
    return Layout::GetverAlign(Layout::Report{m_strDevIp.c_str(), true}, lineParam);
}

bool CTarvelDevice::FillSpacesAndWrap(int iAreaHeight, int iAreaWidth, int iSize, std::string& strContent) {
    return Layout::FillSpacesAndWrap(Layout::Report{m_strDevIp.c_str(), true}, iAreaHeight, iAreaWidth, iSize,
                                     strContent);
}
