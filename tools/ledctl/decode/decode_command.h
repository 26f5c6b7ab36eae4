// decode: the frames of a file explained as the emulator explains them.
#ifndef LEDCTL_DECODE_COMMAND_H
#define LEDCTL_DECODE_COMMAND_H

#include "command_table.h"

namespace ledctl {

const CommandSpec& DecodeCommand();

}  // namespace ledctl

#endif
