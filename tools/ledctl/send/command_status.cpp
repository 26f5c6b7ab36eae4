// status: connect, ask the plugin for the screen's status, disconnect.
#include <iostream>
#include <memory>

#include "send_commands.h"
#include "exit_codes.h"
#include "hosted_device.h"
#include "json_line.h"

namespace ledctl {

namespace {

// Asks the plugin about one screen in a fixed order: Init, a device, Connect, GetStatus,
// DisConnect, and gives kExitPlugin at the first of Init, device, Connect or GetStatus to fail. An
// unreachable screen is no such failure: it is read from the text of the reply, still printed on
// standard output, and ends in kExitUnreachable.
int RunStatus(host::PluginLibrary& plugin, const CtlOptions& o) {
    // Needs at least one target; only the first is asked.
    const std::string& target = o.targets.front();
    std::string error;
    if (!plugin.Init(error)) {
        std::cerr << "ledctl: " << error << "\n";
        return kExitPlugin;
    }
    host::HostedDevice device(plugin);
    if (!device.Opened()) {
        std::cerr << "ledctl: " << device.Error() << "\n";
        return kExitPlugin;
    }
    const std::string url = host::ConnectionString(target, o.port);
    const DEV_INT r = device.Connect(url);
    // Ends before any output, with --json too: the object is written only once there is a reply.
    if (r != 0) {
        std::cerr << "ledctl: Connect(\"" << url << "\") returned " << r << "\n";
        return kExitPlugin;
    }
    std::string reply;
    const DEV_INT s = device.GetStatus(reply);
    // Comes before s is looked at, so that a failed GetStatus disconnects too.
    device.DisConnect();
    if (s != 0) {
        std::cerr << "ledctl: " << reply << "\n";
        return kExitPlugin;
    }
    // The reply names code "0" when the screen accepted a connection.
    const bool reachable = reply.find("\"code\":\"0\"") != std::string::npos;
    if (o.json) {
        Json::Value v(Json::objectValue);
        v["target"] = target;
        v["port"] = o.port;
        v["reachable"] = reachable;
        // The reply as the plugin gave it, parsed; a reply that is no JSON as its text.
        Json::Value parsed;
        Json::CharReaderBuilder reader;
        std::string ignored;
        // newCharReader hands over ownership, so the pointer frees the reader.
        std::unique_ptr<Json::CharReader> r(reader.newCharReader());
        // A reply of plain text such as busy fails to parse and goes in as the string "busy".
        v["reply"] =
            r->parse(reply.data(), reply.data() + reply.size(), &parsed, &ignored) ? parsed : Json::Value(reply);
        std::cout << JsonLine(v) << "\n";
    } else {
        std::cout << target << ":" << o.port << (reachable ? " reachable: " : " unreachable: ") << reply << "\n";
    }
    // The same for both forms of output: a reply holding "code":"0" gives kExitOk, one with
    // "code":"1" instead kExitUnreachable.
    return reachable ? kExitOk : kExitUnreachable;
}

}  // namespace

const CommandSpec& StatusCommand() {
    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid.
    static const CommandSpec command = {
        "status",
        "--target ADDR [--port N] [--json]",
        "ask the plugin whether the screen accepts a connection",
        "Asks the plugin whether the screen accepts a connection (Connect, GetStatus,\n"
        "DisConnect) and prints its reply.",
        "the target, the port, whether the screen is reachable and\nthe plugin's reply as one JSON object",
        "Exit status: 0 reachable, 3 the plugin cannot be loaded or fails, 6 unreachable,\n"
        "7 standard output cannot be written.",
        kOptTarget | kOptPort | kOptJson,
        true,
        false,
        Operands::None,
        true,
        RunStatus};
    return command;
}

}  // namespace ledctl
