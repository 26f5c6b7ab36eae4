// The plugin's own verdict on documents, for check: each is handed to a
// device of its own with SetRemoteConfig. The device is never connected, so
// nothing is sent; the plugin refuses at intake every document it could
// never send.
#ifndef LEDCTL_PLUGIN_VERDICT_H
#define LEDCTL_PLUGIN_VERDICT_H

#include <string>
#include <vector>

#include "delivery_log.h"
#include "document_files.h"
#include "plugin_library.h"

namespace ledctl {

struct PluginVerdict {
    bool accepted = false;     // SetRemoteConfig returned 0
    std::string code;          // the parser's code when it refused
    bool carriesText = false;  // accepted, and a line has text: the plugin would send it
};

// False, with the reason in error, when the plugin refuses to make a device.
bool JudgeDocuments(host::PluginLibrary& plugin, DeliveryLog& log, const std::vector<Document>& docs,
                    std::vector<PluginVerdict>& verdicts, std::string& error);

}  // namespace ledctl

#endif
