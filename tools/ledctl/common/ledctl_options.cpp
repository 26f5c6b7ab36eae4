/*
 * Turns ledctl's arguments into a CtlOptions, or into a refusal worded for the user.
 * ReadCtlCommandLine registers the global options and one CLI11 subcommand for each entry of the
 * command table, rewrites a leading "help" as --help, and has cli::Parse do the parsing. Rules
 * that span several options, or need the chosen command, are checked in the callback given to
 * cli::Parse, where the first refusal found is the one reported. A command's option bits decide
 * both which options it registers and how a misplaced option is explained, so CommandOptions and
 * AddCommandOptions have to be changed together.
 */
#include "ledctl_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "command_table.h"
#include "document_files.h"
#include "colour_choice.h"
#include "help_formatter.h"
#include "nearest_word.h"
#include "option_checks.h"
#include "printable_text.h"
#include "sim_options.h"

namespace ledctl {
namespace {

// The options of each OptionBit, for the refusal of one given to a command
// that does not take it.
struct OptionNames {
    OptionBit bit;
    std::vector<std::string> names;
};

// Built on the first call and kept to the end of the program. The names carry their dashes because
// BitOf compares them whole. An option registered in AddCommandOptions but absent here would be
// reported as unknown when given to a command that does not take it.
const std::vector<OptionNames>& CommandOptions() {
    static const std::vector<OptionNames> names = {
        {kOptTarget, {"--target"}},    {kOptPort, {"--port"}},
        {kOptWait, {"--wait"}},        {kOptJson, {"--json"}},
        {kOptStrict, {"--strict"}},    {kOptPicture, {"--png", "--gif", "--size"}},
        {kOptFormat, {"--format"}},    {kOptWindow, {"--since", "--until"}},
        {kOptScreen, {"--screen"}},    {kOptPictureDir, {"--png"}},
        {kOptMaxSize, {"--max-size"}},
    };
    return names;
}

// The bits of every option of that name (--png is two).
unsigned BitOf(const std::string& option) {
    // Zero means that no command has such an option. --png yields kOptPicture and kOptPictureDir
    // together, so a command with either bit counts as taking it.
    unsigned bits = 0;
    for (const OptionNames& o : CommandOptions()) {
        if (std::find(o.names.begin(), o.names.end(), option) != o.names.end()) bits |= o.bit;
    }
    return bits;
}

// "show and watch": the commands that take the option.
std::string CommandsTaking(const CommandTable& commands, unsigned bits) {
    // The names are collected first, since the separator depends on which one is last: three give
    // "a, b and c", two give "a and b", and one stands alone. They keep the order of the table.
    std::vector<std::string> names;
    for (const CommandSpec* c : commands) {
        if ((c->options & bits) != 0) names.push_back(c->name);
    }
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) s += i + 1 == names.size() ? " and " : ", ";
        s += names[i];
    }
    return s;
}

// Has the form CLI11 asks of a validator: an empty string accepts the value, any other text is the
// error. The parsed size is dropped, as only the check matters here; the option stores the text
// itself.
std::string ScreenSizeRefusal(std::string& v) {
    ledsim::ScreenSize size;
    return ledsim::ReadScreenSize(v, size) ? std::string()
                                           : "expected WIDTHxHEIGHT with each side from 1 to 65535, got " + v;
}

const char kTopDescription[] = "Loads the screen plugin with dlopen and drives screens through it, as a host does.";

const char kTopFooter[] =
    "The global options may also follow the command. 'ledctl COMMAND --help' tells\n"
    "what a command does and the options it takes.\n"
    "\n"
    "DOC is a display document file, or - for standard input. With --json, results\n"
    "go to standard output as JSON objects, one a line, and the other lines to\n"
    "standard error.\n"
    "\n"
    "Exit status: 0 done, 2 bad arguments, 3 plugin not loadable or failing,\n"
    "4 a document file unreadable, 5 a document refused, 6 a screen unreachable or\n"
    "not reached, 7 standard output cannot be written, 8 no font for a picture.\n"
    "When outcomes differ, the most serious wins: 7, then 3, then 8, then 4, then\n"
    "6, then 5, then 0.";

