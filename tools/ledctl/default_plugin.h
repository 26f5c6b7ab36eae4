// The plugin ledctl loads when --plugin is not given.
#ifndef LEDCTL_DEFAULT_PLUGIN_H
#define LEDCTL_DEFAULT_PLUGIN_H

#include <string>

namespace ledctl {

// The plugin installed with ledctl (the plugin folder of the installation
// ledctl's own file belongs to, wherever that tree has been moved) when it is
// there, else the plugin built with ledctl in the build tree. When neither is
// there, the installed path, which the load error then names.
std::string DefaultPluginPath();

}  // namespace ledctl

#endif
