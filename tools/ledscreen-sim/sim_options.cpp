#include "sim_options.h"

#include <cstdlib>

#include "cli_args.h"

namespace ledsim {

std::string ScreenOptions::Label() const {
    return bind + ":" + std::to_string(port);
}

std::vector<ScreenOptions> SimOptions::Screens() const {
    return screens.empty() ? std::vector<ScreenOptions>{defaults} : screens;
}

bool ReadScreenSize(const std::string& text, ScreenSize& size) {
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

std::string SimUsage() {
    return "Usage: ledscreen-sim [SCREEN OPTIONS] [--bind ADDR [SCREEN OPTIONS]]...\n"
           "                     [--png PATH] [--gif PATH] [--http [ADDR:]PORT] [--tty]\n"
           "                     [--once] [--font FILE]\n"
           "  or:  ledscreen-sim --version\n"
           "  SCREEN OPTIONS: [--port N] [--size WxH] [--no-reply | --close | --delay MS]\n"
           "\n"
           "Emulates screen controllers: takes one frame per connection, prints what it\n"
           "shows, answers 18 bytes and draws the screen into a PNG. The reply options\n"
           "--no-reply, --close and --delay exclude each other.\n"
           "\n"
           "  --bind ADDR   add a screen listening on this IPv4 address (default: one\n"
           "                screen on 127.0.0.1); the screen options after it are its own,\n"
           "                those before the first --bind apply to every screen\n"
           "  --port N      TCP port (10000; 0 takes a free port)\n"
           "  --size WxH    screen size for V5 frames, which carry none\n"
           "                (default: the extent of the frame's sections)\n"
           "  --no-reply    read each frame but never answer\n"
           "  --close       close each connection at once, reading nothing\n"
           "  --delay MS    wait MS milliseconds before answering\n"
           "\n"
           "  --png PATH    picture file (ledscreen.png); {n} in PATH becomes the frame\n"
           "                number, {addr} the receiving screen's address\n"
           "  --gif PATH    also an animated GIF of each frame's effects; {n}, {addr} as for --png\n"
           "  --http [ADDR:]PORT  serve a live page of every screen (address 127.0.0.1;\n"
           "                port 0 takes a free one)\n"
           "  --tty         draw the screens in this terminal, updated in place\n"
           "  --once        stop after the first frame\n"
           "  --font FILE   draw text with this font first\n"
           "  --version     print the emulator's version\n";
}

namespace {

bool ReadHttp(const std::string& v, SimOptions& o) {
    const size_t colon = v.rfind(':');
    std::string addr = colon == std::string::npos ? "127.0.0.1" : v.substr(0, colon);
    const std::string port = colon == std::string::npos ? v : v.substr(colon + 1);
    long n = 0;
    if (!cli::IsDottedIPv4(addr) || !cli::ReadNumber(port, 0, 65535, n)) return false;
    o.httpAddress = addr;
    o.httpPort = static_cast<uint16_t>(n);
    return true;
}

}  // namespace

bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
    o = SimOptions();
    ScreenOptions* current = &o.defaults;
    int replyChoices = 0;  // of the current screen, or of the defaults
    auto endScope = [&]() {
        if (replyChoices > 1) {
            error = "--no-reply, --close and --delay exclude each other";
            return false;
        }
        replyChoices = 0;
        return true;
    };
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
            if (!endScope()) return false;
            o.screens.push_back(o.defaults);
            current = &o.screens.back();
            current->bind = v;
        } else if (a == "--port") {
            if (!value(v)) return false;
            if (!cli::ReadNumber(v, 0, 65535, n)) {
                error = "--port: not a port number from 0 to 65535: " + v;
                return false;
            }
            current->port = static_cast<uint16_t>(n);
        } else if (a == "--png" || a == "--gif") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = a + ": empty path";
                return false;
            }
            (a == "--png" ? o.png : o.gif) = v;
        } else if (a == "--size") {
            if (!value(v)) return false;
            if (!ReadScreenSize(v, current->size)) {
                error = "--size: expected WIDTHxHEIGHT with each side from 1 to 65535, got " + v;
                return false;
            }
            current->hasSize = true;
        } else if (a == "--once") {
            o.once = true;
        } else if (a == "--no-reply") {
            current->reply = ReplyMode::NoReply;
            ++replyChoices;
        } else if (a == "--close") {
            current->reply = ReplyMode::Close;
            ++replyChoices;
        } else if (a == "--delay") {
            if (!value(v)) return false;
            if (!cli::ReadNumber(v, 0, 600000, n)) {
                error = "--delay: not a number of milliseconds from 0 to 600000: " + v;
                return false;
            }
            current->reply = ReplyMode::Answer;
            current->delayMs = static_cast<int>(n);
            ++replyChoices;
        } else if (a == "--http") {
            if (!value(v)) return false;
            if (!ReadHttp(v, o)) {
                error = "--http: expected [ADDR:]PORT, an IPv4 address and a port from 0 to 65535, got " + v;
                return false;
            }
        } else if (a == "--tty") {
            o.tty = true;
        } else if (a == "--font") {
            if (!value(v)) return false;
            o.font = v;
        } else {
            error = "unknown argument: " + a;
            return false;
        }
    }
    if (!endScope()) return false;
    for (size_t i = 0; i < o.screens.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (o.screens[i].port != 0 && o.screens[i].bind == o.screens[j].bind &&
                o.screens[i].port == o.screens[j].port) {
                error = "--bind " + o.screens[i].Label() + " is given twice";
                return false;
            }
        }
    }
    return true;
}

std::string PicturePath(const std::string& pattern, size_t n, const std::string& addr) {
    std::string out;
    const std::string number = std::to_string(n);
    for (size_t i = 0; i < pattern.size();) {
        if (pattern.compare(i, 3, "{n}") == 0) {
            out += number;
            i += 3;
        } else if (pattern.compare(i, 6, "{addr}") == 0) {
            out += addr;
            i += 6;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

}  // namespace ledsim
