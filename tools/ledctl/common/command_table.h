// The form of a ledctl command. Each family defines its commands as rows of
// this form, beside the function that runs them, with the checks of the
// option values it alone understands; the table of all commands is ledctl's
// top (commands.h). The options and operands, the help and the checks of a
// command line follow from the rows (ledctl_options.cpp).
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
    Capture,    // exactly one capture; "-" is standard input
};

// A check of one option's value by the family that reads it: the refusal in
// ledctl's words, or empty. It may put the value in its normal form.
struct ValueCheck {
    const char* option;  // "--format"
    std::string (*refusal)(std::string& value);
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
    std::vector<ValueCheck> valueChecks = {};  // the family's own checks of option values
    // What the options say together, once each is read: a refusal, or empty.
    std::string (*refuseTogether)(const CtlOptions& options) = nullptr;
};

// The commands in the order ledctl --help lists them.
using CommandTable = std::vector<const CommandSpec*>;

// The command of that name, or null.
const CommandSpec* FindCommand(const CommandTable& commands, const std::string& name);

}  // namespace ledctl

#endif
