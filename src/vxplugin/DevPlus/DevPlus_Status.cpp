/*
 * Carries status queries from the host to a device's facade and status events from the device back
 * to the host. Bind must come first: it stores the device pointer that registration and invocation
 * both test, and registers the facade with its table. Host calls enter through the table and are
 * dispatched to virtual methods, of which only the status callback registration has a working
 * default. Events go the other way, through the callback pair kept in one atomic slot.
 */
#include "DevPlus/DevPlus_Status.h"

#include "DevPlus/DevPlus_Dispatch.h"

CDevStatus::CDevStatus() : m_pDevBase(nullptr), m_stCallBack(NULL_CALLBACK_INFO) {}

CDevStatus::~CDevStatus() { m_pDevBase = nullptr; }

DEV_INT CDevStatus::SetStatusCallBack(DevStatusCallBack pfun, void* pUserData) {
    // Before Bind the callback is refused rather than kept, so a host that registers too early
    // must register again.
    if (m_pDevBase == nullptr) return DEV_ERR_NOT_INIT;
    // A null function is stored like any other and so switches the callback off; the pair is
    // replaced whole, user data included.
    m_stCallBack.store(tagDEVPLUS_CALLBACK_INFO{reinterpret_cast<void*>(pfun), pUserData});
    return 0;
}

DEV_INT CDevStatus::GetStatus(DEV_CHAR*, DEV_INT, DEV_INT*, DEV_CHAR*) { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CDevStatus::SetStatus(DEV_CHAR*, DEV_INT, DEV_INT) { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CDevStatus::SetWorkStatusCallBack(WorkStatusCallBack, void*) { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CDevStatus::GetWorkStatus(DEV_STR, DEV_INT) { return DEV_ERR_NOT_SUPPORT; }

void CDevStatus::Bind(CDevBase* pDev) {
    m_pDevBase = pDev;
    pDev->AddImplement(DEV_IKEY_STATUS, this, const_cast<DEV_STATUS_INTF*>(&statusIntf));
}

void CDevStatus::InvokeStatusCallBack(DEV_CHAR* szPhysicalId, DEV_INT nStatusType, DEV_INT nStatusValue,
                                      DEV_STR szInfo) {
    if (m_pDevBase == nullptr) return;
    // Loaded once into a local, so the null test and the call use the same pair even if the host
    // replaces it in between. A callback already loaded can therefore still run just after its
    // replacement.
    tagDEVPLUS_CALLBACK_INFO cb = m_stCallBack.load();
    if (cb.pFunc == nullptr) return;
    // The host gets the bound device pointer as its device handle.
    reinterpret_cast<DevStatusCallBack>(cb.pFunc)(m_pDevBase, szPhysicalId, nStatusType, nStatusValue, szInfo,
                                                  cb.pUserData);
}

CDevStatus* GetDevStatus(DEV_HANDLE hDevice) { return DevPlusFindFacade<CDevStatus>(hDevice, DEV_IKEY_STATUS); }

namespace {

DEV_INT SetStatusCallBackImpl(DEV_HANDLE hDevice, DevStatusCallBack pfun, void* pUserData) {
    return DevPlusDispatch<CDevStatus>(__FUNCTION__, hDevice, DEV_IKEY_STATUS,
                                       [&](CDevStatus* f) { return f->SetStatusCallBack(pfun, pUserData); });
}

DEV_INT GetStatusImpl(DEV_HANDLE hDevice, DEV_CHAR* szPhysicalId, DEV_INT nStatusType, DEV_INT* pStatusValue,
                      DEV_CHAR* szStatusInfo) {
    return DevPlusDispatch<CDevStatus>(__FUNCTION__, hDevice, DEV_IKEY_STATUS, [&](CDevStatus* f) {
        return f->GetStatus(szPhysicalId, nStatusType, pStatusValue, szStatusInfo);
    });
}

DEV_INT SetStatusImpl(DEV_HANDLE hDevice, DEV_CHAR* szPhysicalId, DEV_INT nStatusType, DEV_INT nStatusValue) {
    return DevPlusDispatch<CDevStatus>(__FUNCTION__, hDevice, DEV_IKEY_STATUS, [&](CDevStatus* f) {
        return f->SetStatus(szPhysicalId, nStatusType, nStatusValue);
    });
}

DEV_INT SetWorkStatusCallBackImpl(DEV_HANDLE hDevice, WorkStatusCallBack pFun, void* pUserData) {
    return DevPlusDispatch<CDevStatus>(__FUNCTION__, hDevice, DEV_IKEY_STATUS,
                                       [&](CDevStatus* f) { return f->SetWorkStatusCallBack(pFun, pUserData); });
}

DEV_INT GetWorkStatusImpl(DEV_HANDLE hDevice, DEV_STR szStatusXml, DEV_INT nXmlSize) {
    return DevPlusDispatch<CDevStatus>(__FUNCTION__, hDevice, DEV_IKEY_STATUS,
                                       [&](CDevStatus* f) { return f->GetWorkStatus(szStatusXml, nXmlSize); });
}

}  // namespace

// Filled by position, so a new operation must take the same place here as in DEV_STATUS_INTF.
const DEV_STATUS_INTF statusIntf = {
    SetStatusCallBackImpl, GetStatusImpl, SetStatusImpl, SetWorkStatusCallBackImpl, GetWorkStatusImpl,
};
