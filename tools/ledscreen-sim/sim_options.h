// The emulator's command line.
//
//   ledscreen-sim [--bind ADDR] [--port N] [--png PATH] [--size WxH] [--once]
//                 [--no-reply | --close | --delay MS] [--font FILE]
//   ledscreen-sim --version
#ifndef LEDSCREEN_SIM_SIM_OPTIONS_H
#define LEDSCREEN_SIM_SIM_OPTIONS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "screen_render.h"

namespace ledsim {

enum class ReplyMode {
    Answer,   // read the frame and answer 18 bytes (after --delay)
    NoReply,  // read the frame, never answer
    Close,    // close every connection as soon as it is accepted
};

struct SimOptions {
    std::string bind = "127.0.0.1";
    uint16_t port = 10000;
    std::string png = "ledscreen.png";  // "{n}" in it becomes the frame number
    bool hasSize = false;
    ScreenSize size;
    bool once = false;
    ReplyMode reply = ReplyMode::Answer;
    int delayMs = 0;
    std::string font;
    bool help = false;
    bool version = false;  // --version: print the emulator's version
};

// False, with the reason in error, for a command line that cannot be used.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

std::string SimUsage();

// The picture file of frame n: the pattern with every "{n}" replaced by n.
// Without "{n}" every frame writes the same file, which then always shows
// what the screen shows now.
std::string PicturePath(const std::string& pattern, size_t n);

}  // namespace ledsim

#endif
