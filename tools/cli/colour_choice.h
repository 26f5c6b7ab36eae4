// --color=auto|always|never, as both tools take it: whether their output is
// coloured. auto colours a terminal unless NO_COLOR is set (to anything but
// the empty text); always and never decide alone.
#ifndef TOOLS_CLI_COLOUR_CHOICE_H
#define TOOLS_CLI_COLOUR_CHOICE_H

#include <CLI/CLI.hpp>

#include <string>

namespace cli {

// The values --color takes; anything else: "expected auto, always or never, got VALUE".
CLI::Validator ColourWhen();

// Whether to colour what goes to the file descriptor fd, for a --color value
// the validator let through.
bool UseColour(const std::string& when, int fd);

}  // namespace cli

#endif
