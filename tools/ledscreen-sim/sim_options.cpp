/*
 * Turns the command line into a SimOptions record in two passes. CLI11 first reads and checks the
 * values, storing the options that concern the whole run; the screen options it merely collects,
 * since their meaning depends on their place. ApplyScreenOptions then replays those in the order
 * typed, and ApplyScreenOption writes each into SimParse::Current(), the defaults until a --bind
 * adds a screen copied from them. A refusal travels through these steps as text, empty meaning
 * accepted. PicturePath stands apart and fills in the file name of a frame's picture.
 */
#include "sim_options.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <map>
#include <memory>

#include "colour_choice.h"
#include "help_formatter.h"
#include "option_checks.h"

namespace ledsim {

std::string ScreenOptions::Label() const { return bind + ":" + std::to_string(port); }

std::vector<ScreenOptions> SimOptions::Screens() const {
    return screens.empty() ? std::vector<ScreenOptions>{defaults} : screens;
}

bool ReadScreenSize(const std::string& text, ScreenSize& size) {
    const size_t x = text.find_first_of("xX");
    long w = 0;
    long h = 0;
    // Both sides must pass before size is touched, so a refused text leaves the caller's value as
    // it was. "64x32" gives 64 and 32.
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
    int replyChoices = 0;

    // The last --bind's screen, or the defaults before the first --bind.
    ScreenOptions& Current() { return screens.empty() ? defaults : screens.back(); }

    // The screen options of one screen are done with.
    std::string EndScreen() {
        if (replyChoices > 1) return "--no-reply, --close and --delay exclude each other";
        replyChoices = 0;
        return std::string();
    }
};

// CLI11 has checked every value already.
long Number(const std::string& v) { return strtol(v.c_str(), nullptr, 10); }

// A screen option, given as name and value, applied to the screen it belongs to.
std::string ApplyScreenOption(const std::string& name, const std::string& v, SimParse& p) {
    if (name == "--bind") {
        // A --bind closes the options before it, so their reply choices are judged here, before
        // the new screen's count begins.
        const std::string refusal = p.EndScreen();
        if (!refusal.empty()) return refusal;
        p.screens.push_back(p.defaults);
        p.screens.back().bind = v;
    } else if (name == "--port") {
        p.Current().port = static_cast<uint16_t>(Number(v));
    } else if (name == "--size") {
        // The result can be ignored, as SizeRefusal has already put the same text through the same
        // reader.
        ReadScreenSize(v, p.Current().size);
        p.Current().hasSize = true;
    } else if (name == "--no-reply" || name == "--close") {
        p.Current().reply = name == "--close" ? ReplyMode::Close : ReplyMode::NoReply;
        ++p.replyChoices;
    } else if (name == "--delay") {
        // Answer is set explicitly because the screen may have copied Close or NoReply from the
        // defaults, which would otherwise stay in force beside the delay.
        p.Current().reply = ReplyMode::Answer;
        p.Current().delayMs = static_cast<int>(Number(v));
        ++p.replyChoices;
    }
    return std::string();
}

// CLI11 validators take the value by reference, since they may rewrite it, and return an empty
// text to accept it. This one leaves the value unchanged.
std::string SizeRefusal(std::string& v) {
    ScreenSize size;
    return ReadScreenSize(v, size) ? std::string() : "expected WIDTHxHEIGHT with each side from 1 to 65535, got " + v;
}

// "[ADDR:]PORT" into address and port; false when it is not.
bool ReadHttp(const std::string& v, std::string& addr, uint16_t& port) {
    const size_t colon = v.rfind(':');
    const std::string a = colon == std::string::npos ? "127.0.0.1" : v.substr(0, colon);
    long n = 0;
    if (!cli::IsDottedIPv4(a) || !cli::ReadNumber(colon == std::string::npos ? v : v.substr(colon + 1), 0, 65535, n)) {
        return false;
    }
    addr = a;
    port = static_cast<uint16_t>(n);
    return true;
}

std::string HttpRefusal(std::string& v) {
    std::string addr;
    uint16_t port = 0;
    return ReadHttp(v, addr, port) ? std::string()
                                   : "expected [ADDR:]PORT, an IPv4 address and a port from 0 to 65535, got " + v;
}

const char kDescription[] =
    "Emulates screen controllers: takes one frame per connection, prints what it\n"
    "shows and answers 18 bytes; with --png it draws the screen into a PNG, with\n"
    "--gif its effects into a GIF. Without --bind there is one screen, on\n"
    "127.0.0.1. The screen options after a --bind are that screen's own, those\n"
    "before the first --bind apply to every screen; the reply options --no-reply,\n"
    "--close and --delay exclude each other.";

const char kFooter[] =
    "Exit status: 0 stopped by a signal, or with --once after a frame that decoded\n"
    "and was drawn; 1 with --once after a malformed frame or a picture that could\n"
    "not be written; 2 bad arguments; 3 no listening socket or no live page;\n"
    "7 standard output cannot be written; 8 no font.";

// The command line, its screen options unbound: they are applied in the
// order given once CLI11 has read them.
void Describe(CLI::App& app, SimOptions& o) {
    std::shared_ptr<cli::HelpFormatter> help = cli::UseHelpFormatter(app, 16);
    help->SetUsage(&app, {"ledscreen-sim [SCREEN OPTIONS] [--bind ADDR [SCREEN OPTIONS]]...\n"
                          "                     [--png PATH] [--gif PATH] [--http [ADDR:]PORT] [--tty]\n"
                          "                     [--color WHEN] [-q] [--once] [--font FILE]",
                          "ledscreen-sim --version",
                          "  SCREEN OPTIONS: [--port N] [--size WxH] [--no-reply | --close | --delay MS]"});
    // Leaves unknown arguments in CLI11's remainder instead of having it refuse them, so that
    // ApplyScreenOptions can word the refusal.
    app.allow_extras();
    app.footer(kFooter);
    const char* screen = "Screen options";
    // Lets an option be repeated, once for each screen, and keeps all its values;
    // ApplyScreenOptions matches them to the occurrences by position.
    const auto each = CLI::MultiOptionPolicy::TakeAll;
    app.add_option("--bind",
                   "add a screen listening on this IPv4 address (default: one\n"
                   "screen on 127.0.0.1); the screen options after it are its own,\n"
                   "those before the first --bind apply to every screen")
        ->type_name("ADDR")
        ->check(cli::DottedIPv4())
        ->multi_option_policy(each)
        ->group(screen);
    app.add_option("--port", "TCP port (10000; 0 takes a free port)")
        ->type_name("N")
        ->check(cli::Number(0, 65535, "port number"))
        ->multi_option_policy(each)
        ->group(screen);
    app.add_option("--size",
                   "screen size for V5 frames, which carry none\n(default: the extent of the frame's sections)")
        ->type_name("WxH")
        ->check(CLI::Validator(SizeRefusal, std::string()))
        ->multi_option_policy(each)
        ->group(screen);
    app.add_flag("--no-reply", "read each frame but never answer")->multi_option_policy(each)->group(screen);
    app.add_flag("--close", "close each connection at once, reading nothing")->multi_option_policy(each)->group(screen);
    app.add_option("--delay", "wait MS milliseconds before answering")
        ->type_name("MS")
        ->check(cli::Number(0, 600000, "number of milliseconds"))
        ->multi_option_policy(each)
        ->group(screen);

    // New options inherit these defaults, so this reaches only the ones added below: with "--png
    // a.png --png b.png" the last path counts.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--png", o.png,
                   "write each frame's picture to PATH; {n} in PATH becomes the\n"
                   "frame number, {addr} the receiving screen's address")
        ->type_name("PATH")
        ->check(cli::NonEmptyPath());
    app.add_option("--gif", o.gif, "also an animated GIF of each frame's effects; {n} and\n{addr} as for --png")
        ->type_name("PATH")
        ->check(cli::NonEmptyPath());
    // One value fills two fields, so no variable is bound. CLI11 runs the check and the each
    // callback in the order they were added, so ReadHttp stores only a value that HttpRefusal has
    // accepted. The callback holds a reference to o, which must outlive the parse.
    app.add_option("--http", "serve a live page of every screen (address 127.0.0.1;\nport 0 takes a free one)")
        ->type_name("[ADDR:]PORT")
        ->check(CLI::Validator(HttpRefusal, std::string()))
        ->each([&o](const std::string& v) { ReadHttp(v, o.httpAddress, o.httpPort); });
    app.add_flag("--tty", o.tty,
                 "draw the screens in this terminal, updated in place, in colour\n"
                 "as --color says; plain text when standard output is no\n"
                 "terminal, unless --color=always");
    app.add_option("--color", o.color,
                   "colour the terminal view: auto (on a terminal, unless\n"
                   "NO_COLOR is set), always or never (auto)")
        ->type_name("WHEN")
        ->check(cli::ColourWhen());
    app.add_flag("-q,--quiet", o.quiet, "no reports on standard output, only errors on standard error");
    app.add_flag("--once", o.once, "stop after the first frame");
    app.add_option("--font", o.font, "draw text with this font first")->type_name("FILE");
    app.set_help_flag("-h,--help", "print this text");
}

