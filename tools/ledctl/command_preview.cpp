// preview: the picture a screen would show for one document, with no screen
// at hand.
//
// An emulated screen, the one ledscreen-sim runs, listens inside ledctl on a
// free loopback address, port 10000 (the plugin always sends there). The
// document goes to it through the plugin as to a real screen, the way show
// sends it: it is handed over before Connect, so the device's flush thread
// sends it as soon as it starts, and the emulator reports and draws the frame
// it receives.
#include <iostream>
#include <memory>
#include <random>

#include "command_setup.h"
#include "commands.h"
#include "delivery_log.h"
#include "document_check.h"
#include "emulator.h"
#include "exit_codes.h"
#include "font_glyphs.h"
#include "send_report.h"
#include "sim_options.h"
#include "target_sender.h"

namespace ledctl {
namespace {

constexpr int kAddressTries = 32;

// An address of 127.200.0.0 to 127.254.255.255: the tests' screens use
// 127.0.x.y, and a preview must not take one of theirs.
std::string RandomLoopback(std::mt19937& pick) {
    std::uniform_int_distribution<int> second(200, 254), third(0, 255), fourth(1, 254);
    return "127." + std::to_string(second(pick)) + "." + std::to_string(third(pick)) + "." +
           std::to_string(fourth(pick));
}

// Starts the emulator on the first free address tried; false, with the last
// reason in error, when none binds.
bool StartOnFreeAddress(std::unique_ptr<ledsim::Emulator>& emulator, ledsim::SimOptions& sim,
                        ledsim::GlyphSource& glyphs, std::string& error) {
    std::random_device seed;
    std::mt19937 pick(seed());
    for (int i = 0; i < kAddressTries; ++i) {
        sim.defaults.bind = RandomLoopback(pick);
        emulator.reset(new ledsim::Emulator(sim, glyphs, std::cout));
        if (emulator->Start(error)) return true;
    }
    return false;
}

}  // namespace

int RunPreview(host::PluginLibrary& plugin, const CtlOptions& o) {
    ledsim::SimOptions sim;
    sim.png = o.png.empty() ? "preview.png" : o.png;
    sim.gif = o.gif;
    sim.defaults.port = 10000;
    if (!o.size.empty()) {
        if (!ledsim::ReadScreenSize(o.size, sim.defaults.size)) {
            std::cerr << "ledctl: --size: expected WIDTHxHEIGHT with each side from 1 to 65535, got " << o.size << "\n";
            return kExitUsage;
        }
        sim.defaults.hasSize = true;
    }
    std::vector<Document> docs;
    const int prepared = PrepareDocuments(plugin, o.operands, docs);
    if (prepared != kExitOk) return prepared;
    const Document& doc = docs.front();

    std::string error;
    std::unique_ptr<ledsim::FontGlyphs> glyphs = ledsim::FontGlyphs::Open(ledsim::FindInstalledFonts(), error);
    if (!glyphs) {
        std::cerr << "ledctl: " << error << "\n";
        return kExitPlugin;
    }
    std::unique_ptr<ledsim::Emulator> emulator;
    if (!StartOnFreeAddress(emulator, sim, *glyphs, error)) {
        std::cerr << "ledctl: no loopback address for the emulated screen: " << error << "\n";
        return kExitPlugin;
    }
    const std::string& addr = sim.defaults.bind;

    DeliveryLog log;
    TargetSender screen(plugin, log, addr, 10000);
    if (!screen.Open(error)) {
        std::cerr << "ledctl: " << error << "\n";
        return kExitPlugin;
    }
    std::cout << "preview: " << DocumentLabel(doc.name) << " through the plugin to an emulated screen on " << addr
              << ":10000" << std::endl;
    const SendRecord sent = screen.Send(doc, o.waitSeconds);
    screen.Close();
    if (sent.outcome != Delivery::Answered) {
        // Nothing drawn: said as show says it.
        const CheckResult check = CheckDocument(doc.text);
        SendReport report(false, o.waitSeconds, std::cout, std::cerr);
        report.Add(sent, &check);
        return report.ExitStatus();
    }
    // The screen reports a connection once the plugin has closed it.
    if (!emulator->ReportNext(std::chrono::seconds(5))) {
        std::cout << DocumentLabel(doc.name) << ": the emulated screen saw no frame" << std::endl;
        return kExitUnreachable;
    }
    return emulator->AllGood() ? kExitOk : kExitFile;
}

}  // namespace ledctl
