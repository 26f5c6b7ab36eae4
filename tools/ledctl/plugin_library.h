// The plugin as a host holds it: the library loaded with dlopen, its one
// exported entry looked up by name, the entry table it returns, and Init once
// for all the devices a command creates (Uninit when the library goes).
#ifndef LEDCTL_PLUGIN_LIBRARY_H
#define LEDCTL_PLUGIN_LIBRARY_H

#include <string>

#include "vxplug/vxplugin.h"

namespace ledctl {

class PluginLibrary {
public:
    PluginLibrary() = default;
    // Uninit when Init succeeded (every device must be gone by then), then dlclose.
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // False, with the reason in error, when the library does not load, has no
    // entry symbol or its entry returns no table.
    bool Load(const std::string& path, std::string& error);
    vxplugin_export_interface_t* Table() const { return m_table; }

    // The plugin's Init, once; later calls return true at once.
    bool Init(std::string& error);

    // Another symbol the plugin exports, or null.
    void* Symbol(const char* name) const;

private:
    void* m_library = nullptr;
    vxplugin_export_interface_t* m_table = nullptr;
    bool m_initialised = false;
};

}  // namespace ledctl

#endif
