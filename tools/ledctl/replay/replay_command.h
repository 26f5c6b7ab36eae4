// replay: the connections of a capture sent again to one screen, each
// screen's answer set beside the one captured.
#ifndef LEDCTL_REPLAY_COMMAND_H
#define LEDCTL_REPLAY_COMMAND_H

#include "command_table.h"

namespace ledctl {

const CommandSpec& ReplayCommand();

}  // namespace ledctl

#endif
