// Process-wide manager of the display devices: creates and destroys them and
// keeps a registry of them by screen address.
#ifndef TARVEL_DEV_MGR_H
#define TARVEL_DEV_MGR_H

#include <map>
#include <string>

#include "vxpr.h"

class CDevBase;
class CTarvelDevice;

class CTarvelDevMgr {
public:
    static CTarvelDevMgr& Instance();

    VXPR_INT32 Init();
    VXPR_INT32 UnInit();
    VXPR_INT32 CreateInstance(CDevBase** ppInstance);
    VXPR_INT32 DestroyInstance(CDevBase* pInstance);
    VXPR_INT32 AddDevice(CTarvelDevice* pDevice);
    VXPR_INT32 DelDevice(CTarvelDevice* pDevice);

    // Number of registered devices.
    size_t DeviceCount();

private:
    CTarvelDevMgr() {}
    CTarvelDevMgr(const CTarvelDevMgr&) = delete;
    CTarvelDevMgr& operator=(const CTarvelDevMgr&) = delete;

    VXPR_Mutex m_lock4LedObj;                           // guards m_deviceMap
    std::map<std::string, CTarvelDevice*> m_deviceMap;  // not owning
};

#endif
