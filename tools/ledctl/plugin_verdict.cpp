#include "plugin_verdict.h"

#include "screen_device.h"

namespace ledctl {

bool JudgeDocuments(PluginLibrary& plugin, DeliveryLog& log, const std::vector<Document>& docs,
                    std::vector<PluginVerdict>& verdicts, std::string& error) {
    verdicts.clear();
    for (const Document& doc : docs) {
        // A device of its own: what one document leaves in a device cannot sway the next verdict.
        ScreenDevice device(plugin);
        if (!device.Open(error)) return false;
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
