// The table of ledctl's commands: a row of each family's, in the order of
// ledctl --help. A new command is its family's definition and a row here.
#ifndef LEDCTL_COMMANDS_H
#define LEDCTL_COMMANDS_H

#include "command_table.h"

namespace ledctl {

const CommandTable& Commands();

}  // namespace ledctl

#endif
