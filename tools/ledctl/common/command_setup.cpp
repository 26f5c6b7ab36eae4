/*
 * Reads a command's documents and initialises the plugin, turning the first failure into the exit
 * status.
 */
#include "command_setup.h"

#include <iostream>

#include "exit_codes.h"

namespace ledctl {

int PreparePlugin(host::PluginLibrary& plugin) {
    std::string error;
    if (!plugin.Init(error)) {
        std::cerr << "ledctl: " << error << "\n";
        return kExitPlugin;
    }
    return kExitOk;
}

int PrepareDocuments(host::PluginLibrary& plugin, const std::vector<std::string>& names, size_t maxSize,
                     std::vector<Document>& docs) {
    // ReadDocuments has already printed the reason; plugin.Init is not run.
    if (!ReadDocuments(names, maxSize, docs)) return kExitFile;
    return PreparePlugin(plugin);
}

}  // namespace ledctl
