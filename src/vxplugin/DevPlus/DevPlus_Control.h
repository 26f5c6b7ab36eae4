// "Device.IControl": control facade and its operation table.
#ifndef DEVPLUS_CONTROL_H
#define DEVPLUS_CONTROL_H

#include "DevPlus/DevPlus_Types.h"

// Control side of one device: a derived class overrides the operations it supports, and the rest
// answer DEV_ERR_NOT_SUPPORT. Host calls cannot find it until Bind has run.
class CDevControl {
public:
    CDevControl();
    virtual ~CDevControl();

    virtual DEV_INT DoControl(DEV_CHAR* szPhysicalId, DEV_INT nControlType, DEV_INT nControlValue,
                              const char* pExtInfo);
    virtual DEV_INT CheckControl(DEV_CHAR* szPhysicalId, DEV_INT nStatusType, DEV_INT* pStatusValue,
                                 DEV_CHAR* szStatusInfo);
    virtual DEV_INT DoControl_Ex(tagResInfo* pResInfo, int nValue, tagControlInfo stControlInfo, int64_t* pResult,
                                 char* szText);

    void Bind(CDevBase* pDev);

protected:
    // Not owned; null until Bind.
    CDevBase* m_pDevBase;
};

CDevControl* GetDevControl(DEV_HANDLE hDevice);

extern const DEV_CONTROL_INTF controlIntf;

#endif
