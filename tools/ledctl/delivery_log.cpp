#include "delivery_log.h"

namespace ledctl {
namespace {

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string MessageBody(const std::string& message) {
    const size_t at = message.find("] - ");
    return (StartsWith(message, "[") && at != std::string::npos) ? message.substr(at + 4) : message;
}

DeliveryLog::DeliveryLog() {
    vxlog_set_hook(&DeliveryLog::Hook, this);
}

DeliveryLog::~DeliveryLog() {
    vxlog_set_hook(nullptr, nullptr);
}

void DeliveryLog::Hook(VXLOG_LEVEL level, const char* module, const char* message, void* user) {
    DeliveryLog* self = static_cast<DeliveryLog*>(user);
    try {
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_lines.push_back(Line{level, module != nullptr ? module : "", message != nullptr ? message : ""});
    } catch (...) {
        return;  // out of memory: the line is not observed
    }
    self->m_grew.notify_all();
}

size_t DeliveryLog::Mark() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lines.size();
}

bool DeliveryLog::CarriedText(size_t since) const {
    static const std::string kMarker = "] current show text is ";
    std::lock_guard<std::mutex> guard(m_lock);
    for (size_t i = since; i < m_lines.size(); ++i) {
        const std::string body = MessageBody(m_lines[i].message);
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
    for (size_t i = since; i < m_lines.size(); ++i) {
        if (!StartsWith(m_lines[i].message, "[ParseConfig:")) continue;
        const std::string body = MessageBody(m_lines[i].message);
        if (StartsWith(body, kCode)) {
            const size_t end = body.find(']');
            if (end != std::string::npos) return body.substr(kCode.size(), end - kCode.size());
        }
    }
    return std::string();
}

bool DeliveryLog::FindSend(const std::string& addr, size_t sendNumber, SendResult& result) const {
    const std::string reached = "send led " + addr + "success";
    const std::string failed = "send led " + addr + " failed";
    const std::string device = "[WARN] Device[" + addr + "] ";
    const std::string notLaidOut = device + "param is err.";
    size_t sends = 0;
    std::string lastError;    // of the send in progress
    std::string lastWarning;
    for (const Line& line : m_lines) {
        const std::string body = MessageBody(line.message);
        SendResult word;
        if (body == reached) {
            word = SendResult{SendOutcome::Reached, std::string()};
        } else if (body == failed) {
            word = SendResult{SendOutcome::Failed, lastError};
        } else if (body == notLaidOut) {
            word = SendResult{SendOutcome::NotLaidOut, lastWarning};
        } else {
            if (line.module == "driver_error") lastError = body;
            if (StartsWith(body, device)) lastWarning = body.substr(device.size());
            continue;
        }
        if (sends++ == sendNumber) {
            result = word;
            return true;
        }
        lastError.clear();
        lastWarning.clear();
    }
    return false;
}

SendResult DeliveryLog::WaitForSend(const std::string& addr, size_t sendNumber,
                                    std::chrono::milliseconds timeout) const {
    SendResult result;
    std::unique_lock<std::mutex> lock(m_lock);
    m_grew.wait_for(lock, timeout, [&] { return FindSend(addr, sendNumber, result); });
    return result;
}

}  // namespace ledctl
