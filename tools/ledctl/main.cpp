// ledctl: a host command line for the screen plugin. It loads the plugin with
// dlopen and reaches it only through the entry table and the interface tables
// of the public headers, as a host application does.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "command_table.h"
#include "default_plugin.h"
#include "exit_codes.h"
#include "ledctl_options.h"
#include "plugin_library.h"
#include "vxlog_hook.h"

int main(int argc, char** argv) {
    using namespace ledctl;
    std::vector<std::string> args(argv + 1, argv + argc);
    CtlOptions options;
    std::string error;
    if (!ParseCtlOptions(args, options, error)) {
        std::cerr << "ledctl: " << error << "\n\n" << CtlUsage();
        return kExitUsage;
    }
    if (options.help) {
        std::cout << CtlUsage();
        return kExitOk;
    }
    if (options.version) {
        std::cout << "ledctl " LEDSCREEN_VERSION "\n";
        return kExitOk;
    }
    // The plugin logs every step; unless asked for, its lines stay out of the way.
    if (!options.verbose && getenv("VXLOG_LEVEL") == nullptr && getenv("VXLOG_FILE") == nullptr) {
        setenv("VXLOG_LEVEL", "OFF", 1);
    }
    vxlog_reconfigure();

    const std::string path = options.plugin.empty() ? DefaultPluginPath() : options.plugin;
    host::PluginLibrary plugin;
    if (!plugin.Load(path, error)) {
        std::cerr << "ledctl: cannot load the plugin: " << error << "\n";
        return kExitPlugin;
    }
    return options.command->run(plugin, options);
}