const char kCommandFooter[] =
    "Global options: --plugin PATH, -v/--verbose, -q/--quiet, --color WHEN (see\nledctl --help).";
// Leaves out --plugin and --verbose, which RefuseGlobals turns down for commands that load no
// plugin.
const char kFilesCommandFooter[] = "Global options: -q/--quiet, --color WHEN (see ledctl --help).";

// The family's own check of the option's value, when it has one.
CLI::Validator ValueCheckOf(const CommandSpec& c, const char* option) {
    for (const ValueCheck& check : c.valueChecks) {
        // The std::string makes this a comparison of text rather than of two pointers.
        if (std::string(check.option) == option) return CLI::Validator(check.refusal, std::string());
    }
    // A default validator accepts any value, so a command that registers an option without an
    // entry in valueChecks gets no check of it.
    return CLI::Validator();
}

// The options and operands of one command, into o.
void AddCommandOptions(CLI::App& cmd, const CommandSpec& c, CtlOptions& o) {
    if ((c.options & kOptTarget) != 0) {
        // A list option would otherwise go on taking the words after its value: with extra
        // arguments off, "--target ADDR DOC" leaves DOC to the operands. TakeAll replaces the
        // app's default of keeping the last value, so that RefuseTargets sees every address and
        // can refuse a repeated one.
        cmd.add_option(
               "--target", o.targets,
               c.manyTargets ? "a screen's IPv4 address, dotted; once per screen" : "the screen's IPv4 address, dotted")
            ->type_name("ADDR")
            ->check(cli::DottedIPv4())
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }
    if ((c.options & kOptPort) != 0) {
        const std::string port = std::to_string(FrameLimits::kScreenPort);
        // Through the plugin, the port is the connection string's; replay
        // sends the captured bytes there; decode reads the connections of a
        // capture to it.
        const std::string help = c.loadsPlugin
                                     ? "the port of the connection string (" + port + "); frames always\ngo to " +
                                           port + ", the status probe uses this port"
                                 : c.operands == Operands::Capture ? "the port the target listens on (" + port + ")"
                                                                   : "the screens' port in a capture (" + port + ")";
        cmd.add_option("--port", o.port, help)->type_name("N")->check(cli::Number(1, 65535, "port number"));
    }
    if ((c.options & kOptWait) != 0) {
        // The 10 in the help is plain text. No default is set here: without the option,
        // waitSeconds keeps what o held before parsing, so the two must be changed together.
        cmd.add_option(
               "--wait", o.waitSeconds,
               "seconds after which an answer counts as late (10); the\nsend is followed to its end all the same")
            ->type_name("S")
            ->check(cli::Number(1, 600, "number of seconds"));
    }
    if ((c.options & kOptStrict) != 0) {
        cmd.add_flag("--strict", o.strict, "a warning refuses the document as an error does");
    }
    if ((c.options & kOptFormat) != 0) {
        // The accepted forms are the command's own check, found through its valueChecks, and not a
        // list kept here.
        cmd.add_option("--format", o.format,
                       "the files' form: raw, hex or pcap (pcap and pcapng);\nauto tells it by the first bytes (auto)")
            ->type_name("FORM")
            ->check(ValueCheckOf(c, "--format"));
    }
    if ((c.options & kOptPicture) != 0) {
        // Commands that read files of frames may draw many pictures, so their help describes a
        // pattern for the name. Only the wording differs: the same fields are filled either way.
        const bool many = c.operands == Operands::Inputs;
        cmd.add_option(
               "--png", o.png,
               many ? "a picture of each frame: {n} in PATH becomes the\nframe's number, {addr} the screen's address"
                    : "the picture (preview.png)")
            ->type_name("PATH");
        cmd.add_option(
               "--gif", o.gif,
               many ? "also an animation of each frame, as GIFs, named the\nsame way" : "also the animation, as a GIF")
            ->type_name("PATH");
        cmd.add_option("--size", o.size,
                       many ? "the screen's size, for V5 frames (the extent of the\nsections)"
                            : "the screen's size, for V5 documents (the extent of the\nsections)")
            ->type_name("WxH")
            ->check(CLI::Validator(ScreenSizeRefusal, std::string()));
    }
    if ((c.options & kOptWindow) != 0) {
        cmd.add_option("--since", o.since,
                       "only documents received at TIME or later\n(YYYY-MM-DD[ HH:MM[:SS[.FFFFFF]]])")
            ->type_name("TIME")
            ->check(ValueCheckOf(c, "--since"));
        cmd.add_option("--until", o.until, "only documents received before TIME; those are\nfollowed to their end")
            ->type_name("TIME")
            ->check(ValueCheckOf(c, "--until"));
    }
    if ((c.options & kOptScreen) != 0) {
        cmd.add_option("--screen", o.screens, "only the screen at ADDR, dotted; once per screen")
            ->type_name("ADDR")
            ->check(cli::DottedIPv4())
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }
    // This registers --png a second time under another meaning, so a command may carry this bit or
    // kOptPicture but not both: CLI11 throws when one command gets the same option name twice.
    if ((c.options & kOptPictureDir) != 0) {
        cmd.add_option("--png", o.png, "draw what each screen last showed into DIR/ADDR.png")
            ->type_name("DIR")
            ->check(cli::NonEmptyPath());
    }
    if ((c.options & kOptMaxSize) != 0) {
        // transform, unlike check, may replace the text before it is converted, which lets a size
        // written with K, M or G reach maxSize as a plain number. The bounds are 1 and 1 << 30,
        // that is 1073741824 bytes.
        cmd.add_option("--max-size", o.maxSize,
                       c.operands == Operands::Inputs ? "the largest file of raw bytes or hex text, or input on\n"
                                                        "standard input, taken (16M): a number of bytes, or one\n"
                                                        "with K, M or G; a capture file is read as a stream,\n"
                                                        "whatever its size"
                                                      : "the largest document taken (16M): a number of bytes, or\n"
                                                        "one with K, M or G; a larger one is refused")
            ->type_name("SIZE")
            ->transform(cli::ByteSize(1, 1ull << 30));
    }
    if ((c.options & kOptJson) != 0) cmd.add_flag("--json", o.json, c.json);
    // The operands are registered without a required number, so that RefuseOperands can word the
    // complaint for each kind of command. A command without operands registers nothing, and a
    // stray word is refused after parsing.
    switch (c.operands) {
        case Operands::None:
            break;
        case Operands::Documents:
        case Operands::Document:
            cmd.add_option("DOC", o.operands, "a display document file, or - for standard input");
            break;
        case Operands::Folder:
            cmd.add_option("DIR", o.operands, "the folder whose .json files are sent");
            break;
        case Operands::Inputs:
            cmd.add_option("FILE", o.operands, "a file of frames, or - for standard input");
            break;
        case Operands::Capture:
            cmd.add_option("CAPTURE", o.operands, "a capture (pcap or pcapng), or - for standard input");
            break;
        case Operands::Logs:
            cmd.add_option("FILE", o.operands, "a log file, or - for standard input (the default)");
            break;
    }
}

