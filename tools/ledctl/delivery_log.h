// What ledctl learns about a document after handing it over, read from the
// plugin's own log lines.
//
// The plugin tells a host nothing about delivery: SetRemoteConfig returns as
// soon as the document is queued, and the device's flush thread sends it
// later. The plugin does log each step, so ledctl installs a hook in the
// logging library (the host's side of logging) and watches for:
//   - during SetRemoteConfig, the parser's "current show text is [...]" line
//     of each line (all empty: nothing is queued) and its error code;
//   - from the flush thread, the sender's last word on a send: "send led
//     ADDRsuccess", "send led ADDR failed", or "Device[ADDR] param is err."
//     when the lines could not be laid out and nothing was sent.
// The flush thread sends queued documents one at a time, in queue order, and
// ends each send with exactly one of those lines, so the n-th such line is
// the word on the n-th queued document.
// This is ledctl's own observation of the log, not a report of the plugin.
#ifndef LEDCTL_DELIVERY_LOG_H
#define LEDCTL_DELIVERY_LOG_H

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "vxlog_hook.h"

namespace ledctl {

enum class SendOutcome {
    Reached,     // the screen took the frame and answered
    Failed,      // connecting, sending or the answer failed
    NotLaidOut,  // the lines did not fit the layout rules; nothing was sent
    NoWord,      // nothing was seen within the wait
};

struct SendResult {
    SendOutcome outcome = SendOutcome::NoWord;
    std::string detail;  // the plugin's line that tells why, without its prefix
};

// A log line without its "[function:line] - " or "[function:line] [tag] - " prefix.
std::string MessageBody(const std::string& message);

class DeliveryLog {
public:
    // Installs the hook; only one DeliveryLog may exist at a time.
    DeliveryLog();
    // Removes the hook.
    ~DeliveryLog();
    DeliveryLog(const DeliveryLog&) = delete;
    DeliveryLog& operator=(const DeliveryLog&) = delete;

    // A position in the log; the queries below look at lines after it.
    size_t Mark() const;
    // True when the parser found text in at least one line of the document.
    bool CarriedText(size_t since) const;
    // The document code the parser rejected with ("0x04335385"), or empty.
    std::string ParserCode(size_t since) const;
    // Waits for the sender's last word on the send with this number (from 0,
    // counting every send to addr since the hook was installed).
    SendResult WaitForSend(const std::string& addr, size_t sendNumber, std::chrono::milliseconds timeout) const;

private:
    struct Line {
        VXLOG_LEVEL level;
        std::string module;
        std::string message;
    };
    static void Hook(VXLOG_LEVEL level, const char* module, const char* message, void* user);
    // Looks for the word on that send; true when found.
    bool FindSend(const std::string& addr, size_t sendNumber, SendResult& result) const;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_grew;
    std::vector<Line> m_lines;
};

}  // namespace ledctl

#endif
