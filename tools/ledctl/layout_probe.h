// The plugin's verdict on the layout of documents it accepted, without a
// screen: a device that holds an accepted document is connected to an
// address the plugin's transport refuses before it opens any socket (one of
// 239.0.0.0/8, multicast, which no TCP connection can reach either). The
// flush thread then lays the lines out as for a send, and either refuses
// them ("param is err.") or goes on to the transport, which gives up at once.
//
// Needed while SetRemoteConfig accepts documents whose lines cannot be laid
// out; once intake refuses those itself, JudgeDocuments no longer needs it.
#ifndef LEDCTL_LAYOUT_PROBE_H
#define LEDCTL_LAYOUT_PROBE_H

#include <memory>
#include <string>
#include <vector>

#include "plugin_verdict.h"
#include "target_sender.h"

namespace ledctl {

// The address of the n-th document's device; distinct for 2^24 documents.
std::string ProbeAddress(size_t n);

// Lays out what each accepted device holds and notes the plugin's word in
// its verdict; devices and verdicts go together by index.
void ProbeLayout(std::vector<std::unique_ptr<TargetSender>>& devices, std::vector<PluginVerdict>& verdicts);

}  // namespace ledctl

#endif
