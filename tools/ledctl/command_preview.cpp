// preview: the picture a screen would show for one document, with no screen
// at hand.
//
// An emulated screen, the one ledscreen-sim runs, listens inside ledctl on a
// free loopback address, port 10000 (the plugin always sends there). The
// document goes to it through the plugin as to a real screen: it is handed
// over before Connect, so the device's flush thread sends it as soon as it
// starts, and the emulator reports and draws the frame it receives.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>

#include "commands.h"
#include "delivery_log.h"
#include "emulator.h"
#include "exit_codes.h"
#include "font_glyphs.h"
#include "screen_device.h"
#include "sim_options.h"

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

int RunPreview(PluginLibrary& plugin, const CtlOptions& o) {
    const std::string& path = o.documents.front();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        std::cerr << "ledctl: cannot read " << path << ": " << strerror(errno) << "\n";
        return kExitFile;
    }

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
    ScreenDevice device(plugin);
    if (!device.Open(error)) {
        std::cerr << "ledctl: " << error << "\n";
        return kExitPlugin;
    }
    std::cout << "preview: " << path << " through the plugin to an emulated screen on " << addr << ":10000"
              << std::endl;
    const size_t mark = log.Mark();
    const DEV_INT r = device.SetRemoteConfig(text.str());
    if (r != 0) {
        std::cout << path << ": refused (SetRemoteConfig returned " << r << ")";
        const std::string code = log.ParserCode(mark);
        if (!code.empty()) std::cout << ": document code " << code;
        std::cout << std::endl;
        return kExitRefused;
    }
    if (!log.CarriedText(mark)) {
        std::cout << path << ": accepted; it carries no text, so a screen shows nothing new" << std::endl;
        return kExitOk;
    }
    const std::string url = ConnectionString(addr, 10000);
    const DEV_INT c = device.Connect(url);
    if (c != 0) {
        std::cerr << "ledctl: Connect(\"" << url << "\") returned " << c << "\n";
        return kExitPlugin;
    }
    const SendResult sent = log.WaitForSend(addr, 0, std::chrono::seconds(o.waitSeconds));
    device.DisConnect();
    switch (sent.outcome) {
        case SendOutcome::Reached:
            break;
        case SendOutcome::NotLaidOut:
            std::cout << path << ": accepted; not drawn: its lines cannot be laid out (" << sent.detail << ")"
                      << std::endl;
            return kExitRefused;
        case SendOutcome::Failed:
            std::cout << path << ": accepted; did not reach the emulated screen ("
                      << (sent.detail.empty() ? "send failed" : sent.detail) << ")" << std::endl;
            return kExitUnreachable;
        default:
            std::cout << path << ": accepted; no word of the send within " << o.waitSeconds << " s" << std::endl;
            return kExitUnreachable;
    }
    // The screen reports a connection once the plugin has closed it.
    if (!emulator->ReportNext(std::chrono::seconds(5))) {
        std::cout << path << ": the emulated screen saw no frame" << std::endl;
        return kExitUnreachable;
    }
    return emulator->AllGood() ? kExitOk : kExitFile;
}

}  // namespace ledctl
