// The first steps of the commands that work on documents: the documents read,
// the plugin initialised.
#ifndef LEDCTL_COMMAND_SETUP_H
#define LEDCTL_COMMAND_SETUP_H

#include <string>
#include <vector>

#include "document_files.h"
#include "plugin_library.h"

namespace ledctl {

// kExitOk, or the exit status after saying on standard error what failed.
int PreparePlugin(host::PluginLibrary& plugin);
// The documents are read first, each of at most maxSize bytes.
int PrepareDocuments(host::PluginLibrary& plugin, const std::vector<std::string>& names, size_t maxSize,
                     std::vector<Document>& docs);

}  // namespace ledctl

#endif
