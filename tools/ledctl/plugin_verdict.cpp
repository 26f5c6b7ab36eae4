#include "plugin_verdict.h"

#include <algorithm>
#include <memory>

#include "layout_probe.h"
#include "target_sender.h"

namespace ledctl {
namespace {

// Documents judged at once: each has a device (and, for the layout, a flush thread).
const size_t kBatch = 32;

}  // namespace

bool JudgeDocuments(PluginLibrary& plugin, DeliveryLog& log, const std::vector<Document>& docs,
                    std::vector<PluginVerdict>& verdicts, std::string& error) {
    verdicts.assign(docs.size(), PluginVerdict());
    for (size_t first = 0; first < docs.size(); first += kBatch) {
        const size_t end = std::min(docs.size(), first + kBatch);
        std::vector<std::unique_ptr<TargetSender>> devices;
        std::vector<PluginVerdict> batch;
        for (size_t i = first; i < end; ++i) {
            devices.emplace_back(new TargetSender(plugin, log, ProbeAddress(i), 10000));
            if (!devices.back()->Open(error)) return false;
            const IntakeResult r = devices.back()->HandOver(docs[i]);
            PluginVerdict v;
            v.accepted = r.returned == 0;
            v.code = r.parserCode;
            v.carriesText = v.accepted && r.carriedText;
            batch.push_back(v);
        }
        ProbeLayout(devices, batch);
        std::copy(batch.begin(), batch.end(), verdicts.begin() + static_cast<long>(first));
    }
    return true;
}

}  // namespace ledctl
