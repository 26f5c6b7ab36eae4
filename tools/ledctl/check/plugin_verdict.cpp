#include "plugin_verdict.h"

#include "hosted_device.h"

namespace ledctl {

bool JudgeDocuments(host::PluginLibrary& plugin, DeliveryLog& log, const std::vector<Document>& docs,
                    std::vector<PluginVerdict>& verdicts, std::string& error) {
    verdicts.clear();
    for (const Document& doc : docs) {
        // A device of its own: what one document leaves in a device cannot sway the next verdict.
        host::HostedDevice device(plugin);
        if (!device.Opened()) {
            error = device.Error();
            return false;
        }
        const IntakeResult r = log.Observe([&] { return device.SetRemoteConfig(doc.text); });
        PluginVerdict v;
        v.accepted = r.returned == 0;
        v.code = r.parserCode;
        v.carriesText = v.accepted && r.carriedText;
        verdicts.push_back(v);
    }
    return true;
}

}  // namespace ledctl
