// version and keys: the two entries of the table that need no device.
#include <iostream>

#include "commands.h"
#include "exit_codes.h"

namespace ledctl {

int RunVersion(host::PluginLibrary& plugin, const CtlOptions&) {
    const char* version = plugin.Table()->GetFileVersion();
    if (version == nullptr) {
        std::cerr << "ledctl: the plugin has no file version\n";
        return kExitPlugin;
    }
    std::cout << version << "\n";
    return kExitOk;
}

int RunKeys(host::PluginLibrary& plugin, const CtlOptions&) {
    const char** keys = plugin.Table()->GetAllInterfaceIkeys();
    if (keys == nullptr) {
        std::cerr << "ledctl: the plugin lists no interface keys\n";
        return kExitPlugin;
    }
    for (const char** k = keys; *k != nullptr; ++k) std::cout << *k << "\n";
    return kExitOk;
}

}  // namespace ledctl
