// status: connect, ask the plugin for the screen's status, disconnect; and the
// connecting step that show shares.
#include <iostream>

#include "commands.h"
#include "exit_codes.h"
#include "screen_device.h"

namespace ledctl {

int OpenAndConnect(ScreenDevice& device, const CtlOptions& o, std::string& url) {
    std::string error;
    if (!device.Open(error)) {
        std::cerr << "ledctl: " << error << "\n";
        return kExitPlugin;
    }
    url = ConnectionString(o.target, o.port);
    const DEV_INT r = device.Connect(url);
    if (r != 0) {
        std::cerr << "ledctl: Connect(\"" << url << "\") returned " << r << "\n";
        return kExitPlugin;
    }
    return kExitOk;
}

int RunStatus(PluginLibrary& plugin, const CtlOptions& o) {
    ScreenDevice device(plugin);
    std::string url;
    const int opened = OpenAndConnect(device, o, url);
    if (opened != kExitOk) return opened;
    std::string reply;
    const DEV_INT s = device.GetStatus(reply);
    device.DisConnect();
    if (s != 0) {
        std::cerr << "ledctl: " << reply << "\n";
        return kExitPlugin;
    }
    // The reply names code "0" when the screen accepted a connection.
    const bool reachable = reply.find("\"code\":\"0\"") != std::string::npos;
    std::cout << o.target << ":" << o.port << (reachable ? " reachable: " : " unreachable: ") << reply << "\n";
    return reachable ? kExitOk : kExitUnreachable;
}

}  // namespace ledctl
