/*
 * Loads a plugin library and drives one device through the tables it exports. PluginHost resolves
 * the entry symbol and keeps the export table; HostedDevice creates an instance from it, queries
 * five operation tables and passes the instance handle to each call. The PluginHost must outlive
 * the HostedDevice, whose destructor still calls into the library.
 */
#include "plugin_host.h"

#include <dlfcn.h>

#include <vector>

PluginHost::PluginHost(const char* path) {
    m_lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (m_lib == nullptr) {
        m_error = dlerror();
        return;
    }
    Vxplugin_GetPluginInterface entry =
        reinterpret_cast<Vxplugin_GetPluginInterface>(dlsym(m_lib, VXPLUGIN_ENTRY_SYMBOL));
    if (entry == nullptr) {
        m_error = "no entry symbol";
        return;
    }
    m_table = entry();
    if (m_table == nullptr) m_error = "the entry returned no table";
}

PluginHost::~PluginHost() {
    if (m_lib != nullptr) dlclose(m_lib);
}

void* PluginHost::Symbol(const char* name) const {
    return m_lib != nullptr ? dlsym(m_lib, name) : nullptr;
}

HostedDevice::HostedDevice(PluginHost& h) : host(h) {
    if (host.Table()->CreateInstance(&handle) != 0) {
        // The five tables stay null here, so Connect, DisConnect, SetConfig and Status must not be
        // called.
        handle = nullptr;
        return;
    }
    connect = host.Query<DEV_CONNECT_INTF>(handle, DEV_IKEY_CONNECT);
    config = host.Query<DEV_CONFIG_INTF>(handle, DEV_IKEY_CONFIG);
    control = host.Query<DEV_CONTROL_INTF>(handle, DEV_IKEY_CONTROL);
    status = host.Query<DEV_STATUS_INTF>(handle, DEV_IKEY_STATUS);
    manage = host.Query<DEV_MANAGE_INTF>(handle, DEV_IKEY_MANAGE);
}

HostedDevice::~HostedDevice() {
    Destroy();
}

DEV_INT HostedDevice::Destroy() {
    if (handle == nullptr) return 0;
    DEV_INT r = host.Table()->DestroyInstance(handle);
    // Makes a second call, such as the destructor's, return 0 without reaching the plugin.
    handle = nullptr;
    return r;
}

DEV_INT HostedDevice::Connect(const std::string& url) {
    std::vector<char> text(url.begin(), url.end());
    text.push_back('\0');
    return connect->Connect(handle, text.data());
}

DEV_INT HostedDevice::DisConnect() {
    return connect->DisConnect(handle);
}

DEV_INT HostedDevice::SetConfig(const std::string& document) {
    std::vector<char> text(document.begin(), document.end());
    text.push_back('\0');
    char id[] = "";
    // The size leaves out the terminator added to the copy.
    return config->SetRemoteConfig(handle, id, text.data(), static_cast<DEV_UINT>(document.size()));
}

std::string HostedDevice::Status() {
    char reply[DEV_STATUS_INFO_SIZE] = {};
    char id[] = "";
    DEV_INT value = 0;
    // A failure comes back as text, so a comparison of the status shows it.
    if (status->GetStatus(handle, id, 0, &value, reply) != 0) return "<GetStatus failed>";
    return reply;
}
