/*
 * Reads the command line into a SimOptions record. A table ties each option to an action, and
 * cli::ParseOptions applies the actions to a SimParse, which adds the state needed only while
 * reading. Order matters: screen options go to the current screen, those before the first --bind
 * shape the defaults, and each --bind starts from a copy of them. ParseSimOptions then rejects two
 * screens on one address and port. The same table supplies the option list in SimUsage.
 */
#include "sim_options.h"

#include "cli_args.h"
#include "option_help.h"
#include "option_table.h"

namespace ledsim {

std::string ScreenOptions::Label() const { return bind + ":" + std::to_string(port); }

std::vector<ScreenOptions> SimOptions::Screens() const {
    return screens.empty() ? std::vector<ScreenOptions>{defaults} : screens;
}

bool ReadScreenSize(const std::string& text, ScreenSize& size) {
    const size_t x = text.find_first_of("xX");
    long w = 0;
    long h = 0;
    // Splits at the first x, so 64x32 gives 64 and 32. size is written only after both sides were
    // read, and a failure leaves it as it was.
    if (x == std::string::npos || !cli::ReadNumber(text.substr(0, x), 1, 65535, w) ||
        !cli::ReadNumber(text.substr(x + 1), 1, 65535, h)) {
        return false;
    }
    size.width = static_cast<int>(w);
    size.height = static_cast<int>(h);
    return true;
}

namespace {

// The options as they are read: the options record, the screen the screen
// options go to, and how many reply options that screen was given.
struct SimParse : SimOptions {
    // Counts for the current screen only; EndScreen checks it and starts it again at 0.
    int replyChoices = 0;

    // The last --bind's screen, or the defaults before the first --bind.
    ScreenOptions& Current() { return screens.empty() ? defaults : screens.back(); }

    // The screen options of one screen are done with.
    bool EndScreen(std::string& error) {
        // The count is needed because reply holds only the last choice: after --no-reply --close
        // it is just Close, while the count is 2. The same option given twice is refused too.
        if (replyChoices > 1) {
            error = "--no-reply, --close and --delay exclude each other";
            return false;
        }
        replyChoices = 0;
        return true;
    }
};

bool AddScreen(const char* option, const std::string& v, SimParse& p, std::string& error) {
    if (!cli::IsDottedIPv4(v)) {
        error = std::string(option) + ": not an IPv4 address: " + v;
        return false;
    }
    // Closes the count of the screen before, or of the defaults, while that one is still current.
    // So --close --bind ADDR --delay 5 is accepted: each side has one choice, and the screen's own
    // replaces the inherited one.
    if (!p.EndScreen(error)) return false;
    // The defaults are complete by now: once screens has an entry, Current() no longer returns
    // them.
    p.screens.push_back(p.defaults);
    p.screens.back().bind = v;
    return true;
}

bool SetSize(const char* option, const std::string& v, SimParse& p, std::string& error) {
    if (!ReadScreenSize(v, p.Current().size)) {
        error = std::string(option) + ": expected WIDTHxHEIGHT with each side from 1 to 65535, got " + v;
        return false;
    }
    // Set apart from size, so that a size given can be told from the default 0 x 0.
    p.Current().hasSize = true;
    return true;
}

// A reply option of the current screen, at most one per screen.
cli::Action<SimParse> Reply(ReplyMode mode) {
    // mode is captured by value, because the action lives on in the static option table after this
    // call has returned.
    return [mode](const char*, const std::string&, SimParse& p, std::string&) {
        p.Current().reply = mode;
        ++p.replyChoices;
        return true;
    };
}

bool SetHttp(const char* option, const std::string& v, SimParse& p, std::string& error) {
    const size_t colon = v.rfind(':');
    const std::string addr = colon == std::string::npos ? "127.0.0.1" : v.substr(0, colon);
    const std::string port = colon == std::string::npos ? v : v.substr(colon + 1);
    long n = 0;
    if (!cli::IsDottedIPv4(addr) || !cli::ReadNumber(port, 0, 65535, n)) {
        error = std::string(option) + ": expected [ADDR:]PORT, an IPv4 address and a port from 0 to 65535, got " + v;
        return false;
    }
    p.httpAddress = addr;
    p.httpPort = static_cast<uint16_t>(n);
    return true;
}

// The screen options first, then the emulator's own, as the help lists
// them; --help is not listed.
const cli::OptionTable<SimParse>& Options() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid for both the parser and the help.
    static const cli::OptionTable<SimParse> table = {
        {"--bind", nullptr, "ADDR", AddScreen,
         "add a screen listening on this IPv4 address (default: one\n"
         "screen on 127.0.0.1); the screen options after it are its own,\n"
         "those before the first --bind apply to every screen"},
        {"--port", nullptr, "N",
         cli::Number<SimParse>(0, 65535, "port number",
                               [](SimParse& p, long n) { p.Current().port = static_cast<uint16_t>(n); }),
         "TCP port (10000; 0 takes a free port)"},
        {"--size", nullptr, "WxH", SetSize,
         "screen size for V5 frames, which carry none\n(default: the extent of the frame's sections)"},
        {"--no-reply", nullptr, nullptr, Reply(ReplyMode::NoReply), "read each frame but never answer"},
        {"--close", nullptr, nullptr, Reply(ReplyMode::Close), "close each connection at once, reading nothing"},
        {"--delay", nullptr, "MS",
         cli::Number<SimParse>(0, 600000, "number of milliseconds",
                               [](SimParse& p, long n) {
                                   // Set explicitly, since the screen may have inherited NoReply
                                   // or Close from the defaults, and a delay has meaning only with
                                   // an answer.
                                   p.Current().reply = ReplyMode::Answer;
                                   p.Current().delayMs = static_cast<int>(n);
                                   ++p.replyChoices;
                               }),
         "wait MS milliseconds before answering"},
        {"--png", nullptr, "PATH", cli::Path<SimParse>(&SimOptions::png),
         "picture file (ledscreen.png); {n} in PATH becomes the frame\n"
         "number, {addr} the receiving screen's address",
         0, true},
        {"--gif", nullptr, "PATH", cli::Path<SimParse>(&SimOptions::gif),
         "also an animated GIF of each frame's effects; {n}, {addr} as for --png"},
        {"--http", nullptr, "[ADDR:]PORT", SetHttp,
         "serve a live page of every screen (address 127.0.0.1;\nport 0 takes a free one)"},
        {"--tty", nullptr, nullptr, cli::Flag<SimParse>(&SimOptions::tty),
         "draw the screens in this terminal, updated in place"},
        {"--once", nullptr, nullptr, cli::Flag<SimParse>(&SimOptions::once), "stop after the first frame"},
        {"--font", nullptr, "FILE", cli::Text<SimParse>(&SimOptions::font), "draw text with this font first"},
        {"--help", "-h", nullptr, cli::Flag<SimParse>(&SimOptions::help), nullptr},
        {"--version", nullptr, nullptr, cli::Flag<SimParse>(&SimOptions::version), "print the emulator's version"},
    };
    return table;
}

}  // namespace

