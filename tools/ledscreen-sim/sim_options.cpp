#include "sim_options.h"

#include <cstdlib>

#include "cli_args.h"

namespace ledsim {
namespace {

// "WxH" with both sides from 1 to 65535.
bool ReadSize(const std::string& text, ScreenSize& size) {
    const size_t x = text.find_first_of("xX");
    long w = 0;
    long h = 0;
    if (x == std::string::npos || !cli::ReadNumber(text.substr(0, x), 1, 65535, w) ||
        !cli::ReadNumber(text.substr(x + 1), 1, 65535, h)) {
        return false;
    }
    size.width = static_cast<int>(w);
    size.height = static_cast<int>(h);
    return true;
}

}  // namespace

std::string SimUsage() {
    return "Usage: ledscreen-sim [OPTION]...\n"
           "  or:  ledscreen-sim --version\n"
           "\n"
           "Emulates a screen controller: takes one frame per connection, prints what it\n"
           "shows, answers 18 bytes and draws the screen into a PNG. The reply options\n"
           "--no-reply, --close and --delay exclude each other.\n"
           "\n"
           "  --bind ADDR   IPv4 address to listen on (127.0.0.1)\n"
           "  --port N      TCP port (10000; 0 takes a free port)\n"
           "  --png PATH    picture file (ledscreen.png); {n} in PATH becomes the frame number\n"
           "  --size WxH    screen size for V5 frames, which carry none\n"
           "                (default: the extent of the frame's sections)\n"
           "  --once        stop after the first frame\n"
           "  --no-reply    read each frame but never answer\n"
           "  --close       close each connection at once, reading nothing\n"
           "  --delay MS    wait MS milliseconds before answering\n"
           "  --font FILE   draw text with this font first\n"
           "  --version     print the emulator's version\n";
}

bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
    int replyChoices = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--bind") {
            if (!value(v)) return false;
            if (!cli::IsDottedIPv4(v)) {
                error = "--bind: not an IPv4 address: " + v;
                return false;
            }
            o.bind = v;
        } else if (a == "--port") {
            if (!value(v)) return false;
            if (!cli::ReadNumber(v, 0, 65535, n)) {
                error = "--port: not a port number from 0 to 65535: " + v;
                return false;
            }
            o.port = static_cast<uint16_t>(n);
        } else if (a == "--png") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--png: empty path";
                return false;
            }
            o.png = v;
        } else if (a == "--size") {
            if (!value(v)) return false;
            if (!ReadSize(v, o.size)) {
                error = "--size: expected WIDTHxHEIGHT with each side from 1 to 65535, got " + v;
                return false;
            }
            o.hasSize = true;
        } else if (a == "--once") {
            o.once = true;
        } else if (a == "--no-reply") {
            o.reply = ReplyMode::NoReply;
            ++replyChoices;
        } else if (a == "--close") {
            o.reply = ReplyMode::Close;
            ++replyChoices;
        } else if (a == "--delay") {
            if (!value(v)) return false;
            if (!cli::ReadNumber(v, 0, 600000, n)) {
                error = "--delay: not a number of milliseconds from 0 to 600000: " + v;
                return false;
            }
            o.delayMs = static_cast<int>(n);
            ++replyChoices;
        } else if (a == "--font") {
            if (!value(v)) return false;
            o.font = v;
        } else {
            error = "unknown argument: " + a;
            return false;
        }
    }
    if (replyChoices > 1) {
        error = "--no-reply, --close and --delay exclude each other";
        return false;
    }
    return true;
}

std::string PicturePath(const std::string& pattern, size_t n) {
    std::string out;
    const std::string number = std::to_string(n);
    for (size_t i = 0; i < pattern.size();) {
        if (pattern.compare(i, 3, "{n}") == 0) {
            out += number;
            i += 3;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

}  // namespace ledsim
