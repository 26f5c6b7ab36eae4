#include "DevPlus/DevPlus.h"

#include <cassert>
#include <set>

#include "DevPlus/DevPlus_Base.h"
#include "utils/log.h"
#include "vxpr.h"

namespace {

bool g_bDevPlusInterfaceInitSucc = false;
DevPlusInit g_pDevPlusInit = nullptr;
DevPlusUninit g_pDevPlusUninit = nullptr;
DevPlusCreateInstance g_pDevPlusCreateInstance = nullptr;
DevPlusDestroyInstance g_pDevPlusDestoryInstance = nullptr;
DevPlusGetAllInterfaceIkeys g_pDevPlusGetAllInterfaceIkeys = nullptr;
DevPlusGetFileVersion g_pDevPlusGetFileVersion = nullptr;

bool g_bDevPlusPluginInitSucc = false;
std::set<CDevBase*> g_DevPlusHandles;
VXPR_Mutex g_DevPlusHandleLocker;

// Every entry point ends here when something below it threw: the host gets
// -1, never an exception.
int32_t Refused(const char* szEntry) {
    LOG_ERROR_AS(szEntry, "unexpected failure inside the plugin");
    return -1;
}

}  // namespace

void DEVPLUS_SetInterface(DevPlusInit pInit, DevPlusUninit pUninit, DevPlusCreateInstance pCreateInstance,
                          DevPlusDestroyInstance pDestoryInstance, DevPlusGetAllInterfaceIkeys pGetAllInterfaceIkeys,
                          DevPlusGetFileVersion pGetFileVersion) {
    if (g_bDevPlusInterfaceInitSucc) return;
    assert(__null != pCreateInstance);
    assert(__null != pGetAllInterfaceIkeys);
    assert(__null != pGetFileVersion);
    g_pDevPlusInit = pInit;
    g_pDevPlusUninit = pUninit;
    g_pDevPlusCreateInstance = pCreateInstance;
    g_pDevPlusDestoryInstance = pDestoryInstance;
    g_pDevPlusGetAllInterfaceIkeys = pGetAllInterfaceIkeys;
    g_pDevPlusGetFileVersion = pGetFileVersion;
    g_bDevPlusInterfaceInitSucc = true;
}

vxplugin_export_interface_t* DEVPLUS_GetPluginInterface() {
    static vxplugin_export_interface_t s_table(DevPlusPluginInit, DevPlusPluginUninit, DevPlusPluginCreateInstance,
                                               DevPlusPluginDestroyInstance, DevPlusPluginQueryInterface,
                                               DevPlusPluginGetAllInterfaceIkeys, DevPlusPluginGetFileVersion);
    return g_bDevPlusInterfaceInitSucc ? &s_table : nullptr;
}

int32_t DevPlusPluginInit() {
    try {
        if (g_bDevPlusPluginInitSucc) return -1;
        int32_t result = g_pDevPlusInit != nullptr ? g_pDevPlusInit() : 0;
        if (result == 0) g_bDevPlusPluginInitSucc = true;
        return result;
    } catch (...) {
        return Refused("DevPlusPluginInit");
    }
}

int32_t DevPlusPluginUninit() {
    try {
        if (!g_bDevPlusPluginInitSucc) return -1;
        if (!g_DevPlusHandles.empty()) return -1;
        int32_t result = g_pDevPlusUninit != nullptr ? g_pDevPlusUninit() : 0;
        if (result == 0) g_bDevPlusPluginInitSucc = false;
        return result;
    } catch (...) {
        return Refused("DevPlusPluginUninit");
    }
}

int32_t DevPlusPluginCreateInstance(VxpluginHandle* phInstance) {
    try {
        if (g_pDevPlusCreateInstance == nullptr) return -1;
        if (!g_bDevPlusPluginInitSucc) return -1;
        if (phInstance == nullptr) return -1;
        CDevBase* pInstance = nullptr;
        int32_t result = g_pDevPlusCreateInstance(&pInstance);
        if (result == 0) {
            VXPR_Guard guard(&g_DevPlusHandleLocker);
            g_DevPlusHandles.insert(pInstance);
            *phInstance = pInstance;
        }
        return result;
    } catch (...) {
        return Refused("DevPlusPluginCreateInstance");
    }
}

int32_t DevPlusPluginDestroyInstance(VxpluginHandle hInstance) {
    try {
        if (!g_bDevPlusPluginInitSucc) return -1;
        if (hInstance == nullptr) return 0;
        CDevBase* pInstance = static_cast<CDevBase*>(hInstance);
        VXPR_Guard guard(&g_DevPlusHandleLocker);
        std::set<CDevBase*>::iterator it = g_DevPlusHandles.find(pInstance);
        if (it == g_DevPlusHandles.end()) return 0;
        int32_t result = 0;
        if (g_pDevPlusDestoryInstance != nullptr) {
            result = g_pDevPlusDestoryInstance(pInstance);
        } else {
            delete pInstance;
        }
        if (result == 0) g_DevPlusHandles.erase(it);
        return result;
    } catch (...) {
        return Refused("DevPlusPluginDestroyInstance");
    }
}

int32_t DevPlusPluginQueryInterface(VxpluginHandle hInstance, const char* szIKey, VxpluginHandle* ppInterface) {
    try {
        if (!g_bDevPlusPluginInitSucc) return -1;
        if (hInstance == nullptr) return 0;
        if (ppInterface == nullptr) return -1;
        if (szIKey == nullptr) {
            *ppInterface = nullptr;
            return -2;
        }
        *ppInterface = static_cast<CDevBase*>(hInstance)->GetInterface(szIKey);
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
