/*
 * Checks the value given to --color and settles, from it, the environment and the output
 * descriptor, whether to colour.
 */
#include "colour_choice.h"

#include <unistd.h>

#include <cstdlib>

namespace cli {

CLI::Validator ColourWhen() {
    return CLI::Validator(
        [](std::string& v) {
            // To CLI11 an empty result means the value is accepted; other text is the error.
            return v == "auto" || v == "always" || v == "never" ? std::string()
                                                                : "expected auto, always or never, got " + v;
        },
        std::string());
}

bool UseColour(const std::string& when, int fd) {
    if (when == "always") return true;
    if (when == "never") return false;
    const char* noColor = getenv("NO_COLOR");
    return isatty(fd) == 1 && (noColor == nullptr || *noColor == '\0');
}

}  // namespace cli
