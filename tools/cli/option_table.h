// A tool's command line as a table of options, and the one parser that reads
// any such table.
//
// Each row names an option, an alias, the name of its value (none for a
// flag), what it does with the value, and its help (option_help.h lists the
// rows). The parser takes the arguments in order:
//   - an argument that starts with "-", other than "-" alone, is an option,
//     found by its name or alias ("unknown option: --x" otherwise, in the
//     tool's words); an option with a value takes the next argument ("--x
//     needs a value" when there is none), whatever it looks like;
//   - any other argument is an operand, which the tool takes, or refuses as
//     an unknown argument when its command line has none;
//   - "--" ends the options of a command line that has operands: every
//     argument after it is an operand.
// The options act on a state of the tool's choosing (its options record, or
// a parse state around it) as they come, so a later option may depend on an
// earlier one, and the first refusal ends the parse.
#ifndef TOOLS_CLI_OPTION_TABLE_H
#define TOOLS_CLI_OPTION_TABLE_H

#include <functional>
#include <string>
#include <vector>

#include "cli_args.h"

namespace cli {

// What an option does: with the option's name and its value (empty for a
// flag); false, with the reason in error, refuses the command line.
template <class State>
using Action = std::function<bool(const char* option, const std::string& value, State& state, std::string& error)>;

template <class State>
struct Option {
    const char* name;       // "--port"
    const char* alias;      // "-p", or null
    const char* valueName;  // "N"; null for a flag
    Action<State> action;
    const char* help;          // lines of help; null: not listed
    unsigned tag = 0;          // the tool's own mark (ledctl: the commands that take the option)
    bool startsGroup = false;  // the help sets the option apart with a blank line before it
};

template <class State>
using OptionTable = std::vector<Option<State>>;

// The operands of a command line: each one in turn; false, with the reason
// in error, refuses it.
template <class State>
using OperandAction = std::function<bool(const std::string& operand, State& state, std::string& error)>;

// What a command line holds besides its options.
template <class State>
struct Grammar {
    const char* unknown;           // the start of the refusal of an unknown option: "unknown option: "
    OperandAction<State> operand;  // null: no operands, each refused as an unknown option is
};

// "NAME: not a NOUN from LO to HI: VALUE"
std::string NumberRefusal(const char* option, const char* noun, long lo, long hi, const std::string& value);

// Actions for the usual options.

// A flag that sets the member.
template <class State>
Action<State> Flag(bool State::*member) {
    return [member](const char*, const std::string&, State& s, std::string&) {
        s.*member = true;
        return true;
    };
}

// A value kept as given.
template <class State>
Action<State> Text(std::string State::*member) {
    return [member](const char*, const std::string& v, State& s, std::string&) {
        s.*member = v;
        return true;
    };
}

// A path, which may not be empty: "NAME: empty path".
template <class State>
Action<State> Path(std::string State::*member) {
    return [member](const char* option, const std::string& v, State& s, std::string& error) {
        if (v.empty()) {
            error = std::string(option) + ": empty path";
            return false;
        }
        s.*member = v;
        return true;
    };
}

// A whole number from lo to hi (cli::ReadNumber) handed to set; otherwise
// refused with NumberRefusal, noun saying what the number is ("port number").
template <class State>
Action<State> Number(long lo, long hi, const char* noun, std::function<void(State&, long)> set) {
    return [lo, hi, noun, set](const char* option, const std::string& v, State& s, std::string& error) {
        long n = 0;
        if (!ReadNumber(v, lo, hi, n)) {
            error = NumberRefusal(option, noun, lo, hi, v);
            return false;
        }
        set(s, n);
        return true;
    };
}

// The same number into an int member.
template <class State>
Action<State> Number(long lo, long hi, const char* noun, int State::*member) {
    return Number<State>(lo, hi, noun, [member](State& s, long n) { s.*member = static_cast<int>(n); });
}

// Reads args into state as described at the top. given, when not null,
// receives the row of every option given, in order.
template <class State>
bool ParseOptions(const OptionTable<State>& table, const Grammar<State>& grammar, const std::vector<std::string>& args,
                  State& state, std::string& error, std::vector<const Option<State>*>* given = nullptr) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool isOption = !optionsEnded && a.size() > 1 && a[0] == '-';
        if (!isOption) {
            if (!grammar.operand) {
                error = grammar.unknown + a;
                return false;
            }
            if (!grammar.operand(a, state, error)) return false;
            continue;
        }
        if (a == "--" && grammar.operand) {
            optionsEnded = true;
            continue;
        }
        const Option<State>* row = nullptr;
        for (const Option<State>& o : table) {
            if (a == o.name || (o.alias != nullptr && a == o.alias)) {
                row = &o;
                break;
            }
        }
        if (row == nullptr) {
            error = grammar.unknown + a;
            return false;
        }
        std::string value;
        if (row->valueName != nullptr) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            value = args[++i];
        }
        if (!row->action(row->name, value, state, error)) return false;
        if (given != nullptr) given->push_back(row);
    }
    return true;
}

}  // namespace cli

#endif