// " (did you mean NAME?)" for the name nearest to word, or empty.
std::string DidYouMean(const std::string& word, const std::vector<std::string>& names) {
    const std::string nearest = cli::Nearest(word, names);
    return nearest.empty() ? std::string() : " (did you mean " + nearest + "?)";
}

std::string UnknownCommand(const CommandTable& commands, const std::string& word) {
    std::vector<std::string> names;
    for (const CommandSpec* c : commands) names.push_back(c->name);
    return "unknown command: " + word + DidYouMean(word, names);
}

std::string UnknownOption(const std::string& option) {
    // The global names are listed by hand and must follow those registered in ReadCtlCommandLine.
    // The suggestion may be an option of another command; if the user then tries it,
    // RefuseRemaining tells which commands take it.
    std::vector<std::string> names = {"--plugin", "--verbose", "--quiet", "--color", "--help", "--version"};
    for (const OptionNames& o : CommandOptions()) names.insert(names.end(), o.names.begin(), o.names.end());
    return "unknown option: " + option + DidYouMean(option, names);
}

// What CLI11 left over: an option or an argument no command takes here.
std::string RefuseRemaining(const CommandTable& commands, const std::string& rest, const CommandSpec* c) {
    const std::string option = cli::OptionName(rest);
    if (option.empty()) {
        if (c == nullptr || c->operands != Operands::None) return UnknownCommand(commands, rest);
        return "unexpected argument: " + rest;
    }
    const unsigned bit = BitOf(option);
    if (bit == 0) return UnknownOption(option);
    // The option exists, so what the line lacks is the command it would belong to.
    if (c == nullptr) return "no command given";
    // The command does take the option, but it was written too early: in "ledctl --json COMMAND"
    // the option stands where only the global ones are known.
    if ((c->options & bit) != 0) return option + " is an option of " + c->name + ": give it after the command";
    return option + " belongs to " + CommandsTaking(commands, bit);
}