// The screen options in the order given, then what CLI11 left over.
std::string ApplyScreenOptions(const CLI::App& app, SimParse& p) {
    const std::string rest = cli::FirstRemaining(app);
    if (!rest.empty()) {
        const std::string option = cli::OptionName(rest);
        return option.empty() ? "unexpected argument: " + rest : "unknown option: " + option;
    }
    std::map<const CLI::Option*, size_t> taken;
    for (const CLI::Option* opt : app.parse_order()) {
        // The group name must match the one set in Describe; an option in another group is skipped
        // here and would never reach its screen.
        if (opt->get_group() != "Screen options") continue;
        const size_t k = taken[opt]++;
        const std::string value = k < opt->results().size() ? opt->results()[k] : std::string();
        const std::string refusal = ApplyScreenOption("--" + opt->get_lnames().front(), value, p);
        if (!refusal.empty()) return refusal;
    }
    // No --bind follows the last screen, so its reply choices are judged here.
    std::string refusal = p.EndScreen();
    for (size_t i = 0; refusal.empty() && i < p.screens.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            // Port 0 is exempt because each such screen gets a free port of its own. Addresses are
            // compared as text, each screen with those before it; the break leaves the inner loop,
            // and the filled refusal ends the outer one.
            if (p.screens[i].port != 0 && p.screens[i].bind == p.screens[j].bind &&
                p.screens[i].port == p.screens[j].port) {
                refusal = "--bind " + p.screens[i].Label() + " is given twice";
                break;
            }
        }
    }
    return refusal;
}

}  // namespace

cli::ParseOutcome ReadSimCommandLine(const std::vector<std::string>& args, const std::string& version,
                                     SimOptions& options) {
    SimParse p;
    CLI::App app(kDescription, "ledscreen-sim");
    Describe(app, p);
    app.set_version_flag("--version", "ledscreen-sim " + version, "print the emulator's version");
    const cli::ParseOutcome outcome = cli::Parse(app, args, [&](const std::vector<std::string>& operands) {
        return operands.empty() ? ApplyScreenOptions(app, p) : "unexpected argument: " + operands.front();
    });
    // Copies just the SimOptions part, dropping the count that only the reading needs. This
    // happens on a refusal too, so the record may then be half filled and callers must go by the
    // outcome.
    options = p;
    return outcome;
}

bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error) {
    const cli::ParseOutcome outcome = ReadSimCommandLine(args, std::string(), options);
    error = outcome.kind == cli::ParseOutcome::Refused ? outcome.text : std::string();
    return outcome.kind == cli::ParseOutcome::Run;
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
