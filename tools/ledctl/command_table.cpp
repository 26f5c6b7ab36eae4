/*
 * Gathers the addresses of the families' command definitions into one function-local static table,
 * filled on the first call; later calls return that same object by reference.
 */
#include "commands.h"

#include "check_command.h"
#include "decode_command.h"
#include "info_commands.h"
#include "log_command.h"
#include "replay_command.h"
#include "send_commands.h"

namespace ledctl {

const CommandTable& Commands() {
    static const CommandTable table = {
        &VersionCommand(), &KeysCommand(),    &CheckCommand(),  &ShowCommand(),   &WatchCommand(),
        &StatusCommand(),  &PreviewCommand(), &DecodeCommand(), &ReplayCommand(), &LogCommand(),
    };
    return table;
}

}  // namespace ledctl
