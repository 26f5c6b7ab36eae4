// How an interface entry point reaches its facade: look the facade up from
// the handle, call the operation, and turn a missing facade or an escaped
// exception into an error code with its error line.
#ifndef DEVPLUS_DISPATCH_H
#define DEVPLUS_DISPATCH_H

#include <new>

#include "DevPlus/DevPlus_Base.h"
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

// Runs op(facade) for the entry point named szEntry.
template <class Facade, class Op>
DEV_INT DevPlusDispatch(const char* szEntry, DEV_HANDLE hDevice, const char* szKey, Op op) {
    DEV_INT code;
    try {
        Facade* pFacade = DevPlusFindFacade<Facade>(hDevice, szKey);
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
