// The display family's entry: the exported table function and the six family
// functions the framework layer calls.
#ifndef TARVEL_DEV_H
#define TARVEL_DEV_H

#include "Tarvel/TarvelVersion.h"
#include "vxplug/vxplugin.h"
#include "vxpr.h"

class CDevBase;

extern "C" __attribute__((visibility("default"))) vxplugin_export_interface_t* VXPLUGIN_GetPluginInterface();

VXPR_INT32 TarvelDev_Init();
VXPR_INT32 TarvelDev_Uninit();
VXPR_INT32 TarvelDev_CreateInstance(CDevBase** ppInstance);
VXPR_INT32 TarvelDev_DestoryInstance(CDevBase* pInstance);
const char** TarvelDev_GetAllInterfaceIkeys();
const char* TarvelDev_GetFileVersion();

#endif
