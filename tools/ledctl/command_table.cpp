/*
 * Keeps the subcommands in one table, where each row joins a name and its usage text to the
 * options, targets and operands the command takes and to the function that runs it. FindCommand
 * searches the same table that Commands() hands out, so a new row can be found by name with no
 * other change here. A row found that way carries the function pointer to run.
 */
#include "command_table.h"

#include "commands.h"

namespace ledctl {

const std::vector<CommandSpec>& Commands() {
    // Built on the first call and constant from then on, so row pointers handed out by FindCommand
    // stay valid while the program runs.
    static const std::vector<CommandSpec> table = {
        {"version", "", "print the plugin's file version", 0, false, false, Operands::None, RunVersion},
        {"keys", "", "print the interface keys the plugin offers", 0, false, false, Operands::None, RunKeys},
        {"check", "[--strict] [--json] DOC...",
         "say whether the plugin accepts each display document,\n"
         "and where each problem in it is; nothing is sent",
         kOptStrict | kOptJson, false, false, Operands::Documents, RunCheck},
        {"show", "--target ADDR... [--port N] [--wait S] [--json] DOC...",
         "hand every document to every screen (screens at once,\n"
         "documents in order) and report each send",
         kOptTarget | kOptPort | kOptWait | kOptJson, true, true, Operands::Documents, RunShow},
        {"watch", "DIR --target ADDR... [--port N] [--wait S]",
         "send a .json file of DIR each time it is written, with\n"
         "check's diagnostics, until interrupted",
         kOptTarget | kOptPort | kOptWait, true, true, Operands::Folder, RunWatch},
        {"status", "--target ADDR [--port N]", "ask the plugin whether the screen accepts a connection",
         kOptTarget | kOptPort, true, false, Operands::None, RunStatus},
        {"preview", "DOC [--png PATH] [--gif PATH] [--size WxH]",
         "draw what a screen shows for the document, through an\n"
         "emulated screen inside ledctl; nothing leaves the machine",
         kOptPicture, false, false, Operands::Document, RunPreview},
    };
    return table;
}

// Only the exact, case-sensitive name matches: "Show" gives null.
const CommandSpec* FindCommand(const std::string& name) {
    for (const CommandSpec& c : Commands()) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

}  // namespace ledctl
