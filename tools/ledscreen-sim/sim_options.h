// The emulator's command line, read with CLI11.
//
//   ledscreen-sim [SCREEN OPTIONS] [--bind ADDR [SCREEN OPTIONS]]...
//                 [--png PATH] [--gif PATH] [--http [ADDR:]PORT] [--tty] [--once] [--font FILE]
//   ledscreen-sim --version
//   SCREEN OPTIONS: [--port N] [--size WxH] [--no-reply | --close | --delay MS]
//
// Each --bind adds a screen; the screen options after it are that screen's.
// Screen options before the first --bind are the defaults of every screen.
// Without --bind there is one screen, on 127.0.0.1.
#ifndef LEDSCREEN_SIM_SIM_OPTIONS_H
#define LEDSCREEN_SIM_SIM_OPTIONS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "command_line.h"
#include "screen_render.h"

namespace ledsim {

enum class ReplyMode {
    Answer,   // read the frame and answer 18 bytes (after --delay)
    NoReply,  // read the frame, never answer
    Close,    // close every connection as soon as it is accepted
};

// One emulated screen.
struct ScreenOptions {
    std::string bind = "127.0.0.1";
    uint16_t port = 10000;
    bool hasSize = false;
    ScreenSize size;
    ReplyMode reply = ReplyMode::Answer;
    int delayMs = 0;

    // "ADDR:PORT", the screen's name in every view.
    std::string Label() const;
};

struct SimOptions {
    ScreenOptions defaults;              // the screen options before any --bind
    std::vector<ScreenOptions> screens;  // one per --bind; empty: one screen with the defaults
    std::string png;          // empty: no picture; "{n}" in it becomes the frame number, "{addr}" the address
    std::string gif;          // empty: no animation
    std::string httpAddress;  // empty: no live page
    uint16_t httpPort = 0;
    bool tty = false;
    bool quiet = false;          // -q: no reports on standard output, only errors on standard error
    std::string color = "auto";  // --color: auto, always or never
    bool once = false;
    std::string font;

    // The screens to emulate: those given, or one with the defaults.
    std::vector<ScreenOptions> Screens() const;
};

// Reads args (without the program name) into options; version is the
// emulator's, for --version.
cli::ParseOutcome ReadSimCommandLine(const std::vector<std::string>& args, const std::string& version,
                                     SimOptions& options);

// True for a command line to run; false, with the refusal in error (empty
// for --help or --version), otherwise.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

// "WxH" with both sides from 1 to 65535.
bool ReadScreenSize(const std::string& text, ScreenSize& size);

// The picture file of frame n on the screen at addr: the pattern with every
// "{n}" replaced by n and every "{addr}" by addr. Without "{n}" every frame
// writes the same file, which then always shows what the screen shows now.
std::string PicturePath(const std::string& pattern, size_t n, const std::string& addr = std::string());

}  // namespace ledsim

#endif
