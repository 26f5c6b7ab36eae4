// The commands that hand documents to screens or ask them: show, watch, status, preview.
#ifndef LEDCTL_SEND_COMMANDS_H
#define LEDCTL_SEND_COMMANDS_H

#include "command_table.h"

namespace ledctl {

const CommandSpec& ShowCommand();
const CommandSpec& WatchCommand();
const CommandSpec& StatusCommand();
const CommandSpec& PreviewCommand();

}  // namespace ledctl

#endif
