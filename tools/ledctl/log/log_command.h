// log: each document's journey told from the plugin's log lines.
#ifndef LEDCTL_LOG_COMMAND_H
#define LEDCTL_LOG_COMMAND_H

#include "command_table.h"

namespace ledctl {

const CommandSpec& LogCommand();

}  // namespace ledctl

#endif
