#include "ledctl_options.h"

#include <cstdlib>

#include "cli_args.h"

namespace ledctl {
namespace {

bool CommandFromName(const std::string& name, Command& out) {
    if (name == "version") {
        out = Command::Version;
    } else if (name == "keys") {
        out = Command::Keys;
    } else if (name == "show") {
        out = Command::Show;
    } else if (name == "status") {
        out = Command::Status;
    } else if (name == "preview") {
        out = Command::Preview;
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::string CtlUsage() {
    return "Usage: ledctl [--plugin PATH] version\n"
           "  or:  ledctl [--plugin PATH] keys\n"
           "  or:  ledctl [--plugin PATH] show --target ADDR [--port N] [--wait S] DOC.json...\n"
           "  or:  ledctl [--plugin PATH] status --target ADDR [--port N]\n"
           "  or:  ledctl [--plugin PATH] preview DOC.json [--png PATH] [--gif PATH] [--size WxH]\n"
           "  or:  ledctl --version\n"
           "\n"
           "Loads the screen plugin with dlopen and drives one screen through it, as a host does.\n"
           "\n"
           "  version       print the plugin's file version\n"
           "  keys          print the interface keys the plugin offers\n"
           "  show          connect, hand over each display document, report for each whether\n"
           "                the plugin accepted it and whether it reached the screen, disconnect\n"
           "  status        ask the plugin whether the screen accepts a connection\n"
           "  preview       the picture a screen shows for the document, drawn by an emulated\n"
           "                screen inside ledctl (--png, default preview.png; --gif animated;\n"
           "                --size for V5 screens)\n"
           "\n"
           "  --plugin PATH the plugin library (default: the one built or installed with ledctl)\n"
           "  --target ADDR the screen's IPv4 address\n"
           "  --port N      the port of the connection string (10000); frames always go to 10000,\n"
           "                the status probe uses this port\n"
           "  --wait S      seconds to wait for the word on each send (10)\n"
           "  --verbose     pass the plugin's log lines to standard error\n"
           "  --version     print ledctl's own version\n"
           "\n"
           "Exit status: 0 done, 2 bad arguments, 3 plugin not loadable or failing, 4 a document\n"
           "file unreadable, 5 a document refused, 6 the screen unreachable or not reached.\n";
}

bool ParseCtlOptions(const std::vector<std::string>& args, CtlOptions& o, std::string& error) {
    bool optionsEnded = false;
    bool portGiven = false;
    bool waitGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (!optionsEnded && a.size() > 1 && a[0] == '-') {
            if (a == "--") {
                optionsEnded = true;
            } else if (a == "--help" || a == "-h") {
                o.help = true;
            } else if (a == "--version") {
                o.version = true;
            } else if (a == "--plugin") {
                if (!value(v)) return false;
                if (v.empty()) {
                    error = "--plugin: empty path";
                    return false;
                }
                o.plugin = v;
            } else if (a == "--target") {
                if (!value(v)) return false;
                if (!cli::IsDottedIPv4(v)) {
                    error = "--target: not an IPv4 address in dotted form: " + v;
                    return false;
                }
                o.target = v;
            } else if (a == "--port") {
                if (!value(v)) return false;
                if (!cli::ReadNumber(v, 1, 65535, n)) {
                    error = "--port: not a port number from 1 to 65535: " + v;
                    return false;
                }
                o.port = static_cast<int>(n);
                portGiven = true;
            } else if (a == "--wait") {
                if (!value(v)) return false;
                if (!cli::ReadNumber(v, 1, 600, n)) {
                    error = "--wait: not a number of seconds from 1 to 600: " + v;
                    return false;
                }
                o.waitSeconds = static_cast<int>(n);
                waitGiven = true;
            } else if (a == "--png" || a == "--gif" || a == "--size") {
                if (!value(v)) return false;
                (a == "--png" ? o.png : a == "--gif" ? o.gif : o.size) = v;
            } else if (a == "--verbose" || a == "-v") {
                o.verbose = true;
            } else {
                error = "unknown option: " + a;
                return false;
            }
        } else if (o.command == Command::None) {
            if (!CommandFromName(a, o.command)) {
                error = "unknown command: " + a;
                return false;
            }
        } else if (o.command == Command::Show || o.command == Command::Preview) {
            o.documents.push_back(a);
        } else {
            error = "unexpected argument: " + a;
            return false;
        }
    }
    if (o.help || o.version) return true;

    const bool needsTarget = o.command == Command::Show || o.command == Command::Status;
    if (o.command == Command::None) {
        error = "no command given";
    } else if (needsTarget && o.target.empty()) {
        error = "--target ADDR is required";
    } else if (!needsTarget && (!o.target.empty() || portGiven)) {
        error = "--target and --port belong to show and status";
    } else if (o.command != Command::Show && waitGiven) {
        error = "--wait belongs to show";
    } else if (o.command == Command::Show && o.documents.empty()) {
        error = "show needs at least one document";
    } else if (o.command == Command::Preview && o.documents.size() != 1) {
        error = "preview takes one document";
    } else if (o.command != Command::Preview && !(o.png.empty() && o.gif.empty() && o.size.empty())) {
        error = "--png, --gif and --size belong to preview";
    }
    return error.empty();
}

}  // namespace ledctl
