/*
 * Carries connection calls from the host to a device's CDevConnect, and status changes back to the
 * host. Bind enters the facade and connectIntf in the device's registry; each table entry then
 * runs the matching virtual method through DevPlusDispatch. Bind has to come before
 * SetConnStatusCallBack, which otherwise answers DEV_ERR_NOT_INIT. A status raised while no
 * callback is stored is dropped, not kept for later.
 */
#include "DevPlus/DevPlus_Connect.h"

#include "DevPlus/DevPlus_Dispatch.h"

CDevConnect::CDevConnect() : m_pDevBase(nullptr), m_stCallBack(NULL_CALLBACK_INFO) {}

CDevConnect::~CDevConnect() { m_pDevBase = nullptr; }

DEV_INT CDevConnect::SetConnStatusCallBack(DevConnStatusCallBack pfun, void* pUserData) {
    if (m_pDevBase == nullptr) return DEV_ERR_NOT_INIT;
    m_stCallBack.store(tagDEVPLUS_CALLBACK_INFO{reinterpret_cast<void*>(pfun), pUserData});
    return 0;
}

DEV_INT CDevConnect::Connect(DEV_STR) { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CDevConnect::DisConnect() { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CDevConnect::GetConnectStatus(DEV_INT*, DEV_CHAR*) { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CDevConnect::SetDevRegisterCallBack(DEV_STR, DevRegisterCallBack, void*) { return DEV_ERR_NOT_SUPPORT; }

void CDevConnect::Bind(CDevBase* pDev) {
    m_pDevBase = pDev;
    // A second facade bound to the same device does not replace the first: the registry keeps the
    // first record, so host calls go on reaching that one.
    pDev->AddImplement(DEV_IKEY_CONNECT, this, const_cast<DEV_CONNECT_INTF*>(&connectIntf));
}

void CDevConnect::InvokeConnStatusCallBack(DEV_INT nStatus, DEV_CHAR* szInfo) {
    if (m_pDevBase == nullptr) return;
    // Copied out before the call, so if the callback is replaced while it runs, the change counts
    // from the next status on.
    tagDEVPLUS_CALLBACK_INFO cb = m_stCallBack.load();
    if (cb.pFunc == nullptr) return;
    reinterpret_cast<DevConnStatusCallBack>(cb.pFunc)(m_pDevBase, nStatus, szInfo, cb.pUserData);
}

CDevConnect* GetDevConnect(DEV_HANDLE hDevice) { return DevPlusFindFacade<CDevConnect>(hDevice, DEV_IKEY_CONNECT); }

namespace {

// A handle that is not live ends in DEV_ERR_NULL_HANDLE before the lambda runs, so f is never null
// in these entries.
DEV_INT SetConnStatusCallBackImpl(DEV_HANDLE hDevice, DevConnStatusCallBack pfun, void* pUserData) {
    return DevPlusDispatch<CDevConnect>(__FUNCTION__, hDevice, DEV_IKEY_CONNECT,
                                        [&](CDevConnect* f) { return f->SetConnStatusCallBack(pfun, pUserData); });
}

DEV_INT ConnectImpl(DEV_HANDLE hDevice, DEV_STR szURL) {
    return DevPlusDispatch<CDevConnect>(__FUNCTION__, hDevice, DEV_IKEY_CONNECT,
                                        [&](CDevConnect* f) { return f->Connect(szURL); });
}

DEV_INT DisConnectImpl(DEV_HANDLE hDevice) {
    return DevPlusDispatch<CDevConnect>(__FUNCTION__, hDevice, DEV_IKEY_CONNECT,
                                        [&](CDevConnect* f) { return f->DisConnect(); });
}

DEV_INT GetConnectStatusImpl(DEV_HANDLE hDevice, DEV_INT* nConnStatus, DEV_CHAR* szErrorInfo) {
    return DevPlusDispatch<CDevConnect>(__FUNCTION__, hDevice, DEV_IKEY_CONNECT,
                                        [&](CDevConnect* f) { return f->GetConnectStatus(nConnStatus, szErrorInfo); });
}

DEV_INT SetDevRegisterCallBackImpl(DEV_HANDLE hDevice, DEV_STR szInfo, DevRegisterCallBack pfun, void* pUserData) {
    return DevPlusDispatch<CDevConnect>(__FUNCTION__, hDevice, DEV_IKEY_CONNECT, [&](CDevConnect* f) {
        return f->SetDevRegisterCallBack(szInfo, pfun, pUserData);
    });
}

}  // namespace

// Filled by position, in the field order of DEV_CONNECT_INTF.
const DEV_CONNECT_INTF connectIntf = {
    SetConnStatusCallBackImpl, ConnectImpl, DisConnectImpl, GetConnectStatusImpl, SetDevRegisterCallBackImpl,
};
