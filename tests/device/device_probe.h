// Reaches the protected state of a display device for inspection.
#ifndef TESTS_DEVICE_PROBE_H
#define TESTS_DEVICE_PROBE_H

#include "Tarvel/TarvelDevice.h"

struct DeviceProbe : CTarvelDevice {
    using CTarvelDevice::m_bIsLogin;
    using CTarvelDevice::m_bThreadStart;
    using CTarvelDevice::m_hFrushThread;
    using CTarvelDevice::m_iHeight;
    using CTarvelDevice::m_iPort;
    using CTarvelDevice::m_iWidth;
    using CTarvelDevice::m_lockShowConfig;
    using CTarvelDevice::m_strDevIp;
    using CTarvelDevice::m_strProtoType;
    using CTarvelDevice::m_vvlp;

    size_t QueueLength() {
        VXPR_Guard guard(&m_lockShowConfig);
        return m_vvlp.size();
    }
};

// A one-line list whose text marks it.
inline std::vector<CLineParam> Lines(const std::string& text, size_t count = 1) {
    std::vector<CLineParam> lines(count);
    for (CLineParam& l : lines) l.m_strDisContent = l.m_strSec = text;
    return lines;
}

#endif
