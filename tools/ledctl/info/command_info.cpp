// version and keys: the two entries of the table that need no device.
#include <iostream>

#include "info_commands.h"
#include "exit_codes.h"
#include "json_line.h"

namespace ledctl {

namespace {

// Data goes to standard output and the reason for a failure to standard error, so a script can
// read the first without sorting out messages. A null version ends with kExitPlugin before
// anything is printed.
int RunVersion(host::PluginLibrary& plugin, const CtlOptions& o) {
    const char* version = plugin.Table()->GetFileVersion();
    if (version == nullptr) {
        std::cerr << "ledctl: the plugin has no file version\n";
        return kExitPlugin;
    }
    if (o.json) {
        Json::Value v(Json::objectValue);
        v["fileVersion"] = version;
        v["ledctlVersion"] = o.toolVersion;
        std::cout << JsonLine(v) << "\n";
    } else {
        std::cout << version << "\n";
    }
    return kExitOk;
}

// Walks the plugin's array of C strings up to the null pointer that ends it. In plain form a key
// is printed as it is met; for JSON they are gathered first, since the object goes out whole.
int RunKeys(host::PluginLibrary& plugin, const CtlOptions& o) {
    const char** keys = plugin.Table()->GetAllInterfaceIkeys();
    if (keys == nullptr) {
        std::cerr << "ledctl: the plugin lists no interface keys\n";
        return kExitPlugin;
    }
    // Made an array from the start, so a table with no entries is written as [] and not as null.
    Json::Value list(Json::arrayValue);
    for (const char** k = keys; *k != nullptr; ++k) {
        if (o.json) {
            list.append(*k);
        } else {
            std::cout << *k << "\n";
        }
    }
    if (o.json) {
        Json::Value v(Json::objectValue);
        v["keys"] = list;
        std::cout << JsonLine(v) << "\n";
    }
    return kExitOk;
}

}  // namespace

// The fields are set by position and must keep the order of CommandSpec. Built at the first call;
// the reference stays valid until the program ends.
const CommandSpec& VersionCommand() {
    static const CommandSpec command = {
        "version",
        "[--json]",
        "print the plugin's file version",
        "Prints the plugin's file version (GetFileVersion).",
        "the plugin's file version and ledctl's own version as\none JSON object",
        "Exit status: 0 printed, 3 the plugin cannot be loaded or has no file version,\n"
        "7 standard output cannot be written.",
        kOptJson,
        false,
        false,
        Operands::None,
        true,
        RunVersion};
    return command;
}

const CommandSpec& KeysCommand() {
    static const CommandSpec command = {
        "keys",
        "[--json]",
        "print the interface keys the plugin offers",
        "Prints the interface keys the plugin offers (GetAllInterfaceIkeys), one a line.",
        "the keys as one JSON object",
        "Exit status: 0 printed, 3 the plugin cannot be loaded or lists no keys,\n"
        "7 standard output cannot be written.",
        kOptJson,
        false,
        false,
        Operands::None,
        true,
        RunKeys};
    return command;
}

}  // namespace ledctl
