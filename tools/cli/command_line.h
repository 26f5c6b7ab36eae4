// Reading a tool's command line with CLI11, and what the tool then does
// when the command line is not one to run: print the help asked for, or its
// version, or refuse the command line as Debian's tools do, on standard
// error:
//
//   TOOL: PROBLEM
//   Try 'TOOL [COMMAND] --help' for more information.
//
// with exit status kExitUsage. PROBLEM is CLI11's reason, or the tool's own
// from the checks it makes once CLI11 has read the line; a missing value is
// "--port needs a value".
#ifndef TOOLS_CLI_COMMAND_LINE_H
#define TOOLS_CLI_COMMAND_LINE_H

#include <CLI/CLI.hpp>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

constexpr int kExitUsage = 2;

struct ParseOutcome {
    enum Kind {
        Run,      // a command line to run
        Help,     // text: the help of the tool or of the command asked about
        Version,  // text: the version line
        Refused,  // text: the problem, one line
    };
    Kind kind = Run;
    std::string text;
    std::string tool;   // "TOOL"
    std::string where;  // the command line whose help to try: "TOOL" or "TOOL COMMAND"
};

// What the tool checks once CLI11 has read the command line: the problem of
// a line CLI11 takes but the tool does not, or empty. operands are the
// arguments after "--", which the tool takes as operands whatever they look
// like; check may read app.remaining() and app.get_subcommands().
using Check = std::function<std::string(const std::vector<std::string>& operands)>;

// Reads args (without the program name) into app's options. The first "--"
// ends the options: CLI11 reads what comes before it, check gets the rest.
ParseOutcome Parse(CLI::App& app, const std::vector<std::string>& args, const Check& check);

// Prints what the outcome calls for; the exit status, or -1 for Run.
int Conclude(const ParseOutcome& outcome, std::ostream& out, std::ostream& err);

// The first of app's remaining arguments (app.remaining(true)), which CLI11
// left to the tool; empty when there are none.
std::string FirstRemaining(const CLI::App& app);

// "--port" of "--port=9", "-p" of "-p9"; empty for an argument that is no option.
std::string OptionName(const std::string& arg);

}  // namespace cli

#endif
