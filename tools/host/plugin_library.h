// The plugin as a host holds it: the library loaded with dlopen, its one
// exported entry looked up by name, and the entry table it returns (a device
// and its interface tables: hosted_device.h). Nothing of the plugin is
// linked; only the public C headers are used.
#ifndef HOST_PLUGIN_LIBRARY_H
#define HOST_PLUGIN_LIBRARY_H

#include <string>

#include "vxplug/vxplugin.h"

namespace host {

class PluginLibrary {
public:
    PluginLibrary() = default;
    // Loads the library at once; Loaded() and Error() tell how that went.
    explicit PluginLibrary(const std::string& path);
    // Uninit when Init() succeeded (every device must be gone by then), then dlclose.
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // False, with the reason in error, when the library does not load, has no
    // entry symbol or its entry returns no table. Called once.
    bool Load(const std::string& path, std::string& error);
    bool Loaded() const { return m_table != nullptr; }
    // Why the last Load failed.
    const std::string& Error() const { return m_error; }
    vxplugin_export_interface_t* Table() const { return m_table; }

    // The plugin's Init, once, for all the devices the host creates; later
    // calls return true at once. A host that calls the table's Init itself
    // also calls its Uninit.
    bool Init(std::string& error);

    // Another symbol the plugin exports, or null.
    void* Symbol(const char* name) const;

private:
    void* m_library = nullptr;
    vxplugin_export_interface_t* m_table = nullptr;
    bool m_initialised = false;
    std::string m_error;
};

}  // namespace host

#endif
