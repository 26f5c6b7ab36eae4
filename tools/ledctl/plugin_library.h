// The plugin as a host holds it: the library loaded with dlopen, its one
// exported entry looked up by name, and the entry table it returns.
#ifndef LEDCTL_PLUGIN_LIBRARY_H
#define LEDCTL_PLUGIN_LIBRARY_H

#include <string>

#include "vxplug/vxplugin.h"

namespace ledctl {

class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // False, with the reason in error, when the library does not load, has no
    // entry symbol or its entry returns no table.
    bool Load(const std::string& path, std::string& error);
    vxplugin_export_interface_t* Table() const { return m_table; }

private:
    void* m_library = nullptr;
    vxplugin_export_interface_t* m_table = nullptr;
};

}  // namespace ledctl

#endif
