// Reading the values of the tools' command-line options.
#ifndef TOOLS_CLI_ARGS_H
#define TOOLS_CLI_ARGS_H

#include <string>

namespace cli {

// A decimal number of at most nine digits, no sign, within lo..hi.
bool ReadNumber(const std::string& text, long lo, long hi, long& out);

// An IPv4 address in dotted form.
bool IsDottedIPv4(const std::string& text);

}  // namespace cli

#endif
