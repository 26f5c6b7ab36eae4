// The commands of ledctl; each returns the exit status.
#ifndef LEDCTL_COMMANDS_H
#define LEDCTL_COMMANDS_H

#include "ledctl_options.h"
#include "plugin_library.h"

namespace ledctl {

int RunVersion(host::PluginLibrary& plugin, const CtlOptions& options);
int RunKeys(host::PluginLibrary& plugin, const CtlOptions& options);
int RunCheck(host::PluginLibrary& plugin, const CtlOptions& options);
int RunShow(host::PluginLibrary& plugin, const CtlOptions& options);
int RunWatch(host::PluginLibrary& plugin, const CtlOptions& options);
int RunStatus(host::PluginLibrary& plugin, const CtlOptions& options);
int RunPreview(host::PluginLibrary& plugin, const CtlOptions& options);
int RunDecode(host::PluginLibrary& plugin, const CtlOptions& options);
int RunLog(host::PluginLibrary& plugin, const CtlOptions& options);

}  // namespace ledctl

#endif
