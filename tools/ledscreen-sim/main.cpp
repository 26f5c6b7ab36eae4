// ledscreen-sim: screen controller emulators on loopback addresses, with a
// live page and a terminal view of them on request.
//
// Exit status: 0 stopped by a signal, or with --once after a frame that
// decoded and was drawn; 1 with --once after a malformed frame or a picture
// that could not be written; 2 bad arguments; 3 no listening socket or no
// live page; 7 standard output could not be written; 8 no font.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "emulator.h"
#include "font_glyphs.h"
#include "live_server.h"
#include "live_state.h"
#include "sim_options.h"
#include "standard_output.h"
#include "stop_signals.h"
#include "terminal_view.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

void InstallSignals() {
    cli::OnStopSignals(OnSignal);
    signal(SIGPIPE, SIG_IGN);
}

int Run(const std::vector<std::string>& args) {
    ledsim::SimOptions options;
    const int concluded =
        cli::Conclude(ledsim::ReadSimCommandLine(args, LEDSCREEN_VERSION, options), std::cout, std::cerr);
    if (concluded >= 0) return concluded;

    std::string error;
    ledsim::FontFiles fonts = ledsim::FindInstalledFonts();
    fonts.chosen = options.font;
    std::unique_ptr<ledsim::FontGlyphs> glyphs = ledsim::FontGlyphs::Open(fonts, error);
    if (!glyphs) {
        std::cerr << "ledscreen-sim: " << error << "\n";
        return cli::kExitFont;
    }

    InstallSignals();
    // The terminal view takes standard output; the reports then show in it.
    std::ostream quiet(nullptr);
    std::ostream& reports = options.tty || options.quiet ? quiet : std::cout;
    ledsim::Emulator emulator(options, *glyphs, reports);
    if (!emulator.Start(error)) {
        std::cerr << "ledscreen-sim: " << error << "\n";
        return 3;
    }
    std::unique_ptr<ledsim::LiveState> live;
    if (!options.httpAddress.empty() || options.tty) {
        live.reset(new ledsim::LiveState(emulator.Views()));
        emulator.SetLiveState(live.get());
    }
    std::unique_ptr<ledsim::LiveServer> server;
    if (!options.httpAddress.empty()) {
        server.reset(new ledsim::LiveServer(*live));
        if (!server->Start(options.httpAddress, options.httpPort, error)) {
            std::cerr << "ledscreen-sim: " << error << "\n";
            return 3;
        }
    }
    if (!options.quiet) {
        emulator.PrintListening(std::cout);
        if (server) std::cout << "ledscreen-sim: live page on " << server->Url() << std::endl;
    }
    std::unique_ptr<ledsim::TerminalView> terminal;
    if (options.tty) {
        const ledsim::TerminalMode mode =
            ledsim::ChooseTerminalMode(isatty(STDOUT_FILENO) == 1, getenv("NO_COLOR"), options.color);
        terminal.reset(new ledsim::TerminalView(*live, std::cout, STDOUT_FILENO, mode));
        terminal->Start();
    }

    const bool good = emulator.Run(g_stop);

    if (terminal) terminal->Stop();
    if (server) server->Stop();
    if (!options.quiet) {
        std::cout << "ledscreen-sim: stopped after " << emulator.FramesSeen()
                  << (emulator.FramesSeen() == 1 ? " frame" : " frames") << std::endl;
    }
    if (options.once && !good) return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    cli::CheckStandardOutput();
    const int status = Run(std::vector<std::string>(argv + 1, argv + argc));
    return cli::FinishStandardOutput("ledscreen-sim", status);
}
