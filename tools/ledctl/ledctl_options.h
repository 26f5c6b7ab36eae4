// The command line of ledctl: a table of options and the table of commands
// (command_table.h); every command says which options it takes.
//
//   ledctl [--plugin PATH] COMMAND [OPTIONS] [OPERANDS]
//   ledctl --version
//
// Options may stand before or after the command; "--" ends them.
#ifndef LEDCTL_LEDCTL_OPTIONS_H
#define LEDCTL_LEDCTL_OPTIONS_H

#include <string>
#include <vector>

namespace ledctl {

struct CommandSpec;

// One bit per option, for the options a command takes.
enum OptionBit : unsigned {
    kOptTarget = 1u << 0,
    kOptPort = 1u << 1,
    kOptWait = 1u << 2,
    kOptJson = 1u << 3,
    kOptStrict = 1u << 4,
    kOptPicture = 1u << 5,  // --png, --gif, --size
};

struct CtlOptions {
    std::string plugin;  // empty: the plugin built or installed with ledctl
    const CommandSpec* command = nullptr;
    std::vector<std::string> targets;  // in the order given
    int port = 10000;
    int waitSeconds = 10;  // per send, after which an answer counts as late
    bool json = false;     // one JSON object per send or document on standard output
    bool strict = false;   // check: warnings refuse a document
    bool verbose = false;  // let the plugin's log lines through to standard error
    bool help = false;
    bool version = false;               // --version: print ledctl's own version
    std::vector<std::string> operands;  // documents, or the folder to watch
    std::string png, gif, size;         // preview: where the pictures go, the screen size
};

// False, with the reason in error, for a command line that cannot be used.
bool ParseCtlOptions(const std::vector<std::string>& args, CtlOptions& options, std::string& error);

std::string CtlUsage();

}  // namespace ledctl

#endif
