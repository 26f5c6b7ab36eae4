/*
 * Sorts the plugin's log lines as the hook delivers them to Take. Parser lines are kept only while
 * Observe runs a handover, and Observe draws its result from them before dropping them. Sender
 * lines are gathered per address: a failed step or a warning waits in m_pending until the send's
 * last word arrives, when AddWord files both as one SendResult and wakes WaitForSend. m_lock
 * guards all this state, while m_intake makes handovers take turns.
 */
#include "delivery_log.h"

#include "plugin_log_line.h"

namespace ledctl {
namespace {

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

std::string MessageBody(const std::string& message) { return std::string(MessageBodyOf(message)); }

void DeliveryLog::Take(const host::LogLine& line) {
    const PluginLine l = ReadPluginLine(line.text);
    if (l.function == "ParseConfig") {
        // Only a handover's: ledctl's own check reads documents with the
        // plugin's core too, and its lines would pile up for as long as
        // watch runs.
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_bObserving) m_parserLines.emplace_back(l.body);
        return;
    }
    const std::string addr(l.address);
    switch (l.event) {
        case PluginEvent::SendSucceeded:
            AddWord(addr, SendOutcome::Answered, std::string());
            break;
        case PluginEvent::SendFailed: {
            std::string step;
            {
                // The lock is released before AddWord, which takes the same non-recursive mutex.
                std::lock_guard<std::mutex> guard(m_lock);
                step = m_pending[addr].step;
            }
            // A step starting with "RecvData[" means the frame had gone out; any other step, or
            // none logged, counts as not reached.
            AddWord(addr, StartsWith(step, "RecvData[") ? SendOutcome::NoAnswer : SendOutcome::NotReached, step);
            break;
        }
        case PluginEvent::NotLaidOut: {
            std::string warning;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                warning = m_pending[addr].warning;
            }
            AddWord(addr, SendOutcome::NotLaidOut, warning);
            break;
        }
        case PluginEvent::DeviceWarning: {
            std::lock_guard<std::mutex> guard(m_lock);
            m_pending[addr].warning = std::string(l.text);
            break;
        }
        case PluginEvent::StepFailed: {
            std::lock_guard<std::mutex> guard(m_lock);
            m_pending[addr].step = std::string(l.body);
            break;
        }
        default:
            break;
    }
}

void DeliveryLog::AddWord(const std::string& addr, SendOutcome outcome, std::string detail) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_words[addr].push_back(SendResult{outcome, std::move(detail), std::chrono::steady_clock::now()});
        // Forgotten with the word, so that this send's step or warning cannot explain the next
        // one's failure.
        m_pending.erase(addr);
    }
    // Waiters for different addresses and send numbers share m_grew, so all are woken to check
    // their own.
    m_grew.notify_all();
}

IntakeResult DeliveryLog::Observe(const std::function<DEV_INT()>& handover) {
    std::lock_guard<std::mutex> turn(m_intake);
    const size_t mark = Mark();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bObserving = true;
    }
    IntakeResult r;
    // Run without m_lock, which Take needs for the lines logged meanwhile.
    r.returned = handover();
    // Both results are read before the lines are dropped, and before m_lock is taken below, as
    // each call locks it itself.
    r.parserCode = ParserCode(mark);
    r.carriedText = CarriedText(mark);
    // Nothing else logs under the parser's name meanwhile: the lines are done with.
    std::lock_guard<std::mutex> guard(m_lock);
    m_bObserving = false;
    if (m_parserLines.size() > mark) m_parserLines.resize(mark);
    return r;
}

size_t DeliveryLog::Mark() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_parserLines.size();
}

bool DeliveryLog::CarriedText(size_t since) const {
    static const std::string kMarker = "] current show text is ";
    std::lock_guard<std::mutex> guard(m_lock);
    for (size_t i = since; i < m_parserLines.size(); ++i) {
        const std::string& body = m_parserLines[i];
        if (!StartsWith(body, "Zemble Device[")) continue;
        // What follows the marker decides: "[HELLO][HELLO]" counts as text, "[][]" does not.
        const size_t at = body.find(kMarker);
        // The line shows the text twice, "[TEXT][TEXT]": "[][]" is a line without text.
        if (at != std::string::npos && body.compare(at + kMarker.size(), std::string::npos, "[][]") != 0) return true;
    }
    return false;
}

std::string DeliveryLog::ParserCode(size_t since) const {
    static const std::string kCode = "[errorcode=";
    std::lock_guard<std::mutex> guard(m_lock);
    for (size_t i = since; i < m_parserLines.size(); ++i) {
        const std::string& body = m_parserLines[i];
        if (StartsWith(body, kCode)) {
            const size_t end = body.find(']');
            // From "[errorcode=0x04335385]", end is 21 and the prefix 11 long, so the 10
            // characters "0x04335385" are returned. The first line with a closing bracket wins.
            if (end != std::string::npos) return body.substr(kCode.size(), end - kCode.size());
        }
    }
    return std::string();
}

SendResult DeliveryLog::WaitForSend(const std::string& addr, size_t sendNumber,
                                    std::chrono::milliseconds timeout) const {
    SendResult result;
    std::unique_lock<std::mutex> lock(m_lock);
    // The condition is tested before any waiting, so a word already logged returns at once. Send
    // number 2 needs three words for the address; on a timeout result keeps its default, NoWord.
    m_grew.wait_for(lock, timeout, [&] {
        const auto it = m_words.find(addr);
        if (it == m_words.end() || it->second.size() <= sendNumber) return false;
        result = it->second[sendNumber];
        return true;
    });
    return result;
}

}  // namespace ledctl
