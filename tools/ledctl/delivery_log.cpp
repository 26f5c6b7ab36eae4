/*
 * Sorts the plugin's log lines into two records: the parser's lines, read back by the handover in
 * progress, and a list of send outcomes per address. Take receives each line from the hook; a
 * failed step or layout warning waits in m_pending until the closing word of that send, when
 * AddWord files the outcome and wakes WaitForSend. Observe holds m_intake for a whole handover but
 * m_lock only for moments, since Take needs m_lock to store the lines logged meanwhile.
 */
#include "delivery_log.h"

namespace ledctl {
namespace {

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool EndsWith(const std::string& s, const std::string& suffix) {
    // The size test comes first because the subtraction would wrap for a shorter s and compare
    // would throw.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The address of a transport step line "STEP[ADDR:PORT] fail.", or empty.
std::string StepAddress(const std::string& body) {
    static const char* const kSteps[] = {"Connect[", "SendData[", "RecvData["};
    if (!EndsWith(body, "] fail.")) return std::string();
    for (const char* step : kSteps) {
        const std::string prefix = step;
        if (!StartsWith(body, prefix)) continue;
        // The last colon separates the port: "Connect[A:80] fail." gives "A", and an address with
        // colons of its own stays whole.
        const size_t colon = body.rfind(':');
        if (colon == std::string::npos || colon < prefix.size()) return std::string();
        return body.substr(prefix.size(), colon - prefix.size());
    }
    return std::string();
}

}  // namespace

std::string MessageBody(const std::string& message) {
    // Finding the first "] - " drops a tag along with the function: "[f:12] - text" is cut at 5 +
    // 4 = 9, leaving "text".
    const size_t at = message.find("] - ");
    return (StartsWith(message, "[") && at != std::string::npos) ? message.substr(at + 4) : message;
}

void DeliveryLog::Take(const host::LogLine& line) {
    const std::string& message = line.text;
    static const std::string kDevice = "[WARN] Device[";
    static const std::string kSend = "send led ";
    // Tested on the whole message, because the prefix that MessageBody removes is what marks a
    // parser line.
    if (StartsWith(message, "[ParseConfig:")) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_parserLines.push_back(MessageBody(message));
        return;
    }
    const std::string body = MessageBody(message);
    if (StartsWith(body, kSend)) {
        if (EndsWith(body, "success")) {
            // The 7 is the length of "success", and of " failed" below with its space: "send led
            // Asuccess" has 17 characters, and 17 - 9 - 7 leaves the one of "A".
            AddWord(body.substr(kSend.size(), body.size() - kSend.size() - 7), SendOutcome::Answered, std::string());
        } else if (EndsWith(body, " failed")) {
            const std::string addr = body.substr(kSend.size(), body.size() - kSend.size() - 7);
            std::string step;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                // Copied out in its own scope because AddWord locks m_lock again, which would
                // deadlock if it were still held.
                step = m_pending[addr].step;
            }
            // A failed receive means the frame had gone out; another step, or none recorded,
            // counts as not reached.
            AddWord(addr, StartsWith(step, "RecvData[") ? SendOutcome::NoAnswer : SendOutcome::NotReached, step);
        }
    } else if (StartsWith(body, kDevice)) {
        const size_t end = body.find("] ", kDevice.size());
        if (end == std::string::npos) return;
        const std::string addr = body.substr(kDevice.size(), end - kDevice.size());
        const std::string rest = body.substr(end + 2);
        if (rest == "param is err.") {
            std::string warning;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                warning = m_pending[addr].warning;
            }
            AddWord(addr, SendOutcome::NotLaidOut, warning);
        } else {
            std::lock_guard<std::mutex> guard(m_lock);
            m_pending[addr].warning = rest;
        }
    } else {
        const std::string addr = StepAddress(body);
        if (addr.empty()) return;
        std::lock_guard<std::mutex> guard(m_lock);
        m_pending[addr].step = body;
    }
}

void DeliveryLog::AddWord(const std::string& addr, SendOutcome outcome, std::string detail) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_words[addr].push_back(SendResult{outcome, std::move(detail), std::chrono::steady_clock::now()});
        // Clears the step and warning so that they cannot explain the next send to this address.
        m_pending.erase(addr);
    }
    // Wakes every waiter, as threads may be waiting for different addresses.
    m_grew.notify_all();
}

IntakeResult DeliveryLog::Observe(const std::function<DEV_INT()>& handover) {
    std::lock_guard<std::mutex> turn(m_intake);
    const size_t mark = Mark();
    IntakeResult r;
    r.returned = handover();
    r.parserCode = ParserCode(mark);
    r.carriedText = CarriedText(mark);
    // Nothing else logs under the parser's name meanwhile: the lines are done with.
    std::lock_guard<std::mutex> guard(m_lock);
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
        // The first code after the mark wins: "[errorcode=0x04335385]" has its bracket at 21, so
        // 21 - 11 gives the 10 characters "0x04335385".
        if (StartsWith(body, kCode)) {
            const size_t end = body.find(']');
            if (end != std::string::npos) return body.substr(kCode.size(), end - kCode.size());
        }
    }
    return std::string();
}

SendResult DeliveryLog::WaitForSend(const std::string& addr, size_t sendNumber,
                                    std::chrono::milliseconds timeout) const {
    SendResult result;
    std::unique_lock<std::mutex> lock(m_lock);
    // The condition is tested before waiting, so a word already logged returns at once. Send
    // number 1 needs two words for the address; on timeout result keeps its initial NoWord.
    m_grew.wait_for(lock, timeout, [&] {
        const auto it = m_words.find(addr);
        if (it == m_words.end() || it->second.size() <= sendNumber) return false;
        result = it->second[sendNumber];
        return true;
    });
    return result;
}

}  // namespace ledctl
