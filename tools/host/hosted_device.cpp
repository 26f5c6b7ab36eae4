/*
 * Drives one plugin instance through its C tables: the constructor creates the instance and looks
 * up the tables, the calls hand its handle back to them, and Destroy() or the destructor releases
 * it. A null handle means there is nothing to destroy. The calls use their table pointers
 * unchecked, so Opened() must be true before them.
 */
#include "hosted_device.h"

#include <cstdio>
#include <vector>

namespace host {
namespace {

std::string Hex(int32_t v) {
    char buf[16];
    // The cast gives %X an unsigned value, so -1 reads 0xFFFFFFFF.
    snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(v));
    return buf;
}

// A copy of text with its terminator, for the parameters that take a char*.
std::vector<char> Terminated(const std::string& text) {
    std::vector<char> out(text.begin(), text.end());
    out.push_back('\0');
    return out;
}

}  // namespace

std::string ConnectionString(const std::string& target, int port) {
    return "CONNECT=TCP/IP;Target=" + target + ";Port=" + std::to_string(port) + ";";
}

HostedDevice::HostedDevice(PluginLibrary& p) : plugin(p) {
    const int32_t r = plugin.Table()->CreateInstance(&handle);
    if (r != 0 || handle == nullptr) {
        // A failed call may still have written to handle; clearing it keeps Destroy() from passing
        // that value on.
        handle = nullptr;
        m_error = "CreateInstance returned " + std::to_string(r);
        return;
    }
    connect = static_cast<const DEV_CONNECT_INTF*>(QueryTable(DEV_IKEY_CONNECT));
    config = static_cast<const DEV_CONFIG_INTF*>(QueryTable(DEV_IKEY_CONFIG));
    control = static_cast<const DEV_CONTROL_INTF*>(QueryTable(DEV_IKEY_CONTROL));
    status = static_cast<const DEV_STATUS_INTF*>(QueryTable(DEV_IKEY_STATUS));
    manage = static_cast<const DEV_MANAGE_INTF*>(QueryTable(DEV_IKEY_MANAGE));
}

HostedDevice::~HostedDevice() { Destroy(); }

const void* HostedDevice::QueryTable(const char* key) {
    VxpluginHandle table = nullptr;
    const int32_t r = plugin.Table()->QueryInterface(handle, key, &table);
    if (r == 0 && table != nullptr) return table;
    // Only the first failure is kept. The remaining keys are still queried, so one missing table
    // leaves just its own pointer null.
    if (m_error.empty()) m_error = std::string("QueryInterface(\"") + key + "\") returned " + std::to_string(r);
    return nullptr;
}

DEV_INT HostedDevice::Destroy() {
    if (handle == nullptr) return 0;
    const DEV_INT r = plugin.Table()->DestroyInstance(handle);
    // Makes a second Destroy(), or the destructor after it, return without calling the plugin.
    handle = nullptr;
    return r;
}

DEV_INT HostedDevice::Connect(const std::string& connectionString) {
    std::vector<char> text = Terminated(connectionString);
    return connect->Connect(handle, text.data());
}

DEV_INT HostedDevice::DisConnect() { return connect->DisConnect(handle); }

DEV_INT HostedDevice::SetRemoteConfig(const std::string& document) {
    std::vector<char> text = Terminated(document);
    char physicalId[] = "";
    // The size leaves out the terminator: a document of 5 bytes is passed as 5, though the buffer
    // holds 6.
    return config->SetRemoteConfig(handle, physicalId, text.data(), static_cast<DEV_UINT>(document.size()));
}

DEV_INT HostedDevice::GetStatus(std::string& reply) {
    char buffer[DEV_STATUS_INFO_SIZE] = {};
    char physicalId[] = "";
    DEV_INT value = 0;
    const DEV_INT r = status->GetStatus(handle, physicalId, 0, &value, buffer);
    // Bounds the text even when the plugin fills the whole buffer.
    buffer[sizeof buffer - 1] = '\0';
    reply = r == 0 ? std::string(buffer) : "GetStatus returned " + Hex(r);
    return r;
}

}  // namespace host
