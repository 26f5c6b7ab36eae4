// A device whose screen size a layout test sets directly.
#ifndef TESTS_LAYOUT_DEVICE_H
#define TESTS_LAYOUT_DEVICE_H

#include "Tarvel/TarvelDevice.h"

struct LayoutDevice : CTarvelDevice {
    using CTarvelDevice::m_iHeight;
    using CTarvelDevice::m_iWidth;
    using CTarvelDevice::m_strDevIp;

    LayoutDevice(int iWidth, int iHeight) {
        m_iWidth = iWidth;
        m_iHeight = iHeight;
        m_strDevIp = "127.0.6.250";
    }
};

#endif