// The global options are the plugin's: a command that loads none refuses them.
std::string RefuseGlobals(const CommandSpec& c, const CtlOptions& o) {
    if (c.loadsPlugin) return std::string();
    const std::string why = std::string(c.name) + ": it reads files alone and loads no plugin";
    if (!o.plugin.empty()) return "--plugin is not an option of " + why;
    if (o.verbose) return "-v/--verbose is not an option of " + why;
    return std::string();
}

std::string RefuseOperands(const CommandSpec& c, const CtlOptions& o) {
    switch (c.operands) {
        case Operands::None:
            break;
        case Operands::Documents:
            if (o.operands.empty()) return std::string(c.name) + " needs at least one document";
            // Standard input can be read to its end only once, so a second "-" would find nothing
            // left.
            if (std::count(o.operands.begin(), o.operands.end(), kStandardInput) > 1) {
                return "- (standard input) given more than once";
            }
            break;
        case Operands::Document:
            if (o.operands.size() != 1) return std::string(c.name) + " takes one document";
            break;
        case Operands::Folder:
            if (o.operands.size() != 1) return std::string(c.name) + " needs one folder";
            break;
        case Operands::Capture:
            if (o.operands.size() != 1) {
                // operands[1] exists here: the size is not 1, and the empty case is answered
                // first.
                return o.operands.empty() ? std::string(c.name) + " needs one capture"
                                          : std::string(c.name) + " takes one capture, not " + o.operands[1];
            }
            break;
        case Operands::Inputs:
            if (o.operands.empty()) return std::string(c.name) + " needs at least one file";
            // Inputs need at least one file and then share the test for a repeated "-". Logs may
            // come with no operand at all, since they default to standard input.
            [[fallthrough]];
        case Operands::Logs:
            if (std::count(o.operands.begin(), o.operands.end(), kStandardInput) > 1) {
                return "- (standard input) given more than once";
            }
            break;
    }
    return std::string();
}

std::string RefuseTargets(const CommandSpec& c, const CtlOptions& o) {
    if (c.needsTarget && o.targets.empty()) return "--target ADDR is required";
    for (size_t i = 0; i < o.screens.size(); ++i) {
        // Each address is looked for among those before it; find returns the end of that range
        // when there is none. For A, B, A the third one searches {A, B}, stops at the first and is
        // refused. The comparison is of the stored text.
        if (std::find(o.screens.begin(), o.screens.begin() + static_cast<long>(i), o.screens[i]) !=
            o.screens.begin() + static_cast<long>(i)) {
            return "--screen " + o.screens[i] + " given twice";
        }
    }
    for (size_t i = 0; i < o.targets.size(); ++i) {
        if (std::find(o.targets.begin(), o.targets.begin() + static_cast<long>(i), o.targets[i]) !=
            o.targets.begin() + static_cast<long>(i)) {
            return "--target " + o.targets[i] + " given twice";
        }
    }
    // Tested after the duplicates, so one address given twice to a command with a single target is
    // reported as a repeat and not as one target too many.
    if (!c.manyTargets && o.targets.size() > 1) return std::string(c.name) + " takes one --target";
    return std::string();
}

