// "Device.IConfig": configuration facade and its operation table.
#ifndef DEVPLUS_CONFIG_H
#define DEVPLUS_CONFIG_H

#include "DevPlus/DevPlus_Types.h"

// Configuration side of one device. A family derives from it, overrides what its device can do and
// calls Bind; methods left alone answer DEV_ERR_NOT_SUPPORT, except SetQueryDevResInfoCallBack,
// which works as it is.
class CDevConfig {
public:
    CDevConfig();
    virtual ~CDevConfig();

    virtual DEV_INT GetRemoteConfig(DEV_CHAR* szPhysicalId, DEV_STR szConfigXml, DEV_UINT* nInOutBufferSize);
    virtual DEV_INT SetRemoteConfig(DEV_CHAR* szPhysicalId, const DEV_STR szConfigXml, DEV_UINT nInBufferSize);
    virtual DEV_INT GetDevLog(DEV_STR szText1, DEV_STR szText2, DEV_INT* pValue, DevLogCallBack pfun, void* pUserData);
    virtual DEV_INT SetDevConfigCallBack(DevConfigCallBack pFun, void* pUserData);
    virtual DEV_INT SetQueryDevResInfoCallBack(QueryDevResInfoCallBack pfun, void* pUserData);
    virtual DEV_INT SetRemoteConfigWithRslt(DEV_CHAR* szPhysicalId, const DEV_STR szConfigXml, DEV_INT nInBufferSize,
                                            DEV_UINT nSerialNum, char* szSetRsltBuff, DEV_INT nBuffSize,
                                            DEV_INT* pRsltDescLength);

    // pDev must not be null. Its registry keeps the bare pointer to this facade, so the facade
    // must exist for as long as it can be looked up there.
    void Bind(CDevBase* pDev);
    // The resource-information query callback's answer, or 0x82000006 without one.
    int InvoketQueryDevResInfoCallBack(char* szPhysicalId, tagDevResInfo* pResInfo, int* pCount);

protected:
    // Not owned; null until Bind, and passed to the callback as the device handle.
    CDevBase* m_pDevBase;
    DEVPLUS_CALLBACK_SLOT m_stCallBack;
};

CDevConfig* GetDevConfig(DEV_HANDLE hDevice);

extern const DEV_CONFIG_INTF configIntf;

#endif
