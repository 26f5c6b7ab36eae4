// version and keys: what the plugin says of itself.
#ifndef LEDCTL_INFO_COMMANDS_H
#define LEDCTL_INFO_COMMANDS_H

#include "command_table.h"

namespace ledctl {

const CommandSpec& VersionCommand();
const CommandSpec& KeysCommand();

}  // namespace ledctl

#endif
