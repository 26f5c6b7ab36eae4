#include "plugin_log_line.h"

#include <algorithm>
#include <climits>

namespace ledctl {
namespace {

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool EndsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// The number the digits at the start of s write; a number past what a long
// holds reads as the largest one (the plugin writes counts far below it).
long Digits(std::string_view s) {
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        if (v > (LONG_MAX - (c - '0')) / 10) return LONG_MAX;
        v = v * 10 + (c - '0');
    }
    return v;
}

// "Device[ADDR] REST": the address and the rest after "] ", or false.
bool DeviceLine(std::string_view body, std::string_view& addr, std::string_view& rest) {
    static const std::string_view kDevice = "Device[";
    if (!StartsWith(body, kDevice)) return false;
    const size_t end = body.find("] ", kDevice.size());
    if (end == std::string_view::npos) return false;
    addr = body.substr(kDevice.size(), end - kDevice.size());
    rest = body.substr(end + 2);
    return true;
}

// The transport's step lines "STEP[ADDR:PORT] fail.".
bool StepLine(std::string_view body, PluginLine& l) {
    static const std::string_view kSteps[] = {"Connect", "SendData", "RecvData"};
    if (!EndsWith(body, "] fail.")) return false;
    for (std::string_view step : kSteps) {
        if (!StartsWith(body, step) || body.size() <= step.size() || body[step.size()] != '[') continue;
        const size_t colon = body.rfind(':');
        if (colon == std::string_view::npos || colon < step.size() + 1) return false;
        l.event = PluginEvent::StepFailed;
        l.address = body.substr(step.size() + 1, colon - step.size() - 1);
        l.text = step;
        return true;
    }
    return false;
}

// The inside of "[...]" starting at open, up to the last "]" before the end marker.
std::string_view Inside(std::string_view body, size_t open, std::string_view closing) {
    const size_t end = body.rfind(closing);
    if (end == std::string_view::npos || end < open) return body.substr(open);
    return body.substr(open, end - open);
}

}  // namespace

std::string_view MessageBodyOf(std::string_view message) {
    const size_t at = message.find("] - ");
    return (StartsWith(message, "[") && at != std::string_view::npos) ? message.substr(at + 4) : message;
}

