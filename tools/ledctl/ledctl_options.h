// The command line of ledctl.
//
//   ledctl [--plugin PATH] version
//   ledctl [--plugin PATH] keys
//   ledctl [--plugin PATH] show --target ADDR [--port N] [--wait S] DOC.json...
//   ledctl [--plugin PATH] status --target ADDR [--port N]
//   ledctl [--plugin PATH] preview DOC.json [--png PATH] [--gif PATH] [--size WxH]
//   ledctl --version
//
// Options may stand before or after the command; "--" ends them.
#ifndef LEDCTL_LEDCTL_OPTIONS_H
#define LEDCTL_LEDCTL_OPTIONS_H

#include <string>
#include <vector>

namespace ledctl {

enum class Command { None, Version, Keys, Show, Status, Preview };

struct CtlOptions {
    std::string plugin;  // empty: the plugin built or installed with ledctl
    Command command = Command::None;
    std::string target;
    int port = 10000;
    int waitSeconds = 10;  // per document, for the plugin's word on the send
    bool verbose = false;  // let the plugin's log lines through to standard error
    bool help = false;
    bool version = false;  // --version: print ledctl's own version
    std::vector<std::string> documents;
    std::string png, gif, size;  // preview: where the pictures go, the screen size
};

// False, with the reason in error, for a command line that cannot be used.
bool ParseCtlOptions(const std::vector<std::string>& args, CtlOptions& options, std::string& error);

std::string CtlUsage();

}  // namespace ledctl

#endif
