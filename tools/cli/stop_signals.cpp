/*
 * Installs one handler for both signals without SA_RESTART, so a blocking call they interrupt can
 * return with EINTR.
 */
#include "stop_signals.h"

#include <csignal>
#include <cstring>

namespace cli {

void OnStopSignals(void (*onStop)(int)) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace cli
