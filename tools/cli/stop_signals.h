// SIGINT and SIGTERM, which end the tools that run until stopped.
#ifndef TOOLS_CLI_STOP_SIGNALS_H
#define TOOLS_CLI_STOP_SIGNALS_H

namespace cli {

// Both signals call onStop (async-signal-safe work only).
void OnStopSignals(void (*onStop)(int));

}  // namespace cli

#endif
