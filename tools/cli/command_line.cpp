#include "command_line.h"

#include <algorithm>
#include <iterator>

namespace cli {
namespace {

// CLI11's "--port: 1 required N missing" in the tools' words.
std::string Reason(const CLI::ParseError& e) {
    const std::string what = e.what();
    const std::string missing = " missing";
    const size_t colon = what.find(": ");
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr && colon != std::string::npos &&
        what.size() > missing.size() && what.compare(what.size() - missing.size(), missing.size(), missing) == 0) {
        return what.substr(0, colon) + " needs a value";
    }
    return what;
}

// Every option of app and of its commands.
void AllOptions(const CLI::App& app, std::vector<const CLI::Option*>& options) {
    for (const CLI::Option* o : app.get_options()) options.push_back(o);
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) AllOptions(*sub, options);
}

// An on/off option given a value ("--json=false"), refused as GNU tools refuse one.
std::string FlagWithValue(const CLI::App& app, const std::vector<std::string>& args) {
    std::vector<const CLI::Option*> options;
    AllOptions(app, options);
    for (const std::string& arg : args) {
        const size_t eq = arg.find('=');
        if (arg.compare(0, 2, "--") != 0 || eq == std::string::npos) continue;
        const std::string name = arg.substr(0, eq);
        for (const CLI::Option* o : options) {
            if (o->check_name(name) && o->get_items_expected_max() == 0) {
                return "option '" + name + "' doesn't take a value";
            }
        }
    }
    return std::string();
}

// The first of app's commands that args name, or null.
const CLI::App* CommandNamed(const CLI::App& app, const std::vector<std::string>& args) {
    const std::vector<const CLI::App*> commands = app.get_subcommands([](const CLI::App*) { return true; });
    for (const std::string& arg : args) {
        for (const CLI::App* c : commands) {
            if (c->check_name(arg)) return c;
        }
    }
    return nullptr;
}

bool AsksForHelp(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "-h" || a == "--help"; });
}

}  // namespace

ParseOutcome Parse(CLI::App& app, const std::vector<std::string>& args, const Check& check) {
    ParseOutcome o;
    // CLI11 ends a command at "--" once its operands have their least number,
    // and leaves what follows to the tool; the tool takes it all.
    const auto dashes = std::find(args.begin(), args.end(), "--");
    const std::vector<std::string> operands(dashes == args.end() ? args.end() : dashes + 1, args.end());
    // -h and --help act wherever they stand among the options, and an on/off
    // option refuses a value, before CLI11 reads the rest.
    const std::vector<std::string> options(args.begin(), dashes);
    const CLI::App* named = CommandNamed(app, options);
    o.tool = app.get_name();
    o.where = named != nullptr ? o.tool + " " + named->get_name() : o.tool;
    if (AsksForHelp(options)) {
        o.kind = ParseOutcome::Help;
        o.text = named != nullptr ? named->help() : app.help();
        return o;
    }
    o.text = FlagWithValue(app, options);
    if (!o.text.empty()) {
        o.kind = ParseOutcome::Refused;
        return o;
    }
    std::vector<std::string> reversed(std::make_reverse_iterator(dashes), args.rend());  // CLI11 reads from the back
    try {
        app.parse(reversed);
        if (check) o.text = check(operands);
        if (!o.text.empty()) o.kind = ParseOutcome::Refused;
    } catch (const CLI::CallForHelp&) {
        o.kind = ParseOutcome::Help;
        o.text = app.help();
    } catch (const CLI::CallForAllHelp&) {
        o.kind = ParseOutcome::Help;
        o.text = app.help("", CLI::AppFormatMode::All);
    } catch (const CLI::CallForVersion& e) {
        o.kind = ParseOutcome::Version;
        o.text = e.what();
    } catch (const CLI::ParseError& e) {
        o.kind = ParseOutcome::Refused;
        o.text = Reason(e);
    }
    const std::vector<CLI::App*> commands = app.get_subcommands();
    if (!commands.empty()) o.where = o.tool + " " + commands.front()->get_name();
    return o;
}

int Conclude(const ParseOutcome& o, std::ostream& out, std::ostream& err) {
    switch (o.kind) {
        case ParseOutcome::Help:
            out << o.text;
            return 0;
        case ParseOutcome::Version:
            out << o.text << "\n";
            return 0;
        case ParseOutcome::Refused:
            err << o.tool << ": " << o.text << "\n"
                << "Try '" << o.where << " --help' for more information.\n";
            return kExitUsage;
        case ParseOutcome::Run:
            break;
    }
    return -1;
}

std::string FirstRemaining(const CLI::App& app) {
    const std::vector<std::string> rest = app.remaining(true);
    return rest.empty() ? std::string() : rest.front();
}

std::string OptionName(const std::string& arg) {
    if (arg.size() < 2 || arg[0] != '-') return std::string();
    if (arg == "--") return std::string();
    return arg.compare(0, 2, "--") == 0 ? arg.substr(0, arg.find('=')) : arg;
}

}  // namespace cli
