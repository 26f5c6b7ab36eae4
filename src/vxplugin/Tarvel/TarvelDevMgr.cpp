#include "Tarvel/TarvelDevMgr.h"

#include <new>

#include "Tarvel/TarvelDevice.h"
#include "utils/log.h"
#include "utils/log_lines.h"

CTarvelDevMgr& CTarvelDevMgr::Instance() {
    static CTarvelDevMgr gInstance;
    return gInstance;
}

VXPR_INT32 CTarvelDevMgr::Init() {
    LOG_INFO("Init CTarvelDevMgr.");
    VXPR_Guard guard(&m_lock4LedObj);
    m_deviceMap.clear();
    return 0;
}

VXPR_INT32 CTarvelDevMgr::UnInit() {
    LOG_INFO("Uninit CTarvelDevMgr.");
    VXPR_Guard guard(&m_lock4LedObj);
    m_deviceMap.clear();
    return 0;
}

VXPR_INT32 CTarvelDevMgr::CreateInstance(CDevBase** ppInstance) {
    if (ppInstance == nullptr) return -1;
    CTarvelDevice* pDevice = new (std::nothrow) CTarvelDevice();
    if (pDevice == nullptr) {
        LOG_INFO("[WARN] Create Instance failed to new memory.");
        return -1;
    }
    // The result is ignored, so a device whose address is still empty is handed out unregistered.
    AddDevice(pDevice);
    *ppInstance = pDevice;
    return 0;
}

VXPR_INT32 CTarvelDevMgr::DestroyInstance(CDevBase* pInstance) {
    CTarvelDevice* pDevice = dynamic_cast<CTarvelDevice*>(pInstance);
    // Must precede the delete, because DelDevice reads the address from the object.
    if (pDevice != nullptr) DelDevice(pDevice);
    LOG_INFO("Destroy device instance [0x%p].", static_cast<void*>(pInstance));
    delete pInstance;
    return 0;
}

VXPR_INT32 CTarvelDevMgr::AddDevice(CTarvelDevice* pDevice) {
    VXPR_Guard guard(&m_lock4LedObj);
    std::string key = pDevice->GetDeviceIP();
    if (key.empty()) {
        LOG_INFO("[WARN] Deviceid is empty. and AddDevice err.");
        return -1;
    }
    m_deviceMap.erase(key);
    m_deviceMap.insert(std::make_pair(key, pDevice));
    LOG_INFO(LOGLINE_DEVICE_ADDED, key.c_str());
    return 0;
}

VXPR_INT32 CTarvelDevMgr::DelDevice(CTarvelDevice* pDevice) {
    VXPR_Guard guard(&m_lock4LedObj);
    std::string key = pDevice->GetDeviceIP();
    if (key.empty()) {
        LOG_INFO("[WARN] Deviceid is empty, and delDevice suc.");
        return -1;
    }
    std::map<std::string, CTarvelDevice*>::iterator it = m_deviceMap.find(key);
    if (it == m_deviceMap.end()) {
        LOG_INFO("[WARN] Deviceid is not find");
        return -1;
    }
    m_deviceMap.erase(it);
    LOG_INFO("Device[%s] del suc.", key.c_str());
    return 0;
}

size_t CTarvelDevMgr::DeviceCount() {
    VXPR_Guard guard(&m_lock4LedObj);
    return m_deviceMap.size();
}
