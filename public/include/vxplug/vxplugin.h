/*
 * Entry table of a device plugin. The host looks up the one exported function
 * VXPLUGIN_GetPluginInterface and calls everything else through the table it
 * returns.
 *
 * Results: 0 success, -1 refused (not initialised, already initialised,
 * instances still live), -2 unknown interface key.
 */
#ifndef VXPLUGIN_H
#define VXPLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* VxpluginHandle;

typedef int32_t (*Vxplugin_Init)(void);
typedef int32_t (*Vxplugin_Uninit)(void);
typedef int32_t (*Vxplugin_CreateInstance)(VxpluginHandle* phInstance);
typedef int32_t (*Vxplugin_DestroyInstance)(VxpluginHandle hInstance);
/* *ppInterface receives the operation table (a DEV_*_INTF of dev/DEV_Types.h). */
typedef int32_t (*Vxplugin_QueryInterface)(VxpluginHandle hInstance, const char* szIKey, VxpluginHandle* ppInterface);
/* A null-terminated array of the interface keys. */
typedef const char** (*Vxplugin_GetAllInterfaceIkeys)(void);
typedef const char* (*Vxplugin_GetFileVersion)(void);

typedef struct vxplugin_export_interface_t {
    Vxplugin_Init Init;
    Vxplugin_Uninit Uninit;
    Vxplugin_CreateInstance CreateInstance;
    Vxplugin_DestroyInstance DestroyInstance;
    Vxplugin_QueryInterface QueryInterface;
    Vxplugin_GetAllInterfaceIkeys GetAllInterfaceIkeys;
    Vxplugin_GetFileVersion GetFileVersion;
#ifdef __cplusplus
    vxplugin_export_interface_t(Vxplugin_Init init, Vxplugin_Uninit uninit, Vxplugin_CreateInstance create,
                                Vxplugin_DestroyInstance destroy, Vxplugin_QueryInterface query,
                                Vxplugin_GetAllInterfaceIkeys keys, Vxplugin_GetFileVersion version)
        : Init(init),
          Uninit(uninit),
          CreateInstance(create),
          DestroyInstance(destroy),
          QueryInterface(query),
          GetAllInterfaceIkeys(keys),
          GetFileVersion(version) {}
    ~vxplugin_export_interface_t() {}
#endif
} vxplugin_export_interface_t, VxpluginExportInterface;

/* The one symbol a host looks up. */
typedef vxplugin_export_interface_t* (*Vxplugin_GetPluginInterface)(void);
#define VXPLUGIN_ENTRY_SYMBOL "VXPLUGIN_GetPluginInterface"

#ifdef __cplusplus
}
#endif

#endif