std::string SimUsage() {
    // The synopsis is written by hand and must be changed together with the table; the option list
    // at the end comes from the table itself.
    return "Usage: ledscreen-sim [SCREEN OPTIONS] [--bind ADDR [SCREEN OPTIONS]]...\n"
           "                     [--png PATH] [--gif PATH] [--http [ADDR:]PORT] [--tty]\n"
           "                     [--once] [--font FILE]\n"
           "  or:  ledscreen-sim --version\n"
           "  SCREEN OPTIONS: [--port N] [--size WxH] [--no-reply | --close | --delay MS]\n"
           "\n"
           "Emulates screen controllers: takes one frame per connection, prints what it\n"
           "shows, answers 18 bytes and draws the screen into a PNG. The reply options\n"
           "--no-reply, --close and --delay exclude each other.\n"
           "\n" +
           cli::OptionHelp(Options(), 16);
}

bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
    SimParse p;
    // The last screen has no later --bind to close it, so EndScreen is called once more here.
    // Without it, --close --delay 5 at the end of the line would pass.
    const bool read =
        cli::ParseOptions(Options(), {"unknown argument: ", nullptr}, args, p, error) && p.EndScreen(error);
    // Keeps the SimOptions part and drops the reading state. This happens before the result is
    // tested, so o holds what was read even when false is returned.
    o = p;
    if (!read) return false;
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

// One pass from left to right; inserted text is not searched again, so a placeholder inside addr
// would stay as it is. shot{n}.png with n = 12 gives shot12.png.
std::string PicturePath(const std::string& pattern, size_t n, const std::string& addr) {
    std::string out;
    const std::string number = std::to_string(n);
    for (size_t i = 0; i < pattern.size();) {
        // compare looks at no more than what is left of the pattern, so near the end it finds a
        // mismatch instead of reading past it.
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
