// The help text of an option table: one row per listed option,
//
//   "  -v, --verbose   pass the plugin's log lines to standard error"
//
// the option (its alias first) and its value name, then its help from a
// fixed column on, and the help's later lines indented to that column.
#ifndef TOOLS_CLI_OPTION_HELP_H
#define TOOLS_CLI_OPTION_HELP_H

#include <cstddef>
#include <string>

#include "option_table.h"

namespace cli {

// Appends head, blanks up to column (two blanks when head leaves fewer),
// then the lines of text, each after the first indented to column.
void AppendHelpRow(std::string& out, const std::string& head, const char* text, size_t column);

// "  --port N", "  -v, --verbose": the head of an option's row.
std::string OptionHead(const char* name, const char* alias, const char* valueName);

// The rows of the table's listed options, in table order; a blank line
// before each option that starts a group.
template <class State>
std::string OptionHelp(const OptionTable<State>& table, size_t column) {
    std::string out;
    for (const Option<State>& o : table) {
        if (o.help == nullptr) continue;
        if (o.startsGroup) out += "\n";
        AppendHelpRow(out, OptionHead(o.name, o.alias, o.valueName), o.help, column);
    }
    return out;
}

}  // namespace cli

#endif
