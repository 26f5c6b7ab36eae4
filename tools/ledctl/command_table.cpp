#include "command_table.h"

#include "commands.h"

namespace ledctl {

const std::vector<CommandSpec>& Commands() {
    static const std::vector<CommandSpec> table = {
        {"version", "[--json]", "print the plugin's file version", "Prints the plugin's file version (GetFileVersion).",
         "the plugin's file version and ledctl's own version as\none JSON object",
         "Exit status: 0 printed, 3 the plugin cannot be loaded or has no file version,\n"
         "7 standard output cannot be written.",
         kOptJson, false, false, Operands::None, true, RunVersion},
        {"keys", "[--json]", "print the interface keys the plugin offers",
         "Prints the interface keys the plugin offers (GetAllInterfaceIkeys), one a line.",
         "the keys as one JSON object",
         "Exit status: 0 printed, 3 the plugin cannot be loaded or lists no keys,\n"
         "7 standard output cannot be written.",
         kOptJson, false, false, Operands::None, true, RunKeys},
        {"check", "[--strict] [--max-size SIZE] [--json] DOC...",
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
         kOptStrict | kOptMaxSize | kOptJson, false, false, Operands::Documents, true, RunCheck},
        {"show", "--target ADDR... [--port N] [--wait S] [--max-size SIZE] [--json] DOC...",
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
         kOptTarget | kOptPort | kOptWait | kOptMaxSize | kOptJson, true, true, Operands::Documents, true, RunShow},
        {"watch", "DIR --target ADDR... [--port N] [--wait S] [--max-size SIZE] [--json]",
         "send a .json file of DIR each time it is written, with\n"
         "check's diagnostics, until interrupted",
         "Sends a .json file of DIR to every screen each time it is written (closed after\n"
         "writing, or moved in), with check's diagnostics first, until SIGINT or SIGTERM.\n"
         "Hidden files are left alone; files already there are not sent. When more are\n"
         "written at once than the folder's events can tell, DIR is read again and each\n"
         "file changed since it was sent goes out.",
         "one JSON object per file written on standard output:\nits diagnostics and its sends; the lines go "
         "to\nstandard error",
         "Exit status: 0 stopped by a signal, 3 the plugin cannot be loaded or fails,\n"
         "4 DIR is no folder or went away, 7 standard output cannot be written.",
         kOptTarget | kOptPort | kOptWait | kOptMaxSize | kOptJson, true, true, Operands::Folder, true, RunWatch},
        {"status", "--target ADDR [--port N] [--json]", "ask the plugin whether the screen accepts a connection",
         "Asks the plugin whether the screen accepts a connection (Connect, GetStatus,\n"
         "DisConnect) and prints its reply.",
         "the target, the port, whether the screen is reachable and\nthe plugin's reply as one JSON object",
         "Exit status: 0 reachable, 3 the plugin cannot be loaded or fails, 6 unreachable,\n"
         "7 standard output cannot be written.",
         kOptTarget | kOptPort | kOptJson, true, false, Operands::None, true, RunStatus},
        {"preview", "DOC [--png PATH] [--gif PATH] [--size WxH] [--max-size SIZE] [--json]",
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
         kOptPicture | kOptMaxSize | kOptJson, false, false, Operands::Document, true, RunPreview},
        {"decode", "[--format FORM] [--size WxH] [--png PATH] [--gif PATH] [--json] FILE...",
         "explain the frames of a file as the emulator does: raw\n"
         "bytes, a hex dump, or a capture (pcap, pcapng)",
         "Explains every frame of each file as ledscreen-sim explains the frames it\n"
         "receives, and draws what the screen shows. A file is raw bytes (frames back to\n"
         "back, V5 transfers padded to 536 bytes), hexadecimal text (as pasted, or as the\n"
         "plugin's log dumps frames: 0x55, 0xAA, ... or 55AA00...), or a capture in pcap\n"
         "or pcapng: its TCP connections to port 10000 are put together from their\n"
         "segments, and each frame is told with its connection, its time and the\n"
         "screen's answers. The form is told by the file's first bytes unless --format\n"
         "gives it. Neither the plugin nor a screen is needed.",
         "one JSON object per frame (and per connection without a\nframe) on standard output; the lines go to "
         "standard\nerror",
         "Exit status: 0 every frame and answer well formed, 3 no font can be opened,\n"
         "4 a file cannot be read or is not of the form given, or a picture cannot be\n"
         "written, 5 a frame or an answer is malformed, 7 standard output cannot be\n"
         "written; of several, the first in this order: 3, 4, 5.",
         kOptFormat | kOptPicture | kOptJson, false, false, Operands::Inputs, false, RunDecode},
        {"log", "[--since TIME] [--until TIME] [--screen ADDR...] [--png DIR] [--json] [FILE...]",
         "tell each document's journey per screen from the plugin's\n"
         "log lines, and what each screen last showed",
         "Reads the plugin's log lines (as the logging library writes them; standard\n"
         "input without FILE, or for -) and tells, per screen and in time order, each\n"
         "document's journey: received, refused (with the code and the reason the line\n"
         "gives), queued, sent (the frame decoded from its dump), answered, shown or\n"
         "failed (with the step that failed), each as it ends; then a summary per screen\n"
         "(documents, shown, refused, failed, the last answer, the last frame shown).\n"
         "Lines it does not know are passed over. A document handed over before Connect\n"
         "names no screen: it goes to the screen of the next Connect on its thread.\n"
         "The log is read once, in bounded memory, whatever its size.",
         "one JSON object per journey as it ends, then one per\nscreen; the lines go to standard error",
         "Exit status: 0 every document followed was shown (or none was followed),\n"
         "3 no font can be opened for --png, 4 a file cannot be read or a picture\n"
         "cannot be written, 5 a document refused or not laid out, 6 a document did not\n"
         "reach its screen or got no answer, 7 standard output cannot be written; of\n"
         "several, the first in this order: 3, 4, 6, 5.",
         kOptWindow | kOptScreen | kOptPictureDir | kOptJson, false, false, Operands::Logs, false, RunLog},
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
