// Exit status of ledctl. When outcomes differ, the most serious is the
// result: 7, then 3, then 8, then 4, then 6, then 5, then 0 (MoreSerious).
#ifndef LEDCTL_EXIT_CODES_H
#define LEDCTL_EXIT_CODES_H

#include "command_line.h"
#include "standard_output.h"

namespace ledctl {

enum ExitCode {
    kExitOk = 0,                     // everything done as asked
    kExitUsage = cli::kExitUsage,    // bad arguments (2)
    kExitPlugin = 3,                 // the plugin cannot be loaded, or refused a call that should not fail
    kExitFile = 4,                   // a document file cannot be read, or no folder to watch
    kExitRefused = 5,                // a document was refused, at intake or when laid out
    kExitUnreachable = 6,            // the screen is unreachable, or a document did not reach it
    kExitOutput = cli::kExitOutput,  // standard output cannot be written (7)
    kExitFont = cli::kExitFont,      // no font can be opened to draw a picture (8)
};

// The more serious of two exit statuses.
int MoreSerious(int a, int b);

}  // namespace ledctl

#endif
