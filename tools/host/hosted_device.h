// One device of a loaded and initialised plugin, as a host drives it: an
// instance created with the object and destroyed with it, and its five
// interface tables. The tables are there for any call; the members below
// make the calls a host makes most, with the buffers those calls want.
#ifndef HOST_HOSTED_DEVICE_H
#define HOST_HOSTED_DEVICE_H

#include <string>

#include "dev/DEV_Types.h"
#include "plugin_library.h"

namespace host {

// "CONNECT=TCP/IP;Target=ADDR;Port=N;"
std::string ConnectionString(const std::string& target, int port);

class HostedDevice {
public:
    // CreateInstance, then QueryInterface for each of the five keys. Opened()
    // tells whether all of them succeeded, Error() names the first step that
    // failed. The plugin must have been initialised.
    explicit HostedDevice(PluginLibrary& plugin);
    // DestroyInstance, unless Destroy() did it.
    ~HostedDevice();
    HostedDevice(const HostedDevice&) = delete;
    HostedDevice& operator=(const HostedDevice&) = delete;

    bool Opened() const { return handle != nullptr && m_error.empty(); }
    const std::string& Error() const { return m_error; }

    DEV_INT Connect(const std::string& connectionString);
    DEV_INT DisConnect();
    // The document as a zero-terminated text of its size; 0 accepted, -1 refused.
    DEV_INT SetRemoteConfig(const std::string& document);
    // The status reply the plugin writes into its DEV_STATUS_INFO_SIZE
    // buffer; when the call fails, "GetStatus returned 0x...".
    DEV_INT GetStatus(std::string& reply);
    // Destroys the device now; the destructor then does nothing.
    DEV_INT Destroy();

    PluginLibrary& plugin;
    VxpluginHandle handle = nullptr;  // null when CreateInstance failed or after Destroy()
    const DEV_CONNECT_INTF* connect = nullptr;
    const DEV_CONFIG_INTF* config = nullptr;
    const DEV_CONTROL_INTF* control = nullptr;
    const DEV_STATUS_INTF* status = nullptr;
    const DEV_MANAGE_INTF* manage = nullptr;

private:
    // The table registered under key, or null; the first failing step goes into m_error.
    const void* QueryTable(const char* key);

    std::string m_error;
};

}  // namespace host

#endif
