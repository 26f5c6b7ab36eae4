/*
 * Puts a device's management operations behind a function table that forwards to a virtual facade,
 * whose defaults answer DEV_ERR_NOT_SUPPORT. Bind registers facade and table with the device under
 * one key, and the table functions look the facade up again by that key. An upgrade spans two
 * calls: a successful start leaves the host holding an allocated record, and the stop that reaches
 * the facade frees it. The callback map is a separate path, keyed by upgrade handle and usable
 * once Bind has run.
 */
#include "DevPlus/DevPlus_Manage.h"

#include <new>

#include "DevPlus/DevPlus_Dispatch.h"

CDevManage::CDevManage() : m_pDevBase(nullptr) {}

CDevManage::~CDevManage() {
    m_pDevBase = nullptr;
    m_mapUpgradeCallBack.clear();
}

DEV_INT CDevManage::GetDevTime(LPDEV_TIME) { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CDevManage::SetDevTime(DEV_TIME) { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CDevManage::Restart() { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CDevManage::StartUpgrade(DEV_STR, DevUpgradeCallBack, void*, DEV_HANDLE*) { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CDevManage::StopUpgrade(DEV_HANDLE) { return DEV_ERR_NOT_SUPPORT; }

void CDevManage::Bind(CDevBase* pDev) {
    m_pDevBase = pDev;
    // The cast drops const only to fit the parameter; the table is a const object, so writing
    // through this pointer would be undefined.
    pDev->AddImplement(DEV_IKEY_MANAGE, this, const_cast<DEV_MANAGE_INTF*>(&manageIntf));
}

void CDevManage::SetUpgradeCallBack(DEV_HANDLE hUpgrade, DevUpgradeCallBack pfun, void* pUserData) {
    if (m_pDevBase == nullptr) return;
    if (pfun == nullptr) {
        m_mapUpgradeCallBack.erase(hUpgrade);
        return;
    }
    // The function is stored as a plain pointer, so it must be cast back to exactly
    // DevUpgradeCallBack before it is called.
    tagDEVPLUS_CALLBACK_INFO info = {reinterpret_cast<void*>(pfun), pUserData};
    m_mapUpgradeCallBack.insert(std::make_pair(hUpgrade, info));  // an existing entry stays
}

void CDevManage::InvokeUpgradeCallBack(DEV_HANDLE hUpgrade, int nProgress) {
    if (m_pDevBase == nullptr) return;
    std::map<void*, tagDEVPLUS_CALLBACK_INFO>::const_iterator it = m_mapUpgradeCallBack.find(hUpgrade);
    if (it == m_mapUpgradeCallBack.end() || it->second.pFunc == nullptr) return;
    reinterpret_cast<DevUpgradeCallBack>(it->second.pFunc)(hUpgrade, nProgress, it->second.pUserData);
}

CDevManage* GetDevManage(DEV_HANDLE hDevice) { return DevPlusFindFacade<CDevManage>(hDevice, DEV_IKEY_MANAGE); }

void DevUpgradeCallBackImpl(DEV_HANDLE, int nProgress, void* pUserData) {
    if (pUserData == nullptr) {
        LOG_ERRCODE(DEV_ERR_NULL_HANDLE);
        return;
    }
    tagDEVPLUS_UPGRADE_INFO* pInfo = static_cast<tagDEVPLUS_UPGRADE_INFO*>(pUserData);
    if (pInfo->stCallBack.pFunc != nullptr) {
        // Passes the record, not the device's own handle, so the host sees the same handle that
        // its start call returned.
        reinterpret_cast<DevUpgradeCallBack>(pInfo->stCallBack.pFunc)(pInfo, nProgress, pInfo->stCallBack.pUserData);
    }
}

namespace {

DEV_INT GetDevTimeImpl(DEV_HANDLE hDevice, LPDEV_TIME lptime) {
    // The function name is taken outside the lambda; inside, it would name the lambda's call
    // operator instead of this function.
    return DevPlusDispatch<CDevManage>(__FUNCTION__, hDevice, DEV_IKEY_MANAGE,
                                       [&](CDevManage* f) { return f->GetDevTime(lptime); });
}

DEV_INT SetDevTimeImpl(DEV_HANDLE hDevice, DEV_TIME ttime) {
    return DevPlusDispatch<CDevManage>(__FUNCTION__, hDevice, DEV_IKEY_MANAGE,
                                       [&](CDevManage* f) { return f->SetDevTime(ttime); });
}

DEV_INT RestartImpl(DEV_HANDLE hDevice) {
    return DevPlusDispatch<CDevManage>(__FUNCTION__, hDevice, DEV_IKEY_MANAGE,
                                       [&](CDevManage* f) { return f->Restart(); });
}

// The host gets its own upgrade record as the handle; the device's handle is
// kept inside it, and progress reaches the host through DevUpgradeCallBackImpl.
DEV_INT StartUpgradeImpl(DEV_HANDLE hDevice, DEV_STR szFile, DevUpgradeCallBack pfun, void* pUserData,
                         DEV_HANDLE* phUpgrade) {
    return DevPlusDispatch<CDevManage>(__FUNCTION__, hDevice, DEV_IKEY_MANAGE, [&](CDevManage* f) -> DEV_INT {
        if (phUpgrade == nullptr) {  // the record would have no owner
            LOG_ERRCODE_AS("StartUpgradeImpl", DEV_ERR_NULL_PARAM);
            return DEV_ERR_NULL_PARAM;
        }
        tagDEVPLUS_UPGRADE_INFO* pInfo = new (std::nothrow) tagDEVPLUS_UPGRADE_INFO;
        if (pInfo == nullptr) {
            LOG_ERRCODE_AS("StartUpgradeImpl", DEV_ERR_NEW_MEMORY);
            return DEV_ERR_NEW_MEMORY;
        }
        // The record is filled before the device starts, since progress may arrive before
        // StartUpgrade returns and the relay reads the callback from it.
        pInfo->hDevice = hDevice;
        pInfo->hUpgrade = nullptr;
        pInfo->stCallBack.pFunc = reinterpret_cast<void*>(pfun);
        pInfo->stCallBack.pUserData = pUserData;
        DEV_INT result = f->StartUpgrade(szFile, DevUpgradeCallBackImpl, pInfo, &pInfo->hUpgrade);
        if (result == 0) {
            *phUpgrade = pInfo;
        } else {
            // On failure the host's handle is left unwritten and the record is gone, so a device
            // that returns non-zero must not report progress with it afterwards.
            delete pInfo;
        }
        return result;
    });
}

DEV_INT StopUpgradeImpl(DEV_HANDLE hUpgrade) {
    if (hUpgrade == nullptr) {
        LOG_ERRCODE(DEV_ERR_NULL_HANDLE);
        return DEV_ERR_NULL_HANDLE;
    }
    // Only a handle from StartUpgradeImpl fits here, and it is dead once the facade has been
    // reached, even if the device's stop returned an error.
    tagDEVPLUS_UPGRADE_INFO* pInfo = static_cast<tagDEVPLUS_UPGRADE_INFO*>(hUpgrade);
    // Set only when the lambda runs, because the result alone cannot tell a missing facade from an
    // error the facade returned.
    bool bFound = false;
    DEV_INT result = DevPlusDispatch<CDevManage>(__FUNCTION__, pInfo->hDevice, DEV_IKEY_MANAGE, [&](CDevManage* f) {
        bFound = true;
        return f->StopUpgrade(pInfo->hUpgrade);
    });
    if (bFound) delete pInfo;  // without a facade the record stays with the host
    return result;
}

}  // namespace

// Filled by position, so the order must follow the members of DEV_MANAGE_INTF.
const DEV_MANAGE_INTF manageIntf = {GetDevTimeImpl, SetDevTimeImpl, RestartImpl, StartUpgradeImpl, StopUpgradeImpl};
