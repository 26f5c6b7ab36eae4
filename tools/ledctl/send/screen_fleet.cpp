/*
 * Builds one sender per target and opens their devices in turn, stopping at the first failure.
 * Callers run Open before any work that needs a device; a single screen's work then stays on the
 * calling thread.
 */
#include "screen_fleet.h"

#include <thread>

namespace ledctl {

ScreenFleet::ScreenFleet(host::PluginLibrary& plugin, DeliveryLog& log, const std::vector<std::string>& targets,
                         int port) {
    for (const std::string& t : targets) m_screens.emplace_back(new TargetSender(plugin, log, t, port));
}

bool ScreenFleet::Open(std::string& error) {
    for (auto& s : m_screens) {
        if (!s->Open(error)) return false;
    }
    return true;
}

void ScreenFleet::ForEach(const std::function<void(TargetSender&)>& work) {
    if (m_screens.size() == 1) {
        work(*m_screens.front());
        return;
    }
    std::vector<std::thread> threads;
    // The references captured here stay valid because every thread is joined before ForEach
    // returns.
    for (auto& s : m_screens) threads.emplace_back([&work, &s] { work(*s); });
    for (std::thread& t : threads) t.join();
}

}  // namespace ledctl
