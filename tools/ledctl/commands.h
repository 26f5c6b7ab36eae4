// The commands of ledctl; each returns the exit status.
#ifndef LEDCTL_COMMANDS_H
#define LEDCTL_COMMANDS_H

#include <string>

#include "ledctl_options.h"
#include "plugin_library.h"
#include "screen_device.h"

namespace ledctl {

int RunVersion(PluginLibrary& plugin);
int RunKeys(PluginLibrary& plugin);
int RunShow(PluginLibrary& plugin, const CtlOptions& options);
int RunStatus(PluginLibrary& plugin, const CtlOptions& options);
int RunPreview(PluginLibrary& plugin, const CtlOptions& options);

// Creates the device and connects it to the target; kExitOk, or the exit
// status after saying what failed. url receives the connection string.
int OpenAndConnect(ScreenDevice& device, const CtlOptions& options, std::string& url);

}  // namespace ledctl

#endif
