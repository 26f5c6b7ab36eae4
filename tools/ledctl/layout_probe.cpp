#include "layout_probe.h"

#include <thread>

namespace ledctl {

std::string ProbeAddress(size_t n) {
    return "239." + std::to_string((n >> 16) & 0xFF) + "." + std::to_string((n >> 8) & 0xFF) + "." +
           std::to_string(n & 0xFF);
}

void ProbeLayout(std::vector<std::unique_ptr<TargetSender>>& devices, std::vector<PluginVerdict>& verdicts) {
    // Queued before Connect, each document is laid out at once.
    for (size_t i = 0; i < devices.size(); ++i) {
        std::string error;
        if (verdicts[i].carriesText && devices[i]->Connect(error)) verdicts[i].layoutJudged = true;
    }
    for (size_t i = 0; i < devices.size(); ++i) {
        if (!verdicts[i].layoutJudged) continue;
        const SendResult r = devices[i]->Follow(kLongestSend);
        verdicts[i].layoutJudged = r.outcome != SendOutcome::NoWord;
        verdicts[i].laidOut = r.outcome != SendOutcome::NotLaidOut;
        if (!verdicts[i].laidOut) verdicts[i].layoutReason = r.detail;
    }
    // Each DisConnect waits for its flush thread's poll; all at once.
    std::vector<std::thread> closing;
    for (auto& d : devices) closing.emplace_back([&d] { d->Close(); });
    for (std::thread& t : closing) t.join();
}

}  // namespace ledctl
