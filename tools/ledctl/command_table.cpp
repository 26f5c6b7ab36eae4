#include "command_table.h"

#include "commands.h"

namespace ledctl {

const std::vector<CommandSpec>& Commands() {
    static const std::vector<CommandSpec> table = {
        {"version", "[--json]", "print the plugin's file version", "Prints the plugin's file version (GetFileVersion).",
         "the plugin's file version and ledctl's own version as\none JSON object",
         "Exit status: 0 printed, 3 the plugin cannot be loaded or has no file version,\n"
         "7 standard output cannot be written.",
         kOptJson, false, false, Operands::None, RunVersion},
        {"keys", "[--json]", "print the interface keys the plugin offers",
         "Prints the interface keys the plugin offers (GetAllInterfaceIkeys), one a line.",
         "the keys as one JSON object",
         "Exit status: 0 printed, 3 the plugin cannot be loaded or lists no keys,\n"
         "7 standard output cannot be written.",
         kOptJson, false, false, Operands::None, RunKeys},
        {"check", "[--strict] [--json] DOC...",
         "say whether the plugin accepts each display document,\n"
         "and where each problem in it is; nothing is sent",
         "Says for each display document whether the plugin accepts it, and where each\n"
         "problem in it is: one line per problem (FILE:LINE:COLUMN: error|warning: PATH:\n"
         "what is wrong; what the plugin does), then the verdict. The verdict is the\n"
         "plugin's own: each document goes to a device that is never connected, so\n"
         "nothing is sent. A document that cannot be read is reported and the others are\n"
         "checked all the same.",
         "one JSON object per document on standard output; the\nlines go to standard error",
         "Exit status: 0 every document passes, 3 the plugin cannot be loaded or fails,\n"
         "4 a document cannot be read, 5 a document does not pass, 7 standard output\n"
         "cannot be written; of several, the first in this order: 3, 4, 5.",
         kOptStrict | kOptJson, false, false, Operands::Documents, RunCheck},
        {"show", "--target ADDR... [--port N] [--wait S] [--json] DOC...",
         "hand every document to every screen (screens at once,\n"
         "documents in order) and report each send",
         "Hands every document to every screen, the screens at once and the documents in\n"
         "order, and reports each send as it ends, then a summary. Every document is read\n"
         "before anything is sent; one that cannot be read ends the run.",
         "one JSON object per send on standard output; the lines\nand the summary go to standard error",
         "Exit status: 0 every document shown or without text, 3 the plugin cannot be\n"
         "loaded or fails, 4 a document cannot be read (nothing is sent), 5 a document\n"
         "refused, 6 a document did not reach its screen or got no answer, 7 standard\n"
         "output cannot be written; of several sends, the first in this order: 3, 6, 5.",
         kOptTarget | kOptPort | kOptWait | kOptJson, true, true, Operands::Documents, RunShow},
        {"watch", "DIR --target ADDR... [--port N] [--wait S] [--json]",
         "send a .json file of DIR each time it is written, with\n"
         "check's diagnostics, until interrupted",
         "Sends a .json file of DIR to every screen each time it is written (closed after\n"
         "writing, or moved in), with check's diagnostics first, until SIGINT or SIGTERM.\n"
         "Hidden files are left alone; files already there are not sent.",
         "one JSON object per file written on standard output:\nits diagnostics and its sends; the lines go "
         "to\nstandard error",
         "Exit status: 0 stopped by a signal, 3 the plugin cannot be loaded or fails,\n"
         "4 DIR is no folder or went away, 7 standard output cannot be written.",
         kOptTarget | kOptPort | kOptWait | kOptJson, true, true, Operands::Folder, RunWatch},
        {"status", "--target ADDR [--port N] [--json]", "ask the plugin whether the screen accepts a connection",
         "Asks the plugin whether the screen accepts a connection (Connect, GetStatus,\n"
         "DisConnect) and prints its reply.",
         "the target, the port, whether the screen is reachable and\nthe plugin's reply as one JSON object",
         "Exit status: 0 reachable, 3 the plugin cannot be loaded or fails, 6 unreachable,\n"
         "7 standard output cannot be written.",
         kOptTarget | kOptPort | kOptJson, true, false, Operands::None, RunStatus},
        {"preview", "DOC [--png PATH] [--gif PATH] [--size WxH] [--json]",
         "draw what a screen shows for the document, through an\n"
         "emulated screen inside ledctl; nothing leaves the machine",
         "Draws what a screen shows for the document: the plugin sends it to an emulated\n"
         "screen inside ledctl, on a free loopback address, which reports the frame as\n"
         "ledscreen-sim does and draws the picture (and with --gif the animation).\n"
         "A send that draws nothing is reported as show reports it.",
         "what was drawn and the files written as one JSON object;\nthe lines go to standard error",
         "Exit status: 0 drawn, 3 the plugin cannot be loaded or fails, no font or no\n"
         "loopback address, 4 the document cannot be read or a picture cannot be written,\n"
         "5 the document refused, 6 the frame did not reach the emulated screen,\n"
         "7 standard output cannot be written.",
         kOptPicture | kOptJson, false, false, Operands::Document, RunPreview},
    };
    return table;
}

const CommandSpec* FindCommand(const std::string& name) {
    for (const CommandSpec& c : Commands()) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

}  // namespace ledctl
