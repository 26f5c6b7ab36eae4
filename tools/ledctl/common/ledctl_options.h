// The command line of ledctl, read with CLI11: the global options, then a
// command of the table (command_table.h) with the options and operands it
// takes; each command has its own --help.
//
//   ledctl [--plugin PATH] [-v] [-q] [--color WHEN] COMMAND [OPTIONS] [OPERANDS]
//   ledctl --version
//
// The global options may also follow the command; "--" ends the options.
#ifndef LEDCTL_LEDCTL_OPTIONS_H
#define LEDCTL_LEDCTL_OPTIONS_H

#include <string>
#include <vector>

#include "command_line.h"
#include "document_files.h"
#include "Tarvel/FrameLimits.h"

namespace ledctl {

struct CommandSpec;
using CommandTable = std::vector<const CommandSpec*>;

// One bit per option, for the options a command takes.
enum OptionBit : unsigned {
    kOptTarget = 1u << 0,
    kOptPort = 1u << 1,
    kOptWait = 1u << 2,
    kOptJson = 1u << 3,
    kOptStrict = 1u << 4,
    kOptPicture = 1u << 5,     // --png, --gif, --size
    kOptFormat = 1u << 6,      // --format
    kOptWindow = 1u << 7,      // --since, --until
    kOptScreen = 1u << 8,      // --screen
    kOptPictureDir = 1u << 9,  // --png DIR
    kOptMaxSize = 1u << 10,    // --max-size
};

struct CtlOptions {
    std::string toolVersion;  // ledctl's own
    std::string plugin;       // empty: the plugin built or installed with ledctl
    const CommandSpec* command = nullptr;
    std::vector<std::string> targets;  // in the order given
    int port = FrameLimits::kScreenPort;
    int waitSeconds = 10;               // per send, after which an answer counts as late
    bool json = false;                  // results as JSON objects on standard output, the lines on standard error
    bool strict = false;                // check: warnings refuse a document
    bool verbose = false;               // let the plugin's log lines through to standard error
    bool quiet = false;                 // -q: only the report lines that tell what went wrong
    std::string color = "auto";         // --color: auto, always or never
    std::vector<std::string> operands;  // documents, the folder to watch, the files to decode or read
    std::string png, gif, size;         // preview, decode: where the pictures go, the screen size; log: --png DIR
    std::string format = "auto";        // decode: the form of the files
    std::string since, until;           // log: the window, as the log writes times (empty: open)
    std::vector<std::string> screens;   // log: the screens to tell of (empty: all)
    size_t maxSize = kDefaultMaxSize;   // --max-size: the largest document read, in bytes
};

// Reads args (without the program name) into options, with the commands of
// the table; version is ledctl's own, for --version. Run: options.command is
// set and the line checked.
cli::ParseOutcome ReadCtlCommandLine(const CommandTable& commands, const std::vector<std::string>& args,
                                     const std::string& version, CtlOptions& options);

}  // namespace ledctl

#endif
