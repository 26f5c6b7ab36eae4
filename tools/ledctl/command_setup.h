// The first steps of the commands that work on documents: the documents read,
// the plugin initialised, its character conversion bound for the check.
#ifndef LEDCTL_COMMAND_SETUP_H
#define LEDCTL_COMMAND_SETUP_H

#include <string>
#include <vector>

#include "character_set.h"
#include "document_files.h"
#include "plugin_library.h"

namespace ledctl {

// kExitOk, or the exit status after saying on standard error what failed.
int PreparePlugin(host::PluginLibrary& plugin, PluginCharacterSet& charset);
int PrepareDocuments(host::PluginLibrary& plugin, const std::vector<std::string>& names, std::vector<Document>& docs,
                     PluginCharacterSet& charset);

}  // namespace ledctl

#endif
