/*
 * Routes the host's control calls to a device's CDevControl. Bind enters the facade and
 * controlIntf in the device's registry under DEV_IKEY_CONTROL, and the table entries find it from
 * the handle through DevPlusDispatch and run the matching virtual method. No callback is kept
 * here, so the stored device pointer is not read but left to derived classes.
 */
#include "DevPlus/DevPlus_Control.h"

#include "DevPlus/DevPlus_Dispatch.h"

CDevControl::CDevControl() : m_pDevBase(nullptr) {}

CDevControl::~CDevControl() { m_pDevBase = nullptr; }

// These defaults leave the output arguments unwritten, so a caller must look at the returned code
// before reading them.
DEV_INT CDevControl::DoControl(DEV_CHAR*, DEV_INT, DEV_INT, const char*) { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CDevControl::CheckControl(DEV_CHAR*, DEV_INT, DEV_INT*, DEV_CHAR*) { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CDevControl::DoControl_Ex(tagResInfo*, int, tagControlInfo, int64_t*, char*) { return DEV_ERR_NOT_SUPPORT; }

void CDevControl::Bind(CDevBase* pDev) {
    m_pDevBase = pDev;
    pDev->AddImplement(DEV_IKEY_CONTROL, this, const_cast<DEV_CONTROL_INTF*>(&controlIntf));
}

CDevControl* GetDevControl(DEV_HANDLE hDevice) { return DevPlusFindFacade<CDevControl>(hDevice, DEV_IKEY_CONTROL); }

namespace {

DEV_INT DoControlImpl(DEV_HANDLE hDevice, DEV_CHAR* szPhysicalId, DEV_INT nControlType, DEV_INT nControlValue,
                      const char* pExtInfo) {
    return DevPlusDispatch<CDevControl>(__FUNCTION__, hDevice, DEV_IKEY_CONTROL, [&](CDevControl* f) {
        return f->DoControl(szPhysicalId, nControlType, nControlValue, pExtInfo);
    });
}

DEV_INT CheckControlImpl(DEV_HANDLE hDevice, DEV_CHAR* szPhysicalId, DEV_INT nStatusType, DEV_INT* pStatusValue,
                         DEV_CHAR* szStatusInfo) {
    return DevPlusDispatch<CDevControl>(__FUNCTION__, hDevice, DEV_IKEY_CONTROL, [&](CDevControl* f) {
        return f->CheckControl(szPhysicalId, nStatusType, pStatusValue, szStatusInfo);
    });
}

// stControlInfo travels by value, so what a method changes in it does not reach the host; the
// answer can go back just through the pointers and the returned code.
DEV_INT DoControlExImpl(DEV_HANDLE hDevice, tagResInfo* pResInfo, int nValue, tagControlInfo stControlInfo,
                        int64_t* pResult, char* szText) {
    return DevPlusDispatch<CDevControl>(__FUNCTION__, hDevice, DEV_IKEY_CONTROL, [&](CDevControl* f) {
        return f->DoControl_Ex(pResInfo, nValue, stControlInfo, pResult, szText);
    });
}

}  // namespace

// Filled by position, in the field order of DEV_CONTROL_INTF.
const DEV_CONTROL_INTF controlIntf = {DoControlImpl, CheckControlImpl, DoControlExImpl};
