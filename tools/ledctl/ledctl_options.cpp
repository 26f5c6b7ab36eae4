/*
 * Turns ledctl's arguments into a CtlOptions and builds the usage text, both from the same option
 * and command tables, so that help and parsing agree. Parsing goes through the arguments first:
 * options store their values through their table entries, and operands go to TakeOperand, which
 * picks the command. Only then are the options, targets and operands held against what that
 * command takes, because an option may stand before the command's name. Failures come back as
 * false with a message in error.
 */
#include "ledctl_options.h"

#include <algorithm>

#include "cli_args.h"
#include "command_table.h"
#include "document_files.h"
#include "option_help.h"
#include "option_table.h"

namespace ledctl {
namespace {

// Checks the form first, then looks for the same text among the targets taken so far. A refused
// address leaves the list as it was, and the order given is kept.
bool AddTarget(const char* option, const std::string& v, CtlOptions& o, std::string& error) {
    if (!cli::IsDottedIPv4(v)) {
        error = std::string(option) + ": not an IPv4 address in dotted form: " + v;
        return false;
    }
    if (std::find(o.targets.begin(), o.targets.end(), v) != o.targets.end()) {
        error = std::string(option) + " " + v + " given twice";
        return false;
    }
    o.targets.push_back(v);
    return true;
}

// Each option with the OptionBit of the commands that take it (0: every
// command) as its tag; help lines of at most 60 characters.
const cli::OptionTable<CtlOptions>& Options() {
    // Built on the first call and kept for the life of the program, so pointers to its entries
    // stay good after the call.
    static const cli::OptionTable<CtlOptions> table = {
        {"--plugin", nullptr, "PATH", cli::Path(&CtlOptions::plugin),
         "the plugin library (default: the one built or installed\nwith ledctl)"},
        {"--target", nullptr, "ADDR", AddTarget,
         "a screen's IPv4 address; show and watch take it more\nthan once, one screen each", kOptTarget},
        {"--port", nullptr, "N", cli::Number(1, 65535, "port number", &CtlOptions::port),
         "the port of the connection string (10000); frames always\ngo to 10000, the status probe uses this port",
         kOptPort},
        {"--wait", nullptr, "S", cli::Number(1, 600, "number of seconds", &CtlOptions::waitSeconds),
         "seconds after which an answer counts as late (10); the\nsend is followed to its end all the same", kOptWait},
        {"--json", nullptr, nullptr, cli::Flag(&CtlOptions::json),
         "one JSON object per send (show) or document (check) on\nstandard output; the report goes to standard error",
         kOptJson},
        {"--strict", nullptr, nullptr, cli::Flag(&CtlOptions::strict),
         "check: a warning refuses the document as an error does", kOptStrict},
        // preview reads its --size when it runs.
        {"--png", nullptr, "PATH", cli::Text(&CtlOptions::png), "preview: the picture (preview.png)", kOptPicture},
        {"--gif", nullptr, "PATH", cli::Text(&CtlOptions::gif), "preview: also the animation, as a GIF", kOptPicture},
        {"--size", nullptr, "WxH", cli::Text(&CtlOptions::size), "preview: the screen's size, for V5 documents",
         kOptPicture},
        {"--verbose", "-v", nullptr, cli::Flag(&CtlOptions::verbose), "pass the plugin's log lines to standard error"},
        {"--help", "-h", nullptr, cli::Flag(&CtlOptions::help), "print this text"},
        {"--version", nullptr, nullptr, cli::Flag(&CtlOptions::version), "print ledctl's own version"},
    };
    return table;
}

// The first operand names the command, the others are its operands.
bool TakeOperand(const std::string& a, CtlOptions& o, std::string& error) {
    // Once a command is set, later words are operands even if they name a command: in "show
    // check", check is a document.
    if (o.command != nullptr) {
        o.operands.push_back(a);
        return true;
    }
    o.command = FindCommand(a);
    if (o.command == nullptr) {
        error = "unknown command: " + a;
        return false;
    }
    return true;
}

// "show and watch": the commands that take the option.
std::string CommandsTaking(unsigned bit) {
    std::vector<std::string> names;
    for (const CommandSpec& c : Commands()) {
        if ((c.options & bit) != 0) names.push_back(c.name);
    }
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) {
        // The last name is joined with "and", those before it with commas: "a, b and c". A single
        // name stands alone.
        if (i > 0) s += i + 1 == names.size() ? " and " : ", ";
        s += names[i];
    }
    return s;
}

// The result is read from error, so error must be empty on entry. Each case sets at most one
// message.
bool CheckOperands(const CommandSpec& c, const CtlOptions& o, std::string& error) {
    switch (c.operands) {
        case Operands::None:
            if (!o.operands.empty()) error = "unexpected argument: " + o.operands.front();
            break;
        case Operands::Documents:
            if (o.operands.empty()) {
                error = std::string(c.name) + " needs at least one document";
            } else if (std::count(o.operands.begin(), o.operands.end(), kStandardInput) > 1) {
                // Standard input can be read to its end only once, so a second - would have
                // nothing to read. Other names may be repeated.
                error = "- (standard input) given more than once";
            }
            break;
        case Operands::Document:
            if (o.operands.size() != 1) error = std::string(c.name) + " takes one document";
            break;
        case Operands::Folder:
            if (o.operands.size() != 1) error = std::string(c.name) + " needs one folder";
            break;
    }
    return error.empty();
}

}  // namespace

