// "Device.IStatus": status facade and its operation table.
#ifndef DEVPLUS_STATUS_H
#define DEVPLUS_STATUS_H

#include "DevPlus/DevPlus_Types.h"

// Base for a device's status support: a device overrides the operations it has, and the rest keep
// reporting that they are not supported.
class CDevStatus {
public:
    CDevStatus();
    virtual ~CDevStatus();

    // An override that keeps the callback elsewhere leaves InvokeStatusCallBack with nothing to
    // call, as that reads only m_stCallBack.
    virtual DEV_INT SetStatusCallBack(DevStatusCallBack pfun, void* pUserData);
    virtual DEV_INT GetStatus(DEV_CHAR* szPhysicalId, DEV_INT nStatusType, DEV_INT* pStatusValue,
                              DEV_CHAR* szStatusInfo);
    virtual DEV_INT SetStatus(DEV_CHAR* szPhysicalId, DEV_INT nStatusType, DEV_INT nStatusValue);
    virtual DEV_INT SetWorkStatusCallBack(WorkStatusCallBack pFun, void* pUserData);
    virtual DEV_INT GetWorkStatus(DEV_STR szStatusXml, DEV_INT nXmlSize);

    void Bind(CDevBase* pDev);
    // Calls the registered status callback, if any, on this thread.
    void InvokeStatusCallBack(DEV_CHAR* szPhysicalId, DEV_INT nStatusType, DEV_INT nStatusValue, DEV_STR szInfo);

protected:
    // Not owned; null until Bind, and it must outlive any invocation.
    CDevBase* m_pDevBase;
    DEVPLUS_CALLBACK_SLOT m_stCallBack;
};

CDevStatus* GetDevStatus(DEV_HANDLE hDevice);

extern const DEV_STATUS_INTF statusIntf;

#endif
