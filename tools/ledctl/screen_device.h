// One screen driven through a loaded and initialised plugin: one device
// instance with its connection, configuration and status tables, destroyed
// with the object.
#ifndef LEDCTL_SCREEN_DEVICE_H
#define LEDCTL_SCREEN_DEVICE_H

#include <string>

#include "dev/DEV_Types.h"
#include "plugin_library.h"

namespace ledctl {

// "CONNECT=TCP/IP;Target=ADDR;Port=N;"
std::string ConnectionString(const std::string& target, int port);

class ScreenDevice {
public:
    explicit ScreenDevice(PluginLibrary& plugin) : m_plugin(plugin) {}
    ~ScreenDevice();
    ScreenDevice(const ScreenDevice&) = delete;
    ScreenDevice& operator=(const ScreenDevice&) = delete;

    // CreateInstance and QueryInterface for the three tables used; false, with
    // the failing step in error, when one of them fails. The plugin must have
    // been initialised (PluginLibrary::Init).
    bool Open(std::string& error);

    DEV_INT Connect(const std::string& connectionString);
    DEV_INT DisConnect();
    // The document as a zero-terminated text; 0 accepted, -1 refused.
    DEV_INT SetRemoteConfig(const std::string& document);
    // The status reply the plugin writes into a 512-character buffer.
    DEV_INT GetStatus(std::string& reply);

private:
    PluginLibrary& m_plugin;
    VxpluginHandle m_device = nullptr;
    const DEV_CONNECT_INTF* m_connect = nullptr;
    const DEV_CONFIG_INTF* m_config = nullptr;
    const DEV_STATUS_INTF* m_status = nullptr;
};

}  // namespace ledctl

#endif