std::string CtlUsage() {
    std::string s;
    bool first = true;
    for (const CommandSpec& c : Commands()) {
        s += first ? "Usage: " : "  or:  ";
        s += std::string("ledctl [--plugin PATH] ") + c.name + (*c.synopsis != '\0' ? " " : "") + c.synopsis + "\n";
        first = false;
    }
    s += "  or:  ledctl --version\n";
    s += "\nLoads the screen plugin with dlopen and drives screens through it, as a host does.\n\n";
    for (const CommandSpec& c : Commands()) cli::AppendHelpRow(s, std::string("  ") + c.name, c.summary, 16);
    s += "\n";
    s += cli::OptionHelp(Options(), 18);
    // The exit statuses and their order are plain text here, so a change to ExitCode has to be
    // made in this text as well.
    s += "\n"
         "DOC is a display document file, or - for standard input. Documents are read\n"
         "before anything is sent.\n"
         "\n"
         "Exit status: 0 done, 2 bad arguments, 3 plugin not loadable or failing, 4 a document\n"
         "file unreadable, 5 a document refused, 6 a screen unreachable or not reached. When\n"
         "sends fare differently, the most serious wins: 3, then 6, then 5, then 0.\n";
    return s;
}

bool ParseCtlOptions(const std::vector<std::string>& args, CtlOptions& o, std::string& error) {
    std::vector<const cli::Option<CtlOptions>*> given;  // in the order given
    if (!cli::ParseOptions(Options(), {"unknown option: ", TakeOperand}, args, o, error, &given)) return false;
    // Help and version need neither a command nor a target, so they pass before those checks. The
    // command may therefore be null on success, and a caller has to look at these two flags first.
    if (o.help || o.version) return true;
    if (o.command == nullptr) {
        error = "no command given";
        return false;
    }
    const CommandSpec& c = *o.command;
    for (const cli::Option<CtlOptions>* option : given) {
        // Refuses an option whose tag has a bit the command lacks: tag 4 against options 3 gives 4
        // & ~3 = 4, while tag 0 passes for each command. The first such option in the order given
        // is the one named.
        if ((option->tag & ~c.options) != 0) {
            error = std::string(option->name) + " belongs to " + CommandsTaking(option->tag);
            return false;
        }
    }
    // One message at most: operands are looked at only when the number of targets is right. The
    // outcome of CheckOperands is taken from error below.
    if (c.needsTarget && o.targets.empty()) {
        error = "--target ADDR is required";
    } else if (!c.manyTargets && o.targets.size() > 1) {
        error = std::string(c.name) + " takes one --target";
    } else {
        CheckOperands(c, o, error);
    }
    return error.empty();
}

}  // namespace ledctl
