#include "plugin_log_line.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "format_match.h"
#include "utils/log_lines.h"

namespace ledctl {
namespace {

using LogLines::Line;

bool StartsWith(std::string_view s, std::string_view p) { return SameBytes(s.substr(0, p.size()), p); }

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

// What a conversion of a line's format gives the event.
enum class Field : unsigned char { None, Address, Text, Code, Detail, Number, Twice };

enum Flag : unsigned {
    kWhole = 1u << 0,             // read with its line breaks (a document, a line's text); others by their first line
    kMayBeCut = 1u << 1,          // the logging library may have cut it: read as far as it goes
    kBodyText = 1u << 2,          // the text is the whole line (a transport's note)
    kTextAfterAddress = 1u << 3,  // the text is what follows "Device[ADDR] "
    kConnectOnly = 1u << 4,       // only Connect's line counts
};

// How one line of the catalogue reads: the event it records, and what each
// conversion of its format gives. The first entry that matches a line wins.
struct Reading {
    Line line;
    PluginEvent event;
    Field fields[4];
    unsigned flags;
    int cutFrom;       // the conversion from which the logging library may have cut the line (a long text)
    const char* text;  // a text the line gives by being this line (the generation, the step)
};

// clang-format off
const Reading kReadings[] = {
    {Line::Received, PluginEvent::Received, {Field::Address, Field::Text}, kWhole, 1, nullptr},
    {Line::LineText, PluginEvent::LineText, {Field::Address, Field::Twice}, kWhole, 1, nullptr},
    {Line::NotLaidOut, PluginEvent::NotLaidOut, {Field::Address}, kTextAfterAddress, kNeverCut, nullptr},
    {Line::FontTooSmall, PluginEvent::DeviceWarning, {Field::Address}, kTextAfterAddress, kNeverCut, nullptr},
    {Line::TooNarrow, PluginEvent::DeviceWarning, {Field::Address}, kTextAfterAddress, kNeverCut, nullptr},
    {Line::TooLow, PluginEvent::DeviceWarning, {Field::Address}, kTextAfterAddress, kNeverCut, nullptr},
    {Line::EndsBeforeBegins, PluginEvent::DeviceWarning, {Field::Address}, kTextAfterAddress, kNeverCut, nullptr},
    {Line::OffScreen, PluginEvent::DeviceWarning, {Field::Address}, kTextAfterAddress, kNeverCut, nullptr},
    {Line::NoText, PluginEvent::DeviceWarning, {Field::Address}, kTextAfterAddress, kNeverCut, nullptr},
    {Line::NoCell, PluginEvent::DeviceWarning, {Field::Address}, kTextAfterAddress, kNeverCut, nullptr},
    {Line::EmptyRow, PluginEvent::DeviceWarning, {Field::Address}, kTextAfterAddress, kNeverCut, nullptr},
    {Line::AlignSkipped, PluginEvent::DeviceWarning, {Field::Address}, kTextAfterAddress, kNeverCut, nullptr},
    {Line::NoBreak, PluginEvent::DeviceWarning, {Field::Address}, kTextAfterAddress, kNeverCut, nullptr},
    {Line::ThreadStopped, PluginEvent::DeviceWarning, {Field::Address}, kTextAfterAddress, kNeverCut, nullptr},
    {Line::LeftQueued, PluginEvent::LeftQueued, {Field::Address, Field::Number}, 0, kNeverCut, nullptr},
    {Line::DestroyedQueued, PluginEvent::DestroyedQueued, {Field::Address, Field::Number}, 0, kNeverCut, nullptr},
    {Line::ErrorCode, PluginEvent::ErrorCode, {Field::Code, Field::Detail}, 0, 0, nullptr},
    {Line::ParseFailed, PluginEvent::Refused, {}, 0, 0, nullptr},
    {Line::IntakeFailed, PluginEvent::IntakeFailed, {Field::Address, Field::Text}, 0, 1, nullptr},
    {Line::Queued, PluginEvent::Queued, {Field::Address, Field::None, Field::Number}, 0, kNeverCut, nullptr},
    {Line::Connecting, PluginEvent::Connecting, {Field::Text}, kConnectOnly, 0, nullptr},
    {Line::DeviceAdded, PluginEvent::Connected, {Field::Address}, kConnectOnly, kNeverCut, nullptr},
    {Line::SendStartV5, PluginEvent::SendStart, {Field::Address, Field::Number}, 0, kNeverCut, "V5"},
    {Line::SendStartV6, PluginEvent::SendStart, {Field::Address, Field::Number}, 0, kNeverCut, "V6"},
    {Line::FrameV5, PluginEvent::FrameDump, {Field::Text}, 0, 0, nullptr},
    {Line::FrameV6, PluginEvent::FrameDump, {Field::Text}, 0, 0, nullptr},
    {Line::ConnectFailed, PluginEvent::StepFailed, {Field::Address}, 0, kNeverCut, "Connect"},
    {Line::SendDataFailed, PluginEvent::StepFailed, {Field::Address}, 0, kNeverCut, "SendData"},
    {Line::RecvDataFailed, PluginEvent::StepFailed, {Field::Address}, 0, kNeverCut, "RecvData"},
    {Line::Answer, PluginEvent::AnswerDump, {Field::Text}, 0, 0, nullptr},
    {Line::SendSucceeded, PluginEvent::SendSucceeded, {Field::Address}, 0, kNeverCut, nullptr},
    {Line::SendFailed, PluginEvent::SendFailed, {Field::Address}, 0, kNeverCut, nullptr},
    {Line::BatchDropped, PluginEvent::BatchDropped, {Field::Address}, 0, kNeverCut, nullptr},
    {Line::ThreadEnd, PluginEvent::ThreadEnd, {Field::Address}, 0, kNeverCut, nullptr},
    {Line::ConnectionNotMade, PluginEvent::TransportNote, {Field::Address, Field::Detail}, kBodyText, 1, nullptr},
    {Line::AddressUnusable, PluginEvent::TransportNote, {}, kBodyText, kNeverCut, nullptr},
    {Line::FcntlFailed, PluginEvent::TransportNote, {Field::Detail}, kBodyText, 0, nullptr},
    {Line::ConnectTimedOut, PluginEvent::TransportNote, {Field::Detail}, kBodyText, 0, nullptr},
    {Line::FcntlRestoreFailed, PluginEvent::TransportNote, {}, kBodyText, kNeverCut, nullptr},
    {Line::SendWaitFailed, PluginEvent::TransportNote, {Field::Detail}, kBodyText, 0, nullptr},
    {Line::SendCallFailed, PluginEvent::TransportNote, {Field::Detail}, kBodyText, 0, nullptr},
    {Line::RecvWaitFailed, PluginEvent::TransportNote, {Field::Detail}, kBodyText, 0, nullptr},
    {Line::RecvCallFailed, PluginEvent::TransportNote, {Field::Detail}, kBodyText, 0, nullptr},
};
// clang-format on

// A reading with its line's format taken apart, and the text before the
// format's first conversion: a line that does not start with it is not that
// line.
struct Prepared {
    const Reading* reading;
    FormatPieces format;
    std::string_view lead;
    // Of a line never cut that ends in a literal, that literal: a line that
    // does not end with it is not that line.
    std::string_view tail;
};

// What rules a reading out before its format is tried, kept together.
struct Candidate {
    std::string_view lead, tail;
    unsigned flags;
    const Prepared* prepared;
    bool leadAsBefore = false;  // the same lead as the candidate before it in its list
};

// The readings, and for each first byte of a line the readings it may be,
// in the order of kReadings (the first that matches wins).
struct ReadingTable {
    std::vector<Prepared> prepared;
    std::vector<Candidate> byFirstByte[256];
    std::vector<Candidate> forEmpty;  // an empty line: the readings without a lead
};

const ReadingTable& Readings() {
    static const ReadingTable table = [] {
        ReadingTable t;
        t.prepared.reserve(sizeof kReadings / sizeof kReadings[0]);
        for (const Reading& r : kReadings) {
            const std::string_view f(LogLines::FormatOf(r.line));
            Prepared p{&r, FormatPieces(f), f.substr(0, f.find('%')), std::string_view()};
            const size_t n = p.format.Count();
            if (r.cutFrom == kNeverCut && n > 0 && p.format[n - 1].piece == FormatPieces::Piece::Literal) {
                p.tail = p.format[n - 1].literal;
            }
            t.prepared.push_back(p);
        }
        auto add = [](std::vector<Candidate>& list, Candidate c) {
            c.leadAsBefore = !list.empty() && list.back().lead == c.lead;
            list.push_back(c);
        };
        for (const Prepared& p : t.prepared) {
            const Candidate c{p.lead, p.tail, p.reading->flags, &p};
            if (p.lead.empty()) {
                add(t.forEmpty, c);
                for (auto& list : t.byFirstByte) add(list, c);
            } else {
                add(t.byFirstByte[static_cast<unsigned char>(p.lead[0])], c);
            }
        }
        return t;
    }();
    return table;
}

// The Target of a connection string, its key in any letter case.
std::string_view TargetOf(std::string_view url) {
    std::string_view target;
    for (size_t at = 0; at < url.size();) {
        const size_t end = std::min(url.find(';', at), url.size());
        const std::string_view pair = url.substr(at, end - at);
        if (pair.find('=') == 6) {
            static const char kTarget[] = "target";
            bool same = true;
            for (size_t i = 0; i < 6; ++i) same = same && (pair[i] | 0x20) == kTarget[i];
            if (same) target = pair.substr(7);
        }
        at = end + 1;
    }
    return target;
}

// What the conversions of the line read by r give l.
void Take(const Reading& r, const FormatMatch& m, std::string_view input, PluginLine& l) {
    for (size_t i = 0; i < m.count && i < 4; ++i) {
        const std::string_view v = m.fields[i];
        switch (r.fields[i]) {
            case Field::None:
                break;
            case Field::Address:
                l.address = v;
                if (r.flags & kTextAfterAddress) {
                    const size_t after = static_cast<size_t>(v.data() - input.data()) + v.size() + 2;
                    l.text = after <= input.size() ? input.substr(after) : std::string_view();
                }
                break;
            case Field::Text:
                l.text = v;
                break;
            case Field::Code:  // the code as written, with its "0x"
                l.text = std::string_view(v.data() - 2, v.size() + 2);
                break;
            case Field::Detail:
                l.detail = v;
                break;
            case Field::Number:
                l.number = Digits(v);
                break;
            case Field::Twice: {
                // "T][T]": the same text twice, whatever it holds, to the end
                // of the line (which may be cut): the first half.
                const std::string_view tail = input.substr(static_cast<size_t>(v.data() - input.data()));
                l.text = tail.substr(0, tail.size() >= 3 ? (tail.size() - 3) / 2 : 0);
                break;
            }
        }
    }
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
    const ReadingTable& table = Readings();
    const std::vector<Candidate>& candidates =
        body.empty() ? table.forEmpty : table.byFirstByte[static_cast<unsigned char>(body[0])];
    FormatMatch m;
    bool leadFound = false;
    for (const Candidate& c : candidates) {
        if (!c.leadAsBefore) leadFound = StartsWith(body, c.lead);
        if (!leadFound) continue;
        if ((c.flags & kConnectOnly) && l.function != "Connect") continue;
        const std::string_view input = (c.flags & kWhole) ? whole : body;
        if (input.size() < c.tail.size() || !SameBytes(input.substr(input.size() - c.tail.size()), c.tail)) continue;
        const Prepared& p = *c.prepared;
        const Reading& r = *p.reading;
        if (!MatchFormat(p.format, input, r.cutFrom, m)) continue;
        l.event = r.event;
        l.line = r.line;
        l.body = input;
        if (r.text != nullptr) l.text = r.text;
        if (r.flags & kBodyText) l.text = body;
        Take(r, m, input, l);
        if (r.event == PluginEvent::ErrorCode && l.function == "ParseConfig") l.event = PluginEvent::ParserCode;
        if (r.event == PluginEvent::Connecting) l.address = TargetOf(l.text);
        return l;
    }
    return l;
}

}  // namespace ledctl
