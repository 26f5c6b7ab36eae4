#include "DevPlus/DevPlus.h"

#include <atomic>
#include <cassert>
#include <mutex>

#include "DevPlus/DevPlus_Base.h"
#include "DevPlus/DevPlus_Handles.h"
#include "utils/log.h"

namespace {

// Set once the family's functions are recorded; published with release order,
// so that whoever sees it set sees the functions too.
std::atomic<bool> g_bDevPlusInterfaceInitSucc{false};
// Serialises the first registrations, which may come from several threads.
std::mutex g_DevPlusInterfaceLocker;
// Null until a family registers, then written once under the mutex and read without it, so nothing
// may change them after the flag is set.
DevPlusInit g_pDevPlusInit = nullptr;
DevPlusUninit g_pDevPlusUninit = nullptr;
DevPlusCreateInstance g_pDevPlusCreateInstance = nullptr;
DevPlusDestroyInstance g_pDevPlusDestoryInstance = nullptr;
DevPlusGetAllInterfaceIkeys g_pDevPlusGetAllInterfaceIkeys = nullptr;
DevPlusGetFileVersion g_pDevPlusGetFileVersion = nullptr;

// Every entry point ends here when something below it threw: the host gets
// -1, never an exception.
int32_t Refused(const char* szEntry) {
    LOG_ERROR_AS(szEntry, "unexpected failure inside the plugin");
    return -1;
}

}  // namespace

void DEVPLUS_SetInterface(DevPlusInit pInit, DevPlusUninit pUninit, DevPlusCreateInstance pCreateInstance,
                          DevPlusDestroyInstance pDestroyInstance, DevPlusGetAllInterfaceIkeys pGetAllInterfaceIkeys,
                          DevPlusGetFileVersion pGetFileVersion) {
    if (g_bDevPlusInterfaceInitSucc.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> guard(g_DevPlusInterfaceLocker);
    if (g_bDevPlusInterfaceInitSucc.load(std::memory_order_relaxed)) return;
    assert(__null != pCreateInstance);
    assert(__null != pGetAllInterfaceIkeys);
    assert(__null != pGetFileVersion);
    g_pDevPlusInit = pInit;
    g_pDevPlusUninit = pUninit;
    g_pDevPlusCreateInstance = pCreateInstance;
    g_pDevPlusDestoryInstance = pDestroyInstance;
    g_pDevPlusGetAllInterfaceIkeys = pGetAllInterfaceIkeys;
    g_pDevPlusGetFileVersion = pGetFileVersion;
    g_bDevPlusInterfaceInitSucc.store(true, std::memory_order_release);
}

vxplugin_export_interface_t* DEVPLUS_GetPluginInterface() {
    static vxplugin_export_interface_t s_table(DevPlusPluginInit, DevPlusPluginUninit, DevPlusPluginCreateInstance,
                                               DevPlusPluginDestroyInstance, DevPlusPluginQueryInterface,
                                               DevPlusPluginGetAllInterfaceIkeys, DevPlusPluginGetFileVersion);
    return g_bDevPlusInterfaceInitSucc.load(std::memory_order_acquire) ? &s_table : nullptr;
}

int32_t DevPlusPluginInit() {
    try {
        return DevPlusHandlesInit(g_pDevPlusInit);
    } catch (...) {
        return Refused("DevPlusPluginInit");
    }
}

int32_t DevPlusPluginUninit() {
    try {
        return DevPlusHandlesUninit(g_pDevPlusUninit);
    } catch (...) {
        return Refused("DevPlusPluginUninit");
    }
}

int32_t DevPlusPluginCreateInstance(VxpluginHandle* phInstance) {
    try {
        if (g_pDevPlusCreateInstance == nullptr) return -1;
        if (phInstance == nullptr) return -1;
        CDevBase* pInstance = nullptr;
        int32_t result = DevPlusHandlesCreate(g_pDevPlusCreateInstance, &pInstance);
        // The handle is the CDevBase address itself, and destroy and query cast it straight back.
        // On failure the caller's variable is left as it was.
        if (result == 0) *phInstance = pInstance;
        return result;
    } catch (...) {
        return Refused("DevPlusPluginCreateInstance");
    }
}

int32_t DevPlusPluginDestroyInstance(VxpluginHandle hInstance) {
    try {
        // If the family's destroy function throws, the handle is put back into the live set before
        // the exception arrives here, so the host still holds the instance after that -1.
        return DevPlusHandlesDestroy(g_pDevPlusDestoryInstance, static_cast<CDevBase*>(hInstance));
    } catch (...) {
        return Refused("DevPlusPluginDestroyInstance");
    }
}

int32_t DevPlusPluginQueryInterface(VxpluginHandle hInstance, const char* szIKey, VxpluginHandle* ppInterface) {
    try {
        if (!DevPlusHandlesInitialised()) return -1;
        // Tested before ppInterface, so a null handle answers 0 even when both are null, and
        // nothing is written.
        if (hInstance == nullptr) return 0;
        if (ppInterface == nullptr) return -1;
        // A handle that is not live is refused as a null one is; the call keeps a live one alive.
        CDevPlusLiveCall call(hInstance);
        if (call.Instance() == nullptr) return 0;
        if (szIKey == nullptr) {
            *ppInterface = nullptr;
            return -2;
        }
        *ppInterface = call.Instance()->GetInterface(szIKey);
        // -2 means a live instance that gave no table for the key; -1 stands for a wrong call or
        // state.
        return *ppInterface != nullptr ? 0 : -2;
    } catch (...) {
        return Refused("DevPlusPluginQueryInterface");
    }
}

const char** DevPlusPluginGetAllInterfaceIkeys() {
    return g_pDevPlusGetAllInterfaceIkeys != nullptr ? g_pDevPlusGetAllInterfaceIkeys() : nullptr;
}

const char* DevPlusPluginGetFileVersion() {
    return g_pDevPlusGetFileVersion != nullptr ? g_pDevPlusGetFileVersion() : nullptr;
}
