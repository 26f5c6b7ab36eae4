// The commands of ledctl. A new command is one row of the table in
// command_table.cpp and the function that runs it.
#ifndef LEDCTL_COMMAND_TABLE_H
#define LEDCTL_COMMAND_TABLE_H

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
};

struct CommandSpec {
    const char* name;
    const char* synopsis;  // what follows "ledctl [--plugin PATH] NAME"
    const char* summary;   // for the usage text, lines of at most 60 characters
    unsigned options;      // OptionBit values the command takes
    bool needsTarget;      // at least one --target
    bool manyTargets;      // --target may repeat
    Operands operands;
    int (*run)(host::PluginLibrary& plugin, const CtlOptions& options);
};

const std::vector<CommandSpec>& Commands();
// The command of that name, or null.
const CommandSpec* FindCommand(const std::string& name);

}  // namespace ledctl

#endif
