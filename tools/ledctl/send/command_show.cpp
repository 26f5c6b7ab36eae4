// show: every document to every screen. One device per screen; the screens
// are served at once, each on a thread of its own, and each gets the
// documents in their order, one after the other.
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "command_setup.h"
#include "send_commands.h"
#include "delivery_log.h"
#include "document_check.h"
#include "exit_codes.h"
#include "screen_fleet.h"
#include "send_report.h"

namespace ledctl {

namespace {

int RunShow(host::PluginLibrary& plugin, const CtlOptions& o) {
    std::vector<Document> docs;
    const int prepared = PrepareDocuments(plugin, o.operands, o.maxSize, docs);
    if (prepared != kExitOk) return prepared;
    // Where a refused document is wrong, for the report.
    std::vector<CheckResult> checks;
    for (const Document& d : docs) checks.push_back(CheckDocument(d.text));

    DeliveryLog log;
    ScreenFleet fleet(plugin, log, o.targets, o.port);
    std::string error;
    if (!fleet.Open(error)) {
        std::cerr << "ledctl: " << error << "\n";
        return kExitPlugin;
    }
    SendReport report(o.json, o.quiet, o.waitSeconds, std::cout, std::cerr);
    fleet.ForEach([&](TargetSender& screen) {
        for (size_t i = 0; i < docs.size(); ++i) report.Add(screen.Send(docs[i], o.waitSeconds), &checks[i]);
        screen.Close();
    });
    report.Summary();
    return report.ExitStatus();
}

}  // namespace

const CommandSpec& ShowCommand() {
    static const CommandSpec command = {
        "show",
        "--target ADDR... [--port N] [--wait S] [--max-size SIZE] [--json] DOC...",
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
        kOptTarget | kOptPort | kOptWait | kOptMaxSize | kOptJson,
        true,
        true,
        Operands::Documents,
        true,
        RunShow};
    return command;
}

}  // namespace ledctl
