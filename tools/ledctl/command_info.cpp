// version and keys: the two entries of the table that need no device.
#include <iostream>

#include "commands.h"
#include "exit_codes.h"
#include "json_line.h"

namespace ledctl {

int RunVersion(host::PluginLibrary& plugin, const CtlOptions& o) {
    const char* version = plugin.Table()->GetFileVersion();
    // Tested before any output, because streaming a null char pointer is undefined behaviour.
    if (version == nullptr) {
        std::cerr << "ledctl: the plugin has no file version\n";
        return kExitPlugin;
    }
    if (o.json) {
        Json::Value v(Json::objectValue);
        v["fileVersion"] = version;
        v["ledctlVersion"] = o.toolVersion;
        std::cout << JsonLine(v) << "\n";
    } else {
        std::cout << version << "\n";
    }
    return kExitOk;
}

int RunKeys(host::PluginLibrary& plugin, const CtlOptions& o) {
    const char** keys = plugin.Table()->GetAllInterfaceIkeys();
    if (keys == nullptr) {
        std::cerr << "ledctl: the plugin lists no interface keys\n";
        return kExitPlugin;
    }
    // Filled under --json alone; in text mode each key is printed as the loop meets it and this
    // stays empty.
    Json::Value list(Json::arrayValue);
    // The array carries no count: a null pointer ends it, so a list holding just that null prints
    // nothing as text, or an empty "keys" array as JSON, and still returns kExitOk.
    for (const char** k = keys; *k != nullptr; ++k) {
        if (o.json) {
            list.append(*k);
        } else {
            std::cout << *k << "\n";
        }
    }
    if (o.json) {
        Json::Value v(Json::objectValue);
        v["keys"] = list;
        std::cout << JsonLine(v) << "\n";
    }
    return kExitOk;
}

}  // namespace ledctl
