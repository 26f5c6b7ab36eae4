// Exit status of ledctl. When sends fare differently, the most serious
// outcome is the result: 3, then 6, then 5, then 0 (see send_report.h).
#ifndef LEDCTL_EXIT_CODES_H
#define LEDCTL_EXIT_CODES_H

namespace ledctl {

enum ExitCode {
    kExitOk = 0,           // everything done as asked
    kExitUsage = 2,        // bad arguments
    kExitPlugin = 3,       // the plugin cannot be loaded, or refused a call that should not fail
    kExitFile = 4,         // a document file cannot be read (nothing is sent then), or no folder to watch
    kExitRefused = 5,      // a document was refused, at intake or when laid out
    kExitUnreachable = 6,  // the screen is unreachable, or a document did not reach it
};

}  // namespace ledctl

#endif
