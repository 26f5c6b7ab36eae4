// A test host: loads the built plugin with dlopen and reaches it only through
// its export table and the public headers, as a host application does.
#ifndef TESTS_PLUGIN_HOST_H
#define TESTS_PLUGIN_HOST_H

#include <string>

#include "dev/DEV_Types.h"
#include "vxplug/vxplugin.h"

class PluginHost {
public:
    // Loads the library (the built plugin by default). Check Loaded().
    explicit PluginHost(const char* path = PLUGIN_LIBRARY_PATH);
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    bool Loaded() const { return m_table != nullptr; }
    const std::string& Error() const { return m_error; }
    vxplugin_export_interface_t* Table() const { return m_table; }
    void* Symbol(const char* name) const;

    // The operation table for the key, or null.
    template <class Intf>
    const Intf* Query(VxpluginHandle hDevice, const char* key) const {
        VxpluginHandle out = nullptr;
        if (m_table->QueryInterface(hDevice, key, &out) != 0) return nullptr;
        return static_cast<const Intf*>(out);
    }

private:
    void* m_lib = nullptr;
    vxplugin_export_interface_t* m_table = nullptr;
    std::string m_error;
};

// One display device of a loaded plugin with its five tables.
struct HostedDevice {
    explicit HostedDevice(PluginHost& host);
    ~HostedDevice();
    HostedDevice(const HostedDevice&) = delete;
    HostedDevice& operator=(const HostedDevice&) = delete;

    PluginHost& host;
    VxpluginHandle handle = nullptr;
    const DEV_CONNECT_INTF* connect = nullptr;
    const DEV_CONFIG_INTF* config = nullptr;
    const DEV_CONTROL_INTF* control = nullptr;
    const DEV_STATUS_INTF* status = nullptr;
    const DEV_MANAGE_INTF* manage = nullptr;

    // Convenience calls.
    DEV_INT Connect(const std::string& url);
    DEV_INT DisConnect();
    DEV_INT SetConfig(const std::string& document);
    std::string Status();
    // Destroys the device now; the destructor then does nothing.
    DEV_INT Destroy();
};

#endif
