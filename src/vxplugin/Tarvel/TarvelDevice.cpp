// Construction, destruction and the display queue of a screen's device object.
#include "Tarvel/TarvelDevice.h"

#include "utils/log.h"

CTarvelDevice::CTarvelDevice()
    : m_hFrushThread(VXPR_INVALID_HANDLE),
      m_bThreadStart(false),
      m_bIsLogin(false),
      m_iPort(TARVEL_SCREEN_PORT),
      m_iWidth(0),
      m_iHeight(0) {
    CDevConnect::Bind(this);
    CDevConfig::Bind(this);
    CDevControl::Bind(this);
    CDevStatus::Bind(this);
    CDevManage::Bind(this);
    m_strDevIp = "";
    m_strDevType = "";
    m_strProtoType = "T1";
    LOG_INFO("create a device inst");
}

CTarvelDevice::~CTarvelDevice() {
    // The flush thread uses this object until it ends: stop it before any field goes.
    StopFlushThread();
}

void CTarvelDevice::StopFlushThread() {
    m_bIsLogin = false;
    m_bThreadStart = false;
    if (m_hFrushThread != VXPR_INVALID_HANDLE) {
        VXPR_Thread_Wait(m_hFrushThread);
        m_hFrushThread = VXPR_INVALID_HANDLE;
    }
}

void CTarvelDevice::PushVector(const std::vector<CLineParam>& vlp) {
    VXPR_Guard guard(&m_lockShowConfig);
    if (!vlp.empty()) m_vvlp.push_back(vlp);
}

bool CTarvelDevice::PopVector(std::vector<CLineParam>& vlp) {
    VXPR_Guard guard(&m_lockShowConfig);
    if (m_vvlp.empty()) return false;
    vlp.swap(m_vvlp.front());
    m_vvlp.pop_front();
    return true;
}

std::string CTarvelDevice::GetDeviceIP() const {
    VXPR_Guard guard(&m_lockShowConfig);
    return m_strDevIp;
}
