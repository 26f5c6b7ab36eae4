// The commands of ledctl. A new command is one row of the table in
// command_table.cpp and the function that runs it; its options and
// operands, its help and its checks follow from the row (ledctl_options.cpp).
#ifndef LEDCTL_COMMAND_TABLE_H
#define LEDCTL_COMMAND_TABLE_H

#include <string>
#include <vector>

#include "ledctl_options.h"
#include "plugin_library.h"

namespace ledctl {

// What follows a command's options.
enum class Operands {
    None,
    Documents,  // one or more display documents; "-" is standard input
    Document,   // exactly one display document
    Folder,     // exactly one folder
    Inputs,     // one or more files to decode; "-" is standard input
    Logs,       // log files, none or "-" for standard input
};

struct CommandSpec {
    const char* name;
    const char* synopsis;     // what follows "ledctl [--plugin PATH] NAME"
    const char* summary;      // its row in ledctl --help, lines of at most 60 characters
    const char* description;  // what ledctl NAME --help says it does, lines of at most 78 characters
    const char* json;         // the help of its --json, lines of at most 60 characters
    const char* exitStatus;   // the end of ledctl NAME --help, lines of at most 78 characters
    unsigned options;         // OptionBit values the command takes
    bool needsTarget;         // at least one --target
    bool manyTargets;         // --target may repeat
    Operands operands;
    bool loadsPlugin;  // false: the command reads files alone
    int (*run)(host::PluginLibrary& plugin, const CtlOptions& options);
};

const std::vector<CommandSpec>& Commands();
// The command of that name, or null.
const CommandSpec* FindCommand(const std::string& name);

}  // namespace ledctl

#endif
