// The values the tools' options take, and the CLI11 checks that refuse
// others in the tools' words: "--port: not a port number from 1 to 65535:
// 70000" (CLI11 puts the option's name before the reason).
#ifndef TOOLS_CLI_OPTION_CHECKS_H
#define TOOLS_CLI_OPTION_CHECKS_H

#include <CLI/CLI.hpp>

#include <string>

namespace cli {

// A decimal number of at most nine digits, no sign, within lo..hi.
bool ReadNumber(const std::string& text, long lo, long hi, long& out);

// An IPv4 address in dotted form.
bool IsDottedIPv4(const std::string& text);

// A whole number from lo to hi, as ReadNumber reads it; noun says what the
// number is: "not a NOUN from LO to HI: VALUE".
CLI::Validator Number(long lo, long hi, const std::string& noun);

// "not an IPv4 address in dotted form: VALUE"
CLI::Validator DottedIPv4();

// A path, which may not be empty: "empty path".
CLI::Validator NonEmptyPath();

}  // namespace cli

#endif
