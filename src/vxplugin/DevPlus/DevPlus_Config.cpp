/*
 * Connects the host's configuration calls to a device's CDevConfig. Bind enters the facade and
 * configIntf in the device's registry under DEV_IKEY_CONFIG, where the table can be fetched by
 * that key. All entries but SetOSDConfigImpl go through DevPlusDispatch, which finds the facade
 * from the handle and runs the matching virtual method, so a family overrides just the operations
 * it supports. In the other direction, InvoketQueryDevResInfoCallBack puts a question to the
 * callback stored earlier.
 */
#include "DevPlus/DevPlus_Config.h"

#include "DevPlus/DevPlus_Dispatch.h"

CDevConfig::CDevConfig() : m_pDevBase(nullptr), m_stCallBack(NULL_CALLBACK_INFO) {}

CDevConfig::~CDevConfig() { m_pDevBase = nullptr; }

// DevPlusDispatch treats these defaults as an ordinary result: it returns DEV_ERR_NOT_SUPPORT to
// the host without an error line of its own.
DEV_INT CDevConfig::GetRemoteConfig(DEV_CHAR*, DEV_STR, DEV_UINT*) { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CDevConfig::SetRemoteConfig(DEV_CHAR*, const DEV_STR, DEV_UINT) { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CDevConfig::GetDevLog(DEV_STR, DEV_STR, DEV_INT*, DevLogCallBack, void*) { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CDevConfig::SetDevConfigCallBack(DevConfigCallBack, void*) { return DEV_ERR_NOT_SUPPORT; }

DEV_INT CDevConfig::SetQueryDevResInfoCallBack(QueryDevResInfoCallBack pfun, void* pUserData) {
    // A null function is accepted and removes the callback: later queries then answer
    // DEV_ERR_NULL_PARAM.
    m_stCallBack.store(tagDEVPLUS_CALLBACK_INFO{reinterpret_cast<void*>(pfun), pUserData});
    return 0;
}

DEV_INT CDevConfig::SetRemoteConfigWithRslt(DEV_CHAR*, const DEV_STR, DEV_INT, DEV_UINT, char*, DEV_INT, DEV_INT*) {
    return DEV_ERR_NOT_SUPPORT;
}

void CDevConfig::Bind(CDevBase* pDev) {
    m_pDevBase = pDev;
    // Here this is a CDevConfig*, the type DevPlusFindFacade casts the void* back to; the two must
    // stay the same, or a class with several bases could yield a wrong address. The const_cast
    // just fits the void* parameter: the table must not be written through it.
    pDev->AddImplement(DEV_IKEY_CONFIG, this, const_cast<DEV_CONFIG_INTF*>(&configIntf));
}

int CDevConfig::InvoketQueryDevResInfoCallBack(char* szPhysicalId, tagDevResInfo* pResInfo, int* pCount) {
    // Works on a local copy, so the function tested is the one called, with the user data loaded
    // beside it, even if another is registered meanwhile.
    tagDEVPLUS_CALLBACK_INFO cb = m_stCallBack.load();
    if (m_pDevBase == nullptr || cb.pFunc == nullptr) return DEV_ERR_NULL_PARAM;
    return reinterpret_cast<QueryDevResInfoCallBack>(cb.pFunc)(m_pDevBase, szPhysicalId, pResInfo, pCount,
                                                               cb.pUserData);
}

// Opens no live call of its own, so the caller must make sure that the device stays alive while it
// uses the facade.
CDevConfig* GetDevConfig(DEV_HANDLE hDevice) { return DevPlusFindFacade<CDevConfig>(hDevice, DEV_IKEY_CONFIG); }

namespace {

DEV_INT GetRemoteConfigImpl(DEV_HANDLE hDevice, DEV_CHAR* szPhysicalId, DEV_STR szConfigXml,
                            DEV_UINT* nInOutBufferSize) {
    // __FUNCTION__ is taken outside the lambda, so that an error line names this entry and not
    // operator(). Capturing by reference works because DevPlusDispatch runs the lambda before it
    // returns.
    return DevPlusDispatch<CDevConfig>(__FUNCTION__, hDevice, DEV_IKEY_CONFIG, [&](CDevConfig* f) {
        return f->GetRemoteConfig(szPhysicalId, szConfigXml, nInOutBufferSize);
    });
}

DEV_INT SetRemoteConfigImpl(DEV_HANDLE hDevice, DEV_CHAR* szPhysicalId, const DEV_STR szConfigXml,
                            DEV_UINT nInBufferSize) {
    return DevPlusDispatch<CDevConfig>(__FUNCTION__, hDevice, DEV_IKEY_CONFIG, [&](CDevConfig* f) {
        return f->SetRemoteConfig(szPhysicalId, szConfigXml, nInBufferSize);
    });
}

// Not an operation of any device: accepted and ignored.
DEV_INT SetOSDConfigImpl(DEV_HANDLE, DEV_STR, DEV_STR, DEV_INT, DEV_INT) { return 0; }

DEV_INT GetDevLogImpl(DEV_HANDLE hDevice, DEV_STR szText1, DEV_STR szText2, DEV_INT* pValue, DevLogCallBack pfun,
                      void* pUserData) {
    return DevPlusDispatch<CDevConfig>(__FUNCTION__, hDevice, DEV_IKEY_CONFIG, [&](CDevConfig* f) {
        return f->GetDevLog(szText1, szText2, pValue, pfun, pUserData);
    });
}

DEV_INT SetDevConfigCallBackImpl(DEV_HANDLE hDevice, DevConfigCallBack pFun, void* pUserData) {
    return DevPlusDispatch<CDevConfig>(__FUNCTION__, hDevice, DEV_IKEY_CONFIG,
                                       [&](CDevConfig* f) { return f->SetDevConfigCallBack(pFun, pUserData); });
}

DEV_INT SetQueryDevResInfoCallBackImpl(DEV_HANDLE hDevice, QueryDevResInfoCallBack pfun, void* pUserData) {
    return DevPlusDispatch<CDevConfig>(__FUNCTION__, hDevice, DEV_IKEY_CONFIG,
                                       [&](CDevConfig* f) { return f->SetQueryDevResInfoCallBack(pfun, pUserData); });
}

DEV_INT SetRemoteConfigWithRsltImpl(DEV_HANDLE hDevice, DEV_CHAR* szPhysicalId, const DEV_STR szConfigXml,
                                    DEV_INT nInBufferSize, DEV_UINT nSerialNum, char* szSetRsltBuff, DEV_INT nBuffSize,
                                    DEV_INT* pRsltDescLength) {
    return DevPlusDispatch<CDevConfig>(__FUNCTION__, hDevice, DEV_IKEY_CONFIG, [&](CDevConfig* f) {
        return f->SetRemoteConfigWithRslt(szPhysicalId, szConfigXml, nInBufferSize, nSerialNum, szSetRsltBuff,
                                          nBuffSize, pRsltDescLength);
    });
}

}  // namespace

// Filled by position, so the order must match the fields of DEV_CONFIG_INTF.
const DEV_CONFIG_INTF configIntf = {
    GetRemoteConfigImpl,
    SetRemoteConfigImpl,
    SetOSDConfigImpl,
    GetDevLogImpl,
    SetDevConfigCallBackImpl,
    SetQueryDevResInfoCallBackImpl,
    SetRemoteConfigWithRsltImpl,
};
