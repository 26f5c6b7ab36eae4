// The tools' help texts, laid out by CLI11 with a formatter of our own:
//
//   Usage: TOOL SYNOPSIS                the tool's own usage lines, then
//     or:  TOOL SYNOPSIS
//
//   What the command does.              its description
//
//   Commands:                           the commands (at the top level)
//     check         say whether ...
//
//   Options:                            each group of options
//     -v, --verbose   pass the ...      "-v, --verbose", "--port N"
//
//   More text.                          the footer
//
// An option's or a command's help may span lines ("\n"); its later lines
// are indented to the column, and a name that reaches the column is
// followed by two blanks.
#ifndef TOOLS_CLI_HELP_FORMATTER_H
#define TOOLS_CLI_HELP_FORMATTER_H

#include <CLI/CLI.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cli {

// Appends head, blanks up to column (two blanks when head leaves fewer),
// then the lines of text, each after the first indented to column.
void AppendHelpRow(std::string& out, const std::string& head, const std::string& text, size_t column);

class HelpFormatter : public CLI::Formatter {
public:
    explicit HelpFormatter(size_t column);

    // The usage lines of app (a tool or one of its commands), each without
    // "Usage: " or "  or:  "; a later line that begins with a blank follows
    // as it is.
    void SetUsage(const CLI::App* app, std::vector<std::string> lines);
    // The line of a command in its tool's list of commands, when it is not
    // the command's description.
    void SetSummary(const CLI::App* command, std::string summary);

    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
    std::string make_usage(const CLI::App* app, std::string name) const override;
    std::string make_description(const CLI::App* app) const override;
    std::string make_option(const CLI::Option* opt, bool positional) const override;
    std::string make_subcommand(const CLI::App* sub) const override;

private:
    // Each group of options under its heading.
    std::string Groups(const CLI::App* app) const;

    std::map<const CLI::App*, std::vector<std::string>> m_usage;
    std::map<const CLI::App*, std::string> m_summary;
};

// Gives app (before its commands are added, so that they share it) a
// HelpFormatter with that column, and returns it.
std::shared_ptr<HelpFormatter> UseHelpFormatter(CLI::App& app, size_t column);

}  // namespace cli

#endif
