// What ledctl learns about a document after handing it over, read from the
// plugin's own log lines.
//
// The plugin tells a host nothing about delivery: SetRemoteConfig returns as
// soon as the document is queued, and the device's flush thread sends it
// later. The plugin does log each step, so ledctl reads the lines the
// logging library (the host's side of logging) hands to its hook
// (tools/host/log_hook.h) and watches for:
//   - during SetRemoteConfig, the parser's "current show text is [...]" line
//     of each line (all empty: nothing is queued) and its error code. These
//     lines name no screen, so handovers are observed one at a time;
//   - from the flush thread, the sender's last word on a send: "send led
//     ADDRsuccess", "send led ADDR failed", or "Device[ADDR] param is err."
//     when the lines could not be laid out and nothing was sent; and before
//     it the transport's step that failed, "Connect[ADDR:PORT] fail.",
//     "SendData[ADDR:PORT] fail." or "RecvData[ADDR:PORT] fail.".
// Every such line names its screen, so the lines of several devices working
// at once are told apart by address. The flush thread sends queued documents
// one at a time, in queue order, and ends each send with exactly one word, so
// the n-th word for an address is the word on the n-th document queued there.
// The lines are read through plugin_log_line.h, as ledctl log reads them.
// This is ledctl's own observation of the log, not a report of the plugin.
#ifndef LEDCTL_DELIVERY_LOG_H
#define LEDCTL_DELIVERY_LOG_H

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dev/DEV_Types.h"
#include "log_hook.h"

namespace ledctl {

enum class SendOutcome {
    Answered,    // the screen took the frame and answered
    NotReached,  // connecting or sending failed
    NoAnswer,    // the frame went out whole, the answer did not come
    NotLaidOut,  // the lines did not fit the layout rules; nothing was sent
    NoWord,      // nothing was seen within the wait
};

struct SendResult {
    SendOutcome outcome = SendOutcome::NoWord;
    std::string detail;                        // the plugin's line that tells why, without its prefix
    std::chrono::steady_clock::time_point at;  // when the word was logged
};

// What the parser said while a document was handed over.
struct IntakeResult {
    DEV_INT returned = 0;
    std::string parserCode;    // "0x04335385", or empty
    bool carriedText = false;  // at least one line had text
};

// A log line without its "[function:line] - " or "[function:line] [tag] - " prefix.
std::string MessageBody(const std::string& message);

// Reads the lines from construction to destruction; only one may be live at
// a time, as the logging library keeps one hook.
class DeliveryLog {
public:
    DeliveryLog() = default;
    DeliveryLog(const DeliveryLog&) = delete;
    DeliveryLog& operator=(const DeliveryLog&) = delete;

    // Runs handover (a SetRemoteConfig) and reports what the parser logged
    // meanwhile. Handovers from several threads take turns.
    IntakeResult Observe(const std::function<DEV_INT()>& handover);

    // The parser's lines kept: those of a handover in progress.
    size_t Mark() const;

    // Waits for the sender's last word on the send with this number (from 0,
    // counting every send to addr since the hook was installed).
    SendResult WaitForSend(const std::string& addr, size_t sendNumber, std::chrono::milliseconds timeout) const;

private:
    struct Pending {
        std::string step;     // the transport's failed step of the send in progress
        std::string warning;  // the last layout warning of the send in progress
    };
    // True when the parser found text in at least one line of the document.
    bool CarriedText(size_t since) const;
    // The document code the parser rejected with ("0x04335385"), or empty.
    std::string ParserCode(size_t since) const;
    void Take(const host::LogLine& line);
    void AddWord(const std::string& addr, SendOutcome outcome, std::string detail);

    std::mutex m_intake;  // one handover at a time
    mutable std::mutex m_lock;
    mutable std::condition_variable m_grew;
    std::vector<std::string> m_parserLines;                  // bodies of the parser's lines of a handover
    bool m_bObserving = false;                               // a handover is in progress
    std::map<std::string, std::vector<SendResult>> m_words;  // per address, in order
    std::map<std::string, Pending> m_pending;                // per address
    // Last: lines arrive only once the rest is built, and stop before it goes.
    host::LogHook m_hook{[this](const host::LogLine& line) { Take(line); }};
};

}  // namespace ledctl

#endif
