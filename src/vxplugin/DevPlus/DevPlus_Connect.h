// "Device.IConnect": connection facade and its operation table.
#ifndef DEVPLUS_CONNECT_H
#define DEVPLUS_CONNECT_H

#include "DevPlus/DevPlus_Types.h"

class CDevConnect {
public:
    CDevConnect();
    virtual ~CDevConnect();

    virtual DEV_INT SetConnStatusCallBack(DevConnStatusCallBack pfun, void* pUserData);
    virtual DEV_INT Connect(DEV_STR szURL);
    virtual DEV_INT DisConnect();
    virtual DEV_INT GetConnectStatus(DEV_INT* nConnStatus, DEV_CHAR* szErrorInfo);
    virtual DEV_INT SetDevRegisterCallBack(DEV_STR szInfo, DevRegisterCallBack pfun, void* pUserData);

    // Registers this facade in the device's registry.
    void Bind(CDevBase* pDev);
    // Calls the registered connection-status callback, if any, on this thread.
    void InvokeConnStatusCallBack(DEV_INT nStatus, DEV_CHAR* szInfo);

protected:
    CDevBase* m_pDevBase;
    DEVPLUS_CALLBACK_SLOT m_stCallBack;
};

// The facade registered under "Device.IConnect" for a handle, or null.
CDevConnect* GetDevConnect(DEV_HANDLE hDevice);

extern const DEV_CONNECT_INTF connectIntf;

#endif
