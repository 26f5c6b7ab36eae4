// "Device.IManage": management facade and its operation table.
#ifndef DEVPLUS_MANAGE_H
#define DEVPLUS_MANAGE_H

#include <map>

#include "DevPlus/DevPlus_Types.h"

class CDevManage {
public:
    CDevManage();
    virtual ~CDevManage();

    virtual DEV_INT GetDevTime(LPDEV_TIME lptime);
    virtual DEV_INT SetDevTime(DEV_TIME ttime);
    virtual DEV_INT Restart();
    virtual DEV_INT StartUpgrade(DEV_STR szFile, DevUpgradeCallBack pfun, void* pUserData, DEV_HANDLE* phUpgrade);
    virtual DEV_INT StopUpgrade(DEV_HANDLE hUpgrade);

    void Bind(CDevBase* pDev);
    // Registers a progress callback for an upgrade handle; a null function removes it,
    // and a handle keeps its first registration.
    void SetUpgradeCallBack(DEV_HANDLE hUpgrade, DevUpgradeCallBack pfun, void* pUserData);
    void InvokeUpgradeCallBack(DEV_HANDLE hUpgrade, int nProgress);

protected:
    CDevBase* m_pDevBase;
    std::map<void*, tagDEVPLUS_CALLBACK_INFO> m_mapUpgradeCallBack;
};

CDevManage* GetDevManage(DEV_HANDLE hDevice);

// Progress relay the management table passes to a device's StartUpgrade.
void DevUpgradeCallBackImpl(DEV_HANDLE hUpgrade, int nProgress, void* pUserData);

extern const DEV_MANAGE_INTF manageIntf;

#endif
