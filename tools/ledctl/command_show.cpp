// show: every document to every screen. One device per screen; the screens
// are served at once, each on a thread of its own, and each gets the
// documents in their order, one after the other.
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "command_setup.h"
#include "commands.h"
#include "delivery_log.h"
#include "document_check.h"
#include "exit_codes.h"
#include "screen_fleet.h"
#include "send_report.h"

namespace ledctl {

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
    SendReport report(o.json, o.waitSeconds, std::cout, std::cerr);
    fleet.ForEach([&](TargetSender& screen) {
        for (size_t i = 0; i < docs.size(); ++i) report.Add(screen.Send(docs[i], o.waitSeconds), &checks[i]);
        screen.Close();
    });
    report.Summary();
    return report.ExitStatus();
}

}  // namespace ledctl
