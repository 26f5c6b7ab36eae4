// ledctl: a host command line for the screen plugin. It loads the plugin with
// dlopen and reaches it only through the entry table and the interface tables
// of the public headers, as a host application does.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "default_plugin.h"
#include "exit_codes.h"
#include "ledctl_options.h"
#include "plugin_library.h"
#include "printable_text.h"
#include "standard_output.h"
#include "vxlog_hook.h"

namespace {

int Run(const std::vector<std::string>& args) {
    using namespace ledctl;
    CtlOptions options;
    const int concluded =
        cli::Conclude(ReadCtlCommandLine(Commands(), args, LEDSCREEN_VERSION, options), std::cout, std::cerr);
    if (concluded >= 0) return concluded;
    // The plugin logs every step; unless asked for, its lines stay out of the way.
    if (!options.verbose && getenv("VXLOG_LEVEL") == nullptr && getenv("VXLOG_FILE") == nullptr) {
        setenv("VXLOG_LEVEL", "OFF", 1);
    }
    vxlog_reconfigure();
    host::PluginLibrary plugin;
    if (!options.command->loadsPlugin) return options.command->run(plugin, options);

    const std::string path = options.plugin.empty() ? DefaultPluginPath() : options.plugin;
    std::string error;
    if (!plugin.Load(path, error)) {
        std::cerr << "ledctl: cannot load the plugin: " << ledctl::Printable(error) << "\n";
        return kExitPlugin;
    }
    return options.command->run(plugin, options);
}

}  // namespace

int main(int argc, char** argv) {
    cli::CheckStandardOutput();
    const int status = Run(std::vector<std::string>(argv + 1, argv + argc));
    return cli::FinishStandardOutput("ledctl", status);
}
