// The commands of ledctl; each returns the exit status.
#ifndef LEDCTL_COMMANDS_H
#define LEDCTL_COMMANDS_H

#include "ledctl_options.h"
#include "plugin_library.h"

namespace ledctl {

int RunVersion(PluginLibrary& plugin, const CtlOptions& options);
int RunKeys(PluginLibrary& plugin, const CtlOptions& options);
int RunCheck(PluginLibrary& plugin, const CtlOptions& options);
int RunShow(PluginLibrary& plugin, const CtlOptions& options);
int RunWatch(PluginLibrary& plugin, const CtlOptions& options);
int RunStatus(PluginLibrary& plugin, const CtlOptions& options);
int RunPreview(PluginLibrary& plugin, const CtlOptions& options);

}  // namespace ledctl

#endif
