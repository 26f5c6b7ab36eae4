// The screens a command sends to, one TargetSender each, and work on all of
// them at once: a thread per screen.
#ifndef LEDCTL_SCREEN_FLEET_H
#define LEDCTL_SCREEN_FLEET_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "target_sender.h"

namespace ledctl {

class ScreenFleet {
public:
    ScreenFleet(host::PluginLibrary& plugin, DeliveryLog& log, const std::vector<std::string>& targets, int port);
    // Creates every device; false, with the failing step in error.
    bool Open(std::string& error);
    // Runs work for every screen, each on a thread of its own, and waits for all.
    void ForEach(const std::function<void(TargetSender&)>& work);
    std::vector<std::unique_ptr<TargetSender>>& Screens() { return m_screens; }

private:
    std::vector<std::unique_ptr<TargetSender>> m_screens;
};

}  // namespace ledctl

#endif
