// How an interface entry point reaches its facade: check that the handle is
// live, look the facade up from it, call the operation while the call counts
// as in flight on the handle, and turn a handle that is not live, a missing
// facade or an escaped exception into an error code with its error line.
#ifndef DEVPLUS_DISPATCH_H
#define DEVPLUS_DISPATCH_H

#include <new>

#include "DevPlus/DevPlus_Base.h"
#include "DevPlus/DevPlus_Handles.h"
#include "plugin/plugin_error.h"

// Code answered when an operation fails with an exception other than an
// allocation failure.
#define DEVPLUS_ERR_UNEXPECTED DEV_ERR_SYSTEM_CALL

// The facade registered under szKey for the handle, or null.
template <class Facade>
Facade* DevPlusFindFacade(DEV_HANDLE hDevice, const char* szKey) {
    if (hDevice == nullptr) return nullptr;
    return static_cast<Facade*>(static_cast<CDevBase*>(hDevice)->GeDevBaseObject(szKey));
}

// Runs op(facade) for the entry point named szEntry. The device is not freed
// before op has returned; a handle that is not live is refused like a null one.
template <class Facade, class Op>
DEV_INT DevPlusDispatch(const char* szEntry, DEV_HANDLE hDevice, const char* szKey, Op op) {
    DEV_INT code;
    try {
        CDevPlusLiveCall call(hDevice);
        Facade* pFacade = DevPlusFindFacade<Facade>(call.Instance(), szKey);
        if (pFacade != nullptr) return op(pFacade);
        code = DEV_ERR_NULL_HANDLE;
    } catch (const std::bad_alloc&) {
        code = DEV_ERR_NEW_MEMORY;
    } catch (...) {
        code = DEVPLUS_ERR_UNEXPECTED;
    }
    LOG_ERRCODE_AS(szEntry, code);
    return code;
}

#endif