// "ledctl help" is "ledctl --help", and "ledctl help COMMAND" is "ledctl
// COMMAND --help": the line with help in those words turned into the option.
std::vector<std::string> HelpAsOption(const CommandTable& commands, const std::vector<std::string>& args,
                                      std::string& refusal) {
    size_t at = 0;  // the first word that is neither an option nor --plugin's value
    // For "--plugin p.so help show" the walk passes --plugin and its value and stops at help,
    // giving "--plugin p.so show --help". A "--" ends the walk, so a help after it remains an
    // operand. An empty argument also ends it, as its first character reads as NUL.
    while (at < args.size() && args[at] != "--" && (args[at][0] == '-' || (at > 0 && args[at - 1] == "--plugin"))) {
        ++at;
    }
    if (at == args.size() || args[at] != "help") return args;
    std::vector<std::string> line(args.begin(), args.begin() + static_cast<long>(at));
    std::vector<std::string> words;
    // Options after help are dropped, since the line only prints a help text: "help show --json"
    // becomes "show --help". A "--" is kept as a word and so ends in a refusal.
    for (size_t i = at + 1; i < args.size(); ++i) {
        if (args[i] == "--" || args[i][0] != '-') words.push_back(args[i]);
    }
    // A line is returned even when refusal is set, so the caller has to look at refusal before
    // using it.
    if (words.size() > 1) {
        refusal = "help takes one command, not " + words[1];
    } else if (words.size() == 1 && FindCommand(commands, words[0]) == nullptr) {
        refusal = UnknownCommand(commands, words[0]);
    }
    // Without a command the line ends in a bare --help, which prints the help of ledctl itself.
    if (words.size() == 1) line.push_back(words[0]);
    line.push_back("--help");
    return line;
}

}  // namespace

// Matches the whole name, letter case included. The result points into the table's entries and is
// null for an unknown name, which callers use to tell a command from any other word.
const CommandSpec* FindCommand(const CommandTable& commands, const std::string& name) {
    for (const CommandSpec* c : commands) {
        if (name == c->name) return c;
    }
    return nullptr;
}

