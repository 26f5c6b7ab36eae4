/*
 * Gives the framework layer its function table and forwards start-up, shutdown and instance calls
 * to the single device manager; no device state is kept here.
 */
#include "Tarvel/TarvelDev.h"

#include "DevPlus/DevPlus.h"
#include "Tarvel/TarvelDevMgr.h"
#include "dev/DEV_Types.h"
#include "utils/log.h"

namespace {

// The null entry marks the end, because the getter returns a bare pointer without a count.
const char* iKeys[] = {DEV_IKEY_CONNECT, DEV_IKEY_CONFIG, DEV_IKEY_CONTROL, DEV_IKEY_STATUS, DEV_IKEY_MANAGE, nullptr};

}  // namespace

extern "C" vxplugin_export_interface_t* VXPLUGIN_GetPluginInterface() {
    // Runs on each request, so the functions are set before the table is returned.
    DEVPLUS_SetInterface(TarvelDev_Init, TarvelDev_Uninit, TarvelDev_CreateInstance, TarvelDev_DestoryInstance,
                         TarvelDev_GetAllInterfaceIkeys, TarvelDev_GetFileVersion);
    return DEVPLUS_GetPluginInterface();
}

VXPR_INT32 TarvelDev_Init() {
    LOG_INFO("TarvelDev_Init");
    CTarvelDevMgr::Instance().Init();
    return 0;
}

VXPR_INT32 TarvelDev_Uninit() {
    CTarvelDevMgr::Instance().UnInit();
    return 0;
}

VXPR_INT32 TarvelDev_CreateInstance(CDevBase** ppInstance) {
    return CTarvelDevMgr::Instance().CreateInstance(ppInstance);
}

VXPR_INT32 TarvelDev_DestoryInstance(CDevBase* pInstance) {
    return CTarvelDevMgr::Instance().DestroyInstance(pInstance);
}

const char** TarvelDev_GetAllInterfaceIkeys() { return iKeys; }

const char* TarvelDev_GetFileVersion() { return TARVEL_FILE_VERSION; }
