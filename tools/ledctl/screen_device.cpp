/*
 * Drives one device instance through the plugin's interface tables. Open creates the instance and
 * fetches the connect, config and status tables; the other calls go straight through those
 * pointers, so they need an Open that returned true. Texts are handed over as writable,
 * zero-terminated copies that live only for the call.
 */
#include "screen_device.h"

#include <cstdio>
#include <vector>

namespace ledctl {
namespace {

std::string Hex(int32_t v) {
    // Ten characters and the terminator fit; -1 prints as 0xFFFFFFFF.
    char buf[16];
    snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(v));
    return buf;
}

}  // namespace

std::string ConnectionString(const std::string& target, int port) {
    return "CONNECT=TCP/IP;Target=" + target + ";Port=" + std::to_string(port) + ";";
}

ScreenDevice::~ScreenDevice() {
    // This goes through the plugin's table, so the PluginLibrary must outlive the device.
    if (m_device != nullptr) m_plugin.Table()->DestroyInstance(m_device);
}

bool ScreenDevice::Open(std::string& error) {
    vxplugin_export_interface_t* t = m_plugin.Table();
    int32_t r = t->CreateInstance(&m_device);
    if (r != 0 || m_device == nullptr) {
        // Cleared so that the destructor does not destroy an instance whose creation failed.
        m_device = nullptr;
        error = "CreateInstance returned " + std::to_string(r);
        return false;
    }
    struct Wanted {
        const char* key;
        const void** table;
    } wanted[] = {{DEV_IKEY_CONNECT, reinterpret_cast<const void**>(&m_connect)},
                  {DEV_IKEY_CONFIG, reinterpret_cast<const void**>(&m_config)},
                  {DEV_IKEY_STATUS, reinterpret_cast<const void**>(&m_status)}};
    for (const Wanted& w : wanted) {
        VxpluginHandle table = nullptr;
        r = t->QueryInterface(m_device, w.key, &table);
        if (r != 0 || table == nullptr) {
            error = std::string("QueryInterface(\"") + w.key + "\") returned " + std::to_string(r);
            // The instance already exists here; the destructor still destroys it.
            return false;
        }
        *w.table = table;
    }
    return true;
}

DEV_INT ScreenDevice::Connect(const std::string& connectionString) {
    std::vector<char> text(connectionString.begin(), connectionString.end());
    text.push_back('\0');
    return m_connect->Connect(m_device, text.data());
}

DEV_INT ScreenDevice::DisConnect() {
    return m_connect->DisConnect(m_device);
}

DEV_INT ScreenDevice::SetRemoteConfig(const std::string& document) {
    std::vector<char> text(document.begin(), document.end());
    text.push_back('\0');
    char physicalId[] = "";
    // The length passed leaves out the terminator added above.
    return m_config->SetRemoteConfig(m_device, physicalId, text.data(), static_cast<DEV_UINT>(document.size()));
}

DEV_INT ScreenDevice::GetStatus(std::string& reply) {
    char buffer[DEV_STATUS_INFO_SIZE] = {};
    char physicalId[] = "";
    DEV_INT value = 0;
    const DEV_INT r = m_status->GetStatus(m_device, physicalId, 0, &value, buffer);
    // Ends the text inside the array even if the reply filled it completely.
    buffer[sizeof buffer - 1] = '\0';
    reply = r == 0 ? std::string(buffer) : "GetStatus returned " + Hex(r);
    return r;
}

}  // namespace ledctl