// Fields of o that no argument sets keep the values they came with, so the caller's o supplies the
// defaults. The CLI11 app lives only for this call and writes through references into o.
cli::ParseOutcome ReadCtlCommandLine(const CommandTable& commands, const std::vector<std::string>& args,
                                     const std::string& version, CtlOptions& o) {
    o.toolVersion = version;
    CLI::App app(kTopDescription, "ledctl");
    std::shared_ptr<cli::HelpFormatter> help = cli::UseHelpFormatter(app, 18);
    // These settings come before any add_subcommand because CLI11 copies them into a subcommand
    // when it is created. Extras are allowed so that leftover words reach RefuseRemaining instead
    // of ending in CLI11's own error, and fallthrough is what lets global options follow the
    // command.
    app.allow_extras();
    app.fallthrough();
    // Zero is allowed so that a missing command is reported by the callback below. Once one
    // command is chosen, later words are not matched as commands, so a file named like one can
    // still be an operand.
    app.require_subcommand(0, 1);
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.footer(kTopFooter);

    app.add_option("--plugin", o.plugin, "the plugin library (default: the one built or installed\nwith ledctl)")
        ->type_name("PATH")
        ->check(cli::NonEmptyPath());
    app.add_flag("-v,--verbose", o.verbose, "pass the plugin's log lines to standard error");
    app.add_flag("-q,--quiet", o.quiet,
                 "print only what went wrong; the exit status tells the\nrest (the JSON objects of --json are written "
                 "all the same)");
    app.add_option("--color", o.color,
                   "colour the diagnostics: auto (on a terminal, unless\nNO_COLOR is set), always or never (auto)")
        ->type_name("WHEN")
        ->check(cli::ColourWhen());
    app.set_help_flag("-h,--help", "print this text; after a command, the command's help");
    app.set_version_flag("--version", "ledctl " + version, "print ledctl's own version");

    std::vector<std::string> usage;
    for (const CommandSpec* command : commands) {
        const CommandSpec& c = *command;
        // --plugin appears in the synopsis only for commands that load the plugin, in line with
        // RefuseGlobals. The same text serves the command's own help and the usage list of the top
        // one.
        const std::string synopsis =
            std::string(c.loadsPlugin ? "ledctl [--plugin PATH] " : "ledctl ") + c.name + " " + c.synopsis;
        usage.push_back(synopsis);
        CLI::App* cmd = app.add_subcommand(c.name, c.description);
        cmd->group("Commands");
        cmd->footer(std::string(c.exitStatus) + "\n\n" + (c.loadsPlugin ? kCommandFooter : kFilesCommandFooter));
        help->SetUsage(cmd, {synopsis});
        help->SetSummary(cmd, c.summary);
        AddCommandOptions(*cmd, c, o);
        // The subcommand starts with a copy of the app's help flag, whose text speaks of commands;
        // this gives it its own.
        cmd->set_help_flag("-h,--help", "print this text");  // listed last
    }
    usage.push_back("ledctl help [COMMAND]");
    usage.push_back("ledctl COMMAND --help");
    usage.push_back("ledctl --version");
    help->SetUsage(&app, usage);

    std::string refusal;
    const std::vector<std::string> line = HelpAsOption(commands, args, refusal);
    // Parsing has not run at this point, so the outcome is filled in by hand. The text quotes the
    // user's words and goes through Printable, as the refusals from parsing do.
    if (!refusal.empty()) {
        cli::ParseOutcome refused;
        refused.kind = cli::ParseOutcome::Refused;
        refused.text = Printable(refusal);
        refused.tool = refused.where = "ledctl";
        return refused;
    }
    // Runs once the options are stored; the string it returns is the refusal, and an empty one
    // accepts the line. Everything it captures by reference lives until this function returns.
    cli::ParseOutcome outcome = cli::Parse(app, line, [&](const std::vector<std::string>& operands) {
        const std::vector<CLI::App*> chosen = app.get_subcommands();
        o.command = chosen.empty() ? nullptr : FindCommand(commands, chosen.front()->get_name());
        const std::string rest = cli::FirstRemaining(app);
        // Leftovers come before the test for a missing command: a mistyped command also leaves
        // o.command null, and should be reported as unknown rather than as not given.
        if (!rest.empty()) return RefuseRemaining(commands, rest, o.command);
        if (o.command == nullptr) return std::string("no command given");
        if (o.command->operands == Operands::None && !operands.empty())
            return "unexpected argument: " + operands.front();
        // These go behind the operands that the command's positional has already stored.
        // RefuseOperands counts the whole list, so they must be added before it runs.
        o.operands.insert(o.operands.end(), operands.begin(), operands.end());
        std::string refusal = RefuseGlobals(*o.command, o);
        if (refusal.empty()) refusal = RefuseTargets(*o.command, o);
        if (refusal.empty()) refusal = RefuseOperands(*o.command, o);
        // The command's own rule on combinations is optional and runs last, so it can rely on the
        // targets and the number of operands having passed.
        if (refusal.empty() && o.command->refuseTogether != nullptr) refusal = o.command->refuseTogether(o);
        return refusal;
    });
    // A refusal quotes the arguments, file names among them.
    if (outcome.kind == cli::ParseOutcome::Refused) outcome.text = Printable(outcome.text);
    return outcome;
}

}  // namespace ledctl
