// check: whether the plugin accepts each document, and where every problem in it is.
#ifndef LEDCTL_CHECK_COMMAND_H
#define LEDCTL_CHECK_COMMAND_H

#include "command_table.h"

namespace ledctl {

const CommandSpec& CheckCommand();

}  // namespace ledctl

#endif
