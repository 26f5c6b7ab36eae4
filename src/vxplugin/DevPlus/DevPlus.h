// Framework layer between the host's entry table and a device family: it
// records the family's functions and answers the table's entry points,
// checking every host call against the initialised flag and the live
// instance handles (DevPlus_Handles) before handing it to the family.
#ifndef DEVPLUS_H
#define DEVPLUS_H

#include <stdint.h>

#include "vxplug/vxplugin.h"

class CDevBase;

typedef int32_t (*DevPlusInit)();
typedef int32_t (*DevPlusUninit)();
typedef int32_t (*DevPlusCreateInstance)(CDevBase** ppInstance);
typedef int32_t (*DevPlusDestroyInstance)(CDevBase* pInstance);
typedef const char** (*DevPlusGetAllInterfaceIkeys)();
typedef const char* (*DevPlusGetFileVersion)();

// Records the family's functions; only the first call counts. Init, Uninit and
// DestroyInstance may be null; the other three must not be.
void DEVPLUS_SetInterface(DevPlusInit pInit, DevPlusUninit pUninit, DevPlusCreateInstance pCreateInstance,
                          DevPlusDestroyInstance pDestroyInstance, DevPlusGetAllInterfaceIkeys pGetAllInterfaceIkeys,
                          DevPlusGetFileVersion pGetFileVersion);

// The export table, or null while no family is recorded.
vxplugin_export_interface_t* DEVPLUS_GetPluginInterface();

// The table's entry points.
int32_t DevPlusPluginInit();
int32_t DevPlusPluginUninit();
int32_t DevPlusPluginCreateInstance(VxpluginHandle* phInstance);
int32_t DevPlusPluginDestroyInstance(VxpluginHandle hInstance);
int32_t DevPlusPluginQueryInterface(VxpluginHandle hInstance, const char* szIKey, VxpluginHandle* ppInterface);
const char** DevPlusPluginGetAllInterfaceIkeys();
const char* DevPlusPluginGetFileVersion();

#endif