PluginLine ReadPluginLine(std::string_view message) {
    PluginLine l;
    if (StartsWith(message, "[")) {
        const size_t colon = message.find(':');
        const size_t close = message.find(']');
        if (colon != std::string_view::npos && colon < close) l.function = message.substr(1, colon - 1);
    }
    const std::string_view whole = MessageBodyOf(message);
    // A document or a line's text may hold line breaks; every other line
    // the plugin writes is one line, and is read from the first alone.
    const std::string_view body = whole.substr(0, whole.find('\n'));
    l.body = body;
    if (body.empty()) return l;
    std::string_view addr, rest;
    switch (body[0]) {
        case '[':
            if (StartsWith(body, "[DEBUG] ") && DeviceLine(body.substr(8), addr, rest)) {
                static const std::string_view kData = "SetRemoteConfig data is[";
                if (StartsWith(rest, kData)) {
                    l.event = PluginEvent::Received;
                    l.address = addr;
                    l.body = whole;
                    std::string_view doc = whole.substr(whole.find(kData) + kData.size());
                    if (!doc.empty() && doc.back() == ']') doc.remove_suffix(1);
                    l.text = doc;
                }
            } else if (StartsWith(body, "[WARN] ") && DeviceLine(body.substr(7), addr, rest)) {
                l.address = addr;
                l.text = rest;
                l.event = rest == "param is err." ? PluginEvent::NotLaidOut : PluginEvent::DeviceWarning;
            } else if (StartsWith(body, "[errorcode=")) {
                const size_t end = body.find(']');
                if (end == std::string_view::npos) break;
                l.text = body.substr(11, end - 11);
                l.detail = body.size() > end + 2 ? body.substr(end + 2) : std::string_view();
                l.event = l.function == "ParseConfig" ? PluginEvent::ParserCode : PluginEvent::ErrorCode;
            }
            break;
        case 'Z': {
            static const std::string_view kZemble = "Zemble ";
            static const std::string_view kShow = "current show text is [";
            if (StartsWith(body, kZemble) && DeviceLine(body.substr(kZemble.size()), addr, rest) &&
                StartsWith(rest, kShow)) {
                // "[T][T]": the text twice.
                l.body = whole;
                const std::string_view both = whole.substr(whole.find(kShow) + kShow.size() - 1);
                l.event = PluginEvent::LineText;
                l.address = addr;
                l.text = both.size() >= 4 ? both.substr(1, (both.size() - 4) / 2) : std::string_view();
            }
            break;
        }
        case 'D':
            if (!DeviceLine(body, addr, rest)) break;
            l.address = addr;
            if (StartsWith(rest, "current showText buffer size = [")) {
                const size_t second = rest.find("][");
                l.event = PluginEvent::Queued;
                l.number = second == std::string_view::npos ? 0 : Digits(rest.substr(second + 2));
            } else if (StartsWith(rest, "start V") && rest.size() > 8) {
                l.event = PluginEvent::SendStart;
                l.text = rest.substr(6, 2);
                const size_t size = rest.find("[size=");
                l.number = size == std::string_view::npos ? 0 : Digits(rest.substr(size + 6));
            } else if (rest == "add suc." && l.function == "Connect") {
                l.event = PluginEvent::Connected;
            } else if (StartsWith(rest, "SetRemoteConfig fail! ")) {
                l.event = PluginEvent::IntakeFailed;
                l.text = rest.substr(22);
            } else if (StartsWith(rest, "batch dropped")) {
                l.event = PluginEvent::BatchDropped;
            } else if (rest == "Flush led thread end.") {
                l.event = PluginEvent::ThreadEnd;
            }
            break;
        case 'S':
            if (StartsWith(body, "Send v5 Data[") || StartsWith(body, "Send v6 Data[")) {
                l.event = PluginEvent::FrameDump;
                l.text = body[6] == '5' ? Inside(body, 13, "].") : Inside(body, 13, "] orinal Date is [");
            } else if (StartsWith(body, "SendData select fail.")) {
                l.event = PluginEvent::TransportNote;
                l.text = body;
            } else {
                StepLine(body, l);
            }
            break;
        case 'R':
            if (StartsWith(body, "RecvData info is [")) {
                l.event = PluginEvent::AnswerDump;
                l.text = Inside(body, 18, "].");
            } else if (StartsWith(body, "RecvData select fail.")) {
                l.event = PluginEvent::TransportNote;
                l.text = body;
            } else {
                StepLine(body, l);
            }
            break;
        case 'C': {
            static const std::string_view kUrl = "Current connect url = [";
            if (StartsWith(body, kUrl) && l.function == "Connect") {
                l.event = PluginEvent::Connecting;
                l.text = Inside(body, kUrl.size(), "]");
                // The Target pair, its key in any letter case.
                const std::string_view url = l.text;
                for (size_t at = 0; at < url.size();) {
                    const size_t end = std::min(url.find(';', at), url.size());
                    const std::string_view pair = url.substr(at, end - at);
                    const size_t eq = pair.find('=');
                    if (eq == 6) {
                        static const char kTarget[] = "target";
                        bool same = true;
                        for (size_t i = 0; i < 6; ++i) same = same && (pair[i] | 0x20) == kTarget[i];
                        if (same) l.address = pair.substr(7);
                    }
                    at = end + 1;
                }
            } else {
                StepLine(body, l);
            }
            break;
        }
        case 'P':
            if (StartsWith(body, "ParseConfigXml fail!")) l.event = PluginEvent::Refused;
            break;
        case 's': {
            static const std::string_view kSend = "send led ";
            if (StartsWith(body, kSend)) {
                if (EndsWith(body, "success")) {
                    l.event = PluginEvent::SendSucceeded;
                    l.address = body.substr(kSend.size(), body.size() - kSend.size() - 7);
                } else if (EndsWith(body, " failed")) {
                    l.event = PluginEvent::SendFailed;
                    l.address = body.substr(kSend.size(), body.size() - kSend.size() - 7);
                }
            } else if (StartsWith(body, "send fail.")) {
                l.event = PluginEvent::TransportNote;
                l.text = body;
            }
            break;
        }
        case 'a':
        case 'c':
        case 'f':
        case 'r':
            if (StartsWith(body, "addr is unuseful") || StartsWith(body, "connect time out.") ||
                StartsWith(body, "fcntl") || StartsWith(body, "recv fail.")) {
                l.event = PluginEvent::TransportNote;
                l.text = body;
            }
            break;
        default:
            break;
    }
    return l;
}

}  // namespace ledctl
