// log: the plugin's log lines read back, as an integrator reads a host's
// log on site: per screen, each document's journey as it ends, then a
// summary per screen and, with --png, what each screen last showed.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <charconv>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string_view>
#include <type_traits>

#include "board_image.h"
#include "compressed_file.h"
#include "log_command.h"
#include "document_files.h"
#include "exit_codes.h"
#include "font_glyphs.h"
#include "frame_report.h"
#include "frame_summary.h"
#include "gb2312_text.h"
#include "json_line.h"
#include "printable_text.h"
#include "log_record.h"
#include "png_writer.h"
#include "screen_journeys.h"
#include "screen_render.h"
#include "Tarvel/DocumentCode.h"
#include "Tarvel/FrameLimits.h"
#include "report_lines.h"

namespace ledctl {
namespace {

const char* Plural(size_t n, const char* one, const char* many) { return n == 1 ? one : many; }

// Text of the log, as ledctl prints it: escaped (printable_text.h).
std::string P(const std::string& text) { return Printable(text); }

// A text of several lines escaped line by line: its line feeds stay, all else
// that would reach a terminal raw is escaped (the frame reports quote the
// texts of the frames the log dumps).
std::string SafeLines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    AppendPrintable(text, out, true);
    return out;
}

// What ledctl log writes, gathered in blocks and written to its file
// descriptor (standard output or error) when a block is full, when asked to
// (Flush), and at the end. After a write that fails, the block and all that
// follows go through the stream the descriptor's lines go through otherwise,
// which then tells the failure as it would have.
class BlockOutput {
public:
    BlockOutput(int fd, std::ostream& stream) : m_fd(fd), m_stream(stream) { m_block.reserve(kBlock); }
    ~BlockOutput() { Flush(); }

    // Writers append straight to the block and then call Done, once their record is whole. The
    // block may therefore pass kBlock by the length of one record before it is written.
    std::string& Block() { return m_block; }
    void Done() {
        if (m_block.size() >= kBlock) Flush();
    }
    // Writes the block to the descriptor in as many calls as it takes. After a failure the
    // unwritten rest goes to the stream, and m_failed sends later blocks there directly; in both
    // cases the block ends empty.
    void Flush() {
        if (m_block.empty()) return;
        if (!m_failed) {
            m_stream.flush();  // what went through the stream before comes first
            size_t at = 0;
            while (at < m_block.size()) {
                const ssize_t n = write(m_fd, m_block.data() + at, m_block.size() - at);
                // A signal that interrupts the write before a byte went out is no failure: the
                // same bytes are tried again.
                if (n < 0 && errno == EINTR) continue;
                // Zero counts as failure too; otherwise a descriptor that takes nothing would keep
                // the loop turning for good.
                if (n <= 0) break;
                at += static_cast<size_t>(n);
            }
            if (at < m_block.size()) {
                m_failed = true;
                // Drops what did go out, so the stream does not repeat it: of 1000 bytes with 600
                // written, the last 400 remain.
                m_block.erase(0, at);
            } else {
                m_block.clear();
                return;
            }
        }
        // Reached after a failure, now or earlier. The stream tries the write again and keeps the
        // error in its own state, where a caller can ask for it.
        m_stream << m_block << std::flush;
        m_block.clear();
    }

private:
    static constexpr size_t kBlock = 256 * 1024;
    int m_fd;
    std::ostream& m_stream;
    std::string m_block;
    bool m_failed = false;
};

BlockOutput& OutputOf(std::ostream& stream) {
    static BlockOutput out(STDOUT_FILENO, std::cout), err(STDERR_FILENO, std::cerr);
    // Streams are told apart by address, and anything but std::cerr gets the standard output
    // block. Text for another stream must not be sent through here.
    return &stream == &std::cerr ? err : out;
}

// Both blocks out, the lines' first.
void FlushOutput() {
    // In JSON mode the readable lines are in the error block and the records in the output block,
    // so a record follows the text it belongs to. Otherwise the error block is empty and its Flush
    // does nothing.
    OutputOf(std::cerr).Flush();
    OutputOf(std::cout).Flush();
}

// A JSON record on a line of its own, written by write (json_line.h's
// JsonText: every string escaped as SafeLines escapes it).
template <typename Write>
void PrintJson(Write write) {
    // The record is built inside the output block, with no string between. Done comes after the
    // line feed, so a flush for a full block falls between records, not inside one.
    std::string& block = OutputOf(std::cout).Block();
    JsonText json(block);
    write(json);
    block += '\n';
    OutputOf(std::cout).Done();
}

void PrintJson(const Json::Value& o) {
    PrintJson([&o](JsonText& json) { json.Value(o); });
}

std::string ScreenName(const std::string& addr) { return addr.empty() ? "(no screen named)" : P(addr); }

// What the parser's code, as the log writes it ("0x04335385"), means.
std::string CodeMeaning(const std::string& code) {
    // Takes ten characters beginning with "0x", which leaves eight for the number. Anything else
    // gives an empty string, which the callers treat as no meaning known.
    if (code.size() != 10 || code.compare(0, 2, "0x") != 0) return std::string();
    char* end = nullptr;
    const unsigned long value = strtoul(code.c_str() + 2, &end, 16);
    // strtoul stops at the first character that is no hexadecimal digit; a stop before the end, as
    // in "0x0433538G", refuses the whole code.
    if (end != code.c_str() + code.size()) return std::string();
    // The codes are looked up as signed 32-bit numbers: 0xFFFFFFFF is asked for as -1.
    const char* meaning = DocumentCode::MeaningOf(static_cast<int32_t>(value));
    return meaning == nullptr ? std::string() : meaning;
}

// How long after the send's first line its step failed: "0.3 ms", "2.00 s".
std::string Elapsed(int64_t micros) {
    char buf[32];
    if (micros < 1000000) {
        snprintf(buf, sizeof buf, "%.1f ms", static_cast<double>(micros) / 1000.0);
    } else {
        snprintf(buf, sizeof buf, "%.2f s", static_cast<double>(micros) / 1e6);
    }
    return buf;
}

// What the failed step and its cause mean for the screen.
std::string StepMeaning(const Journey& j) {
    // The order of the tests matters. Layout and memory come first, as no connection is involved;
    // then causes that mean the same at whatever step they arise; last the causes whose meaning
    // depends on the step, such as "reset". An empty result means there is nothing to add to the
    // cause.
    const std::string& step = j.failedStep;
    const std::string& cause = j.failureCause;
    const std::string wait = std::to_string(FrameLimits::kAnswerWaitMs / 1000) + " s";
    const std::string port = std::to_string(FrameLimits::kScreenPort);
    if (step == "layout") return "a line does not fit the screen's layout rules: nothing was sent";
    if (step == "memory") return "the host ran out of memory: the document was dropped";
    // The host's own causes: no connection was tried.
    if (cause == "no descriptor")
        return "the host had no file descriptor left: no connection was tried, the screen is not at fault";
    if (cause == "no memory")
        return "the host had no memory for the connection: no connection was tried, the screen is not at fault";
    if (cause == "no local port")
        return "the host had no local port left: no connection was tried, the screen is not at fault";
    if (cause == "unusable address") return "the address is not one a connection can go to: no connection was tried";
    if (cause == "not made") return "the connection was not made for a cause of this host: the screen is not at fault";
    if (cause == "host error") return "the host could not set the connection up: the screen is not at fault";
    if (cause == "unreachable") return "the host has no route to the screen's address";
    // Connect has no general sentence of its own: a cause not named here falls through to the
    // empty string, while SendData and RecvData end in one.
    if (step == "Connect") {
        if (cause == "refused") {
            return j.hasNote
                       ? "the connection was refused: something answers at the address, nothing takes port " + port
                       : "the connection was refused or failed at once (the transport gives no note): a device "
                         "at the address but nothing on port " +
                             port + ", or no route";
        }
        if (cause == "timed out") {
            return "nothing answered the connection within " + wait +
                   ": the screen off or unplugged, a wrong address, a firewall that drops";
        }
        if (cause == "reset") return "the connection was reset as it was made";
    }
    if (step == "SendData") {
        if (cause == "timed out") return "the connection was made, but the frame could not go out within " + wait;
        if (cause == "reset") return "the connection was made, then the screen reset it before the frame went out";
        if (cause == "closed") return "the connection was made, then the screen closed it before the frame went out";
        return "the connection was made but the frame could not be sent";
    }
    if (step == "RecvData") {
        const std::string reply = std::to_string(FrameLimits::kScreenReplyLen) + " bytes";
        if (cause == "timed out") return "the screen took the frame but did not answer " + reply + " within " + wait;
        if (cause == "reset") return "the screen reset the connection before its answer";
        if (cause == "closed") return "the screen closed the connection before its whole answer";
        return "the screen took the frame, its answer did not come";
    }
    return std::string();
}

// The cause in the headline: "reset (Connection reset by peer)".
std::string CauseText(const Journey& j) {
    std::string s = j.failureCause;
    if (!j.causeText.empty()) s += " (" + P(j.causeText) + ")";
    return s;
}

std::string LinesText(const Journey& j) {
    std::string s;
    // The lines are held in GB2312; they become UTF-8 before they are quoted and escaped, since
    // the escaping is meant for the text that will be printed.
    for (const std::string& line : j.lines) s += " " + P(ledsim::Quoted(ledsim::Gb2312ToUtf8(line)));
    // Not all lines of a document need be held: with lineCount 12 and 8 lines held, the dots stand
    // for the other 4.
    if (j.lineCount > j.lines.size()) s += " ...";
    return s;
}

// The frame a journey sent, decoded, the emulator's summary of it (no
// picture drawn) and, for --json, its record and bytes as JSON writes them.
struct SentFrame {
    screen::DecodeResult decoded;
    std::string rest;      // the summary after "frame N", escaped
    bool numbered = true;  // the summary begins "frame N"; else rest is all of it
    std::string json;      // FrameJson of it, as JsonText writes it
    std::string hex;       // its bytes in hex
    // Puts the asking journey's number back in front of the shared text, so a frame first seen in
    // document 3 is told as "frame 7" for document 7.
    std::string Summary(size_t number) const { return numbered ? "frame " + std::to_string(number) + rest : rest; }
};

// The frames decoded last, by their bytes: a screen is sent the same frame
// again and again, and it is decoded, summed up and written once. The
// summary begins "frame N" (its number), the rest is the frame's alone.
class SentFrames {
public:
    // Without json, the json and hex texts of the entries stay empty, which saves writing them;
    // JourneyJson relies on them and needs true.
    explicit SentFrames(bool json) : m_json(json) {}

    // The frame's entry, valid until the next call.
    const SentFrame& Decode(size_t number, const std::vector<uint8_t>& frame) {
        // A linear search over whole frames, short with at most kKept entries. An entry with empty
        // bytes holds nothing reusable and is skipped.
        for (Entry& e : m_entries) {
            if (!e.bytes.empty() && e.bytes == frame) return e.sent;
        }
        if (m_entries.size() < kKept) m_entries.emplace_back();
        // While the list grows, m_next points at the entry just added: the second new frame has
        // size 2 and index 1. At the 17th, 16 % 16 = 0 overwrites the oldest entry, whether or not
        // it was used lately. Growth can move the entries, which is why a returned reference lasts
        // until the next call.
        Entry& e = m_entries[m_next++ % m_entries.size()];
        e.bytes = frame;
        SentFrame& sent = e.sent;
        sent.decoded = screen::DecodeFrame(frame);
        const ledsim::ScreenChoice choice =
            sent.decoded.ok ? ledsim::ChooseScreen(sent.decoded.frame, nullptr) : ledsim::ScreenChoice();
        const std::string summary = ledsim::SummariseFrame(number, sent.decoded, frame.size(), choice, nullptr);
        const std::string head = "frame " + std::to_string(number);
        // The number is cut off for reuse under other numbers. A summary that begins otherwise is
        // kept whole, as the number might stand anywhere in it.
        sent.numbered = summary.compare(0, head.size(), head) == 0;
        sent.rest = SafeLines(sent.numbered ? summary.substr(head.size()) : summary);
        if (!sent.numbered) e.bytes.clear();  // not of the shape kept: not kept
        // The slot may have served another frame; its old texts must go before JsonText appends to
        // the string.
        sent.json.clear();
        sent.hex.clear();
        if (m_json) {
            JsonText(sent.json).Value(FrameJson(sent.decoded, nullptr));
            sent.hex = HexBytes(frame.data(), frame.size());
        }
        return sent;
    }

private:
    struct Entry {
        std::vector<uint8_t> bytes;
        SentFrame sent;
    };
    static constexpr size_t kKept = 16;
    bool m_json;
    std::vector<Entry> m_entries;
    size_t m_next = 0;
};

// The answers decoded last, the same way: a screen gives the same answer
// again and again.
struct SeenAnswer {
    std::vector<uint8_t> bytes;
    std::string line;  // AnswerLine of it
    Json::Value json;  // AnswerJson of it
};

class SeenAnswers {
public:
    const SeenAnswer& Decode(const std::vector<uint8_t>& answer) {
        // One answer is kept, and a different one replaces it. The bytes start empty, so callers
        // must not pass an empty answer: it would match at once and come back with no line.
        if (m_last.bytes != answer) {
            const screen::AnswerInfo a = screen::DecodeAnswer(answer.data(), answer.size());
            m_last.bytes = answer;
            m_last.line = AnswerLine(a, answer.data());
            m_last.json = AnswerJson(a, answer.data());
        }
        return m_last;
    }

private:
    SeenAnswer m_last;
};

// Puts by before the first line and after each line feed: "a\nb" with two blanks becomes "  a\n
// b". A text that ends in a line feed ends in a bare indent, and an empty text gives the indent
// alone.
std::string Indented(const std::string& text, const std::string& by) {
    std::string out = by;
    for (size_t at = 0; at < text.size();) {
        const size_t nl = text.find('\n', at);
        if (nl == std::string::npos) {
            out.append(text, at, std::string::npos);
            break;
        }
        out.append(text, at, nl + 1 - at);
        out += by;
        at = nl + 1;
    }
    return out;
}

// The one-line form of the journey, first in JourneyText's report. It takes the first reason
// alone; the report lists them in full below.
std::string Headline(const Journey& j) {
    std::string s = ScreenName(j.screen) + " document " + std::to_string(j.number) + ": " + OutcomeName(j.outcome);
    switch (j.outcome) {
        case JourneyOutcome::Refused:
            if (!j.refusalCode.empty()) s += ", code " + P(j.refusalCode);
            if (!j.why.empty()) s += ": " + P(j.why.front());
            break;
        case JourneyOutcome::NotLaidOut:
            s += " at layout";
            if (!j.why.empty()) s += ": " + P(j.why.front());
            break;
        case JourneyOutcome::Failed:
            s += " at " + P(j.failedStep);
            if (!j.failureCause.empty()) s += ": " + CauseText(j);
            break;
        case JourneyOutcome::MalformedAnswer:
            s += ": " + P(j.answerError);
            break;
        case JourneyOutcome::Dropped:
            s += " by DestroyInstance: never sent";
            break;
        case JourneyOutcome::LeftQueued:
            s += " at DisConnect: never sent";
            break;
        case JourneyOutcome::Unfinished:
            if (!j.stage.empty()) s += " (" + P(j.stage) + ")";
            break;
        default:
            break;
    }
    return s;
}

// A text put together as an ostringstream would, in one string.
class TextOut {
public:
    TextOut& operator<<(std::string_view s) {
        m_text.append(s.data(), s.size());
        return *this;
    }
    TextOut& operator<<(char c) {
        m_text += c;
        return *this;
    }
    template <typename Number, typename = std::enable_if_t<std::is_integral_v<Number>>>
    TextOut& operator<<(Number n) {
        // 24 bytes hold the longest 64-bit integer, -9223372036854775808 with 20 characters, so
        // the result of to_chars needs no check. It writes no ending zero, hence the length from
        // the pointer. A real must be formatted first, as Elapsed does: passed directly it would
        // convert to char.
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
        m_text.append(buf, static_cast<size_t>(end - buf));
        return *this;
    }
    const std::string& str() const { return m_text; }

private:
    std::string m_text;
};

// Tells the journey in the order it went: receipt, refusal or queue, sending, answer, end. sent
// and answer are null when the journey holds no frame or no answer, and their lines are then left
// out. The parts are joined first and the whole is escaped at the end.
std::string JourneyText(const Journey& j, const SentFrame* sent, const SeenAnswer* answer) {
    TextOut out;
    out << Headline(j) << "\n";
    if (j.received) {
        out << "  " << j.receivedAt << " received on thread " << j.hostThread << ", " << j.documentBytes
            << Plural(j.documentBytes, " byte", " bytes");
        if (j.lineCount > 0) out << ", " << j.lineCount << Plural(j.lineCount, " line:", " lines:") << LinesText(j);
        out << "\n";
    } else if (!j.sentAt.empty() || j.outcome == JourneyOutcome::Dropped) {
        out << "  (received before the lines read)\n";
    }
    // Refusal is told here and not in the switch below, because a refused document has no queue or
    // send to tell first.
    if (j.outcome == JourneyOutcome::Refused) {
        out << "  " << j.finishedAt << " refused";
        if (!j.refusalCode.empty()) {
            out << ", code " << P(j.refusalCode);
            const std::string meaning = CodeMeaning(j.refusalCode);
            if (!meaning.empty()) out << " (" << meaning << ")";
        }
        out << "\n";
        for (const std::string& why : j.why) out << "    " << P(why) << "\n";
        if (j.why.empty()) out << "    the lines give no reason; ledctl check on the document tells where\n";
    }
    // A refused document is left out even if a queue time was noted; JourneyJson uses the same
    // test, so text and record agree.
    if (!j.queuedAt.empty() && j.outcome != JourneyOutcome::Refused) {
        out << "  " << j.queuedAt << " queued, " << j.waiting << " waiting\n";
    }
    if (!j.leftQueuedAt.empty()) out << "  " << j.leftQueuedAt << " left queued at DisConnect\n";
    if (!j.caveat.empty()) out << "  note: " << P(j.caveat) << "\n";
    if (!j.sentAt.empty()) {
        out << "  " << j.sentAt << " sent on thread " << j.flushThread << ": " << P(j.generation) << ", " << j.sentLines
            << Plural(static_cast<size_t>(j.sentLines), " line", " lines") << "\n";
        if (sent != nullptr) out << Indented(sent->Summary(j.number), "    ") << "\n";
    }
    for (const std::string& note : j.notes) out << "    " << P(note) << "\n";
    const bool answered = j.outcome == JourneyOutcome::Shown || j.outcome == JourneyOutcome::MalformedAnswer;
    if (answer != nullptr && answered) out << "  " << j.answeredAt << " " << answer->line << "\n";
    switch (j.outcome) {
        case JourneyOutcome::Shown:
            out << "  " << j.finishedAt << " shown\n";
            break;
        case JourneyOutcome::MalformedAnswer:
            out << "  " << j.finishedAt
                << " not shown: the plugin counts the send done, but the answer is not one of the screens'\n";
            break;
        case JourneyOutcome::NotLaidOut:
        case JourneyOutcome::Failed: {
            out << "  " << j.finishedAt << " failed at " << P(j.failedStep);
            if (!j.failureCause.empty()) out << ", " << j.failureCause;
            // A negative value stands for no time known. Layout has no time to tell, as nothing
            // went out.
            if (j.failedAfterMicros >= 0 && j.failedStep != "layout") {
                out << ", " << Elapsed(j.failedAfterMicros) << " after the send began";
            }
            const std::string meaning = StepMeaning(j);
            if (!meaning.empty()) out << ": " << meaning;
            out << "\n";
            if (!j.failureLine.empty() && j.failedStep != "layout") out << "    " << P(j.failureLine) << "\n";
            for (const std::string& why : j.why) out << "    " << P(why) << "\n";
            break;
        }
        case JourneyOutcome::Dropped:
            out << "  " << j.finishedAt << " dropped: the device was destroyed with it queued; it is never sent\n"
                << "    " << P(j.failureLine) << "\n";
            break;
        case JourneyOutcome::LeftQueued:
            out << "  the device was disconnected with it queued, and no Connect after sent it: connect the device "
                   "again to send it\n";
            break;
        default:
            break;
    }
    // Times and the frame's summary went in without P; this pass covers them and keeps the line
    // feeds that part the report.
    return SafeLines(out.str());
}

Json::Value OrNull(const std::string& s) { return s.empty() ? Json::Value() : Json::Value(s); }

void TextList(JsonText& json, const std::vector<std::string>& list, bool gb2312) {
    json.BeginArray();
    // JSON is UTF-8, so the document's lines are converted; the reasons and notes are passed as
    // they are.
    for (const std::string& s : list) json.String(gb2312 ? ledsim::Gb2312ToUtf8(s) : s);
    json.EndArray();
}

// A journey's JSON record, its keys in JsonCpp's order (sorted), with its
// text report.
void JourneyJson(JsonText& json, const Journey& j, const SentFrame* sent, const SeenAnswer* answer,
                 const std::string& report) {
    // JsonText writes the keys in the order of these calls, so a new key must be put at its
    // alphabetical place by hand. The top-level keys are written for every journey, with null
    // where one does not apply, so a reader can rely on their presence.
    json.Begin();
    const bool answered = j.outcome == JourneyOutcome::Shown || j.outcome == JourneyOutcome::MalformedAnswer;
    json.Key("answer");
    if (answer != nullptr && answered) {
        // The decoded answer is shared by journeys with the same bytes; the time is this journey's
        // own and is added in the writing, not to the shared value.
        json.ValueWith(answer->json, "time", j.answeredAt);
    } else if (answered) {
        json.Begin().Key("error").String(j.answerError).Key("ok").Bool(false);
        json.Key("time").StringOrNull(j.answeredAt).End();
    } else {
        json.Null();
    }
    json.Key("caveat").StringOrNull(j.caveat);
    json.Key("document").UInt(j.number);
    json.Key("dropped");
    if (j.outcome == JourneyOutcome::Dropped) {
        json.Begin().Key("line").StringOrNull(j.failureLine).Key("time").String(j.finishedAt).End();
    } else {
        json.Null();
    }
    json.Key("failure");
    if (j.outcome == JourneyOutcome::Failed || j.outcome == JourneyOutcome::NotLaidOut) {
        json.Begin().Key("afterMs");
        if (j.failedAfterMicros >= 0) {
            json.Real(static_cast<double>(j.failedAfterMicros) / 1000.0);
        } else {
            json.Null();
        }
        json.Key("cause").StringOrNull(j.failureCause);
        json.Key("line").StringOrNull(j.failureLine);
        json.Key("meaning").StringOrNull(StepMeaning(j));
        json.Key("notes");
        TextList(json, j.notes, false);
        json.Key("step").String(j.failedStep);
        json.Key("time").String(j.finishedAt);
        json.Key("why");
        TextList(json, j.why, false);
        json.Key("words").StringOrNull(j.causeText);
        json.End();
    } else {
        json.Null();
    }
    json.Key("finished").StringOrNull(j.finishedAt);
    json.Key("leftQueued").StringOrNull(j.leftQueuedAt);
    json.Key("outcome").String(OutcomeName(j.outcome));
    json.Key("queued");
    if (!j.queuedAt.empty() && j.outcome != JourneyOutcome::Refused) {
        json.Begin().Key("time").String(j.queuedAt).Key("waiting").Int(j.waiting).End();
    } else {
        json.Null();
    }
    json.Key("received");
    if (j.received) {
        // lineCount is the document's own count and can exceed the length of lines, which holds
        // those the journey kept.
        json.Begin().Key("bytes").UInt(j.documentBytes).Key("lineCount").UInt(j.lineCount).Key("lines");
        TextList(json, j.lines, true);
        json.Key("thread").Int(j.hostThread).Key("time").String(j.receivedAt).End();
    } else {
        json.Null();
    }
    json.Key("record").String("journey");
    json.Key("refusal");
    if (j.outcome == JourneyOutcome::Refused) {
        json.Begin().Key("code").StringOrNull(j.refusalCode).Key("meaning").StringOrNull(CodeMeaning(j.refusalCode));
        json.Key("time").String(j.finishedAt).Key("why");
        TextList(json, j.why, false);
        json.End();
    } else {
        json.Null();
    }
    json.Key("report").String(report);
    json.Key("screen").StringOrNull(j.screen);
    json.Key("sent");
    if (!j.sentAt.empty()) {
        // The frame's record, bytes and report; null when the lines hold no dump of it.
        json.Begin().Key("frame");
        // The cached text is put in as it stands, which saves building the record again. It must
        // therefore be complete JSON; it is filled when SentFrames was made with json true.
        sent != nullptr ? json.Raw(sent->json) : json.Null();
        json.Key("generation").String(j.generation);
        json.Key("hex");
        sent != nullptr ? json.String(sent->hex) : json.Null();
        json.Key("lines").Int(j.sentLines);
        json.Key("report");
        sent != nullptr ? json.String(sent->Summary(j.number)) : json.Null();
        json.Key("thread").Int(j.flushThread).Key("time").String(j.sentAt).End();
    } else {
        json.Null();
    }
    json.Key("stage").StringOrNull(j.stage);
    json.End();
}

// A picture's file name: the address when it is a plain IPv4 address or
// host name (letters, digits, dots and hyphens, a letter or digit first),
// else "screen-" and 16 hexadecimal digits of a hash of the address. No
// name holds a slash: the picture stays in the folder asked for.
bool PlainAddress(const std::string& a) {
    // The first character rules out names such as ".." and "-x"; 253 is the longest a host name
    // can be. An IPv6 address fails on its colons and gets the hash.
    if (a.empty() || a.size() > 253 || !isalnum(static_cast<unsigned char>(a[0]))) return false;
    for (char c : a) {
        // The cast matters: isalnum is undefined for a negative char, which a byte above 127 can
        // be.
        if (!isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    }
    return true;
}

// byAddress tells the caller which kind of name came out, so the report can explain a hashed one.
// The same address gives the same name in each run.
std::string PictureName(const std::string& addr, bool& byAddress) {
    byAddress = PlainAddress(addr);
    if (byAddress) return addr + ".png";
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    // Exclusive or first, then the multiplication, which wraps modulo 2^64 as unsigned numbers do.
    // The bytes are read as unsigned, so the name does not depend on whether char is signed.
    for (unsigned char c : addr) h = (h ^ c) * 1099511628211ull;
    char name[40];
    snprintf(name, sizeof name, "screen-%016llx.png", static_cast<unsigned long long>(h));
    return name;
}

// The screen size a V5 frame is drawn on: its document's width and height.
bool DocumentSize(const std::string& text, ledsim::ScreenSize& size) {
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    Json::Value root;
    std::string errors;
    // JsonCpp's operator[] with a name is for objects; on an array or a number it throws. Hence
    // isObject is asked here and again for params before a member is read.
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject()) return false;
    const Json::Value& p = root["params"];
    if (!p.isObject() || !p["width"].isInt() || !p["height"].isInt()) return false;
    size.width = p["width"].asInt();
    size.height = p["height"].asInt();
    // A size must be positive on both sides; on false the caller must not use what size holds.
    return size.width > 0 && size.height > 0;
}

// The counts of a summary that are told only when not 0, by outcome.
struct Told {
    JourneyOutcome outcome;
    const char* key;  // of the JSON record
};
// Both the text and the JSON summary walk this table, in this order. An outcome without a row here
// would be missing from both.
const Told kCounted[] = {
    {JourneyOutcome::Shown, "shown"},
    {JourneyOutcome::Refused, "refused"},
    {JourneyOutcome::Failed, "failed"},
    {JourneyOutcome::NotLaidOut, "notLaidOut"},
    {JourneyOutcome::MalformedAnswer, "malformedAnswer"},
    {JourneyOutcome::Dropped, "dropped"},
    {JourneyOutcome::LeftQueued, "leftQueued"},
    {JourneyOutcome::Unfinished, "unfinished"},
};

class LogReport {
public:
    // o is kept by reference and must outlive the report. lines is the stream for readable text:
    // RunLog passes standard error with --json, else standard output.
    LogReport(const CtlOptions& o, std::ostream& lines) : m_o(o), m_lines(lines), m_frames(o.json) {}

    // Called by ScreenJourneys as a journey ends. It settles the exit status, decodes frame and
    // answer through the caches, and writes text and record. The method hides the type of the same
    // name inside the class, hence ledctl::Journey.
    void Journey(const ledctl::Journey& j) {
        if (j.outcome == JourneyOutcome::Refused || j.outcome == JourneyOutcome::NotLaidOut) {
            m_status = MoreSerious(m_status, kExitRefused);
        } else if (j.outcome != JourneyOutcome::Shown) {
            // What was neither shown nor refused counts as not having reached the screen, an
            // unfinished journey included.
            m_status = MoreSerious(m_status, kExitUnreachable);
        }
        const SentFrame* sent = j.frame.empty() ? nullptr : &m_frames.Decode(j.number, j.frame);
        const SeenAnswer* answer = j.answer.empty() ? nullptr : &m_answers.Decode(j.answer);
        // Made even when -q holds it back, because the JSON record carries it as its report.
        const std::string text = JourneyText(j, sent, answer);
        // With -q only the journeys that did not end shown are told.
        if (!m_o.quiet || j.outcome != JourneyOutcome::Shown) {
            BlockOutput& lines = OutputOf(m_o.json ? std::cerr : std::cout);
            lines.Block() += text;
            lines.Done();
        }
        // -q does not apply to the records: a shown journey has one too.
        if (m_o.json) PrintJson([&](JsonText& json) { JourneyJson(json, j, sent, answer, text); });
        // A journey reaches its reader within kFlushEvery of its end in the lines.
        const auto now = std::chrono::steady_clock::now();
        // A flush after each journey would cost a write apiece in a long log, so these flushes lie
        // at least 100 ms apart.
        if (now - m_flushed >= kFlushEvery) {
            FlushOutput();
            m_flushed = now;
        }
    }

    // Writes a summary per screen once the journeys are done. Text and JSON are built side by side
    // in out and o, so a new item has to be added to both. glyphs is null when no pictures are
    // asked for.
    void Summaries(const std::vector<ScreenSummary>& screens, ledsim::GlyphSource* glyphs) {
        // The summaries go through the streams directly; what the blocks still hold must be out
        // before them.
        FlushOutput();
        for (const ScreenSummary& s : screens) {
            // A screen no document told of (its lines all outside the window) has nothing to sum up.
            if (s.documents == 0) continue;
            std::ostringstream out;
            Json::Value o(Json::objectValue);
            o["record"] = "screen";
            o["screen"] = OrNull(s.screen);
            o["documents"] = static_cast<Json::UInt64>(s.documents);
            out << ScreenName(s.screen) << ": " << s.documents << Plural(s.documents, " document", " documents");
            for (const Told& t : kCounted) {
                const size_t n = s.Count(t.outcome);
                o[t.key] = static_cast<Json::UInt64>(n);
                // shown, refused and failed always; the others when there are some.
                if (n > 0 || t.outcome == JourneyOutcome::Shown || t.outcome == JourneyOutcome::Refused ||
                    t.outcome == JourneyOutcome::Failed) {
                    out << ", " << n << " " << OutcomeName(t.outcome);
                }
            }
            Json::Value answers(Json::objectValue);
            answers["wellFormed"] = static_cast<Json::UInt64>(s.wellFormedAnswers);
            answers["malformed"] = static_cast<Json::UInt64>(s.malformedAnswers);
            o["answers"] = answers;
            o["devices"] = static_cast<Json::UInt64>(s.devices);
            o["sharedAddress"] = s.sharedAddress;
            out << "\n  answers: " << s.wellFormedAnswers << " well-formed, " << s.malformedAnswers << " malformed";
            if (s.sharedAddress) {
                out << "\n  more than one device at this address: the lines do not tell them apart, the journeys "
                       "taken from its queue say so";
            }
            if (!s.lastAnswer.empty()) {
                const screen::AnswerInfo a = screen::DecodeAnswer(s.lastAnswer.data(), s.lastAnswer.size());
                out << "\n  last answer " << s.lastAnswerAt << ": "
                    << HexBytes(s.lastAnswer.data(), s.lastAnswer.size());
                if (!a.ok) out << " (malformed: " << a.error << ")";
                Json::Value la = AnswerJson(a, s.lastAnswer.data());
                la["time"] = s.lastAnswerAt;
                o["lastAnswer"] = la;
            } else {
                out << "\n  no answer in the lines";
                o["lastAnswer"] = Json::Value();
            }
            // Set to null first, so both keys are present when nothing was shown or no picture is
            // written.
            o["lastShown"] = Json::Value();
            o["picture"] = Json::Value();
            if (s.lastShown) {
                const LastShown& last = *s.lastShown;
                const SentFrame& sent = m_frames.Decode(last.number, last.frame);
                out << "\n  last shown " << last.at << ", document " << last.number << ":\n"
                    << Indented(sent.Summary(last.number), "    ");
                Json::Value ls(Json::objectValue);
                ls["time"] = last.at;
                ls["document"] = static_cast<Json::UInt64>(last.number);
                ls["frame"] = FrameJson(sent.decoded, nullptr);
                ls["report"] = sent.Summary(last.number);
                o["lastShown"] = ls;
                if (glyphs != nullptr && sent.decoded.ok && !s.screen.empty()) {
                    bool byAddress = true;
                    const std::string path = Picture(s.screen, last, sent.decoded, *glyphs, byAddress);
                    if (!path.empty()) {
                        out << "\n  picture: " << P(path);
                        if (!byAddress) out << " (the address is no plain address or host name: named by its hash)";
                        o["picture"] = path;
                    }
                }
            }
            ReportLines(m_o) << SafeLines(out.str()) << "\n" << std::flush;
            if (m_o.json) PrintJson(o);
            // Without this the record would wait in its block while the next screen's lines went
            // out ahead of it.
            FlushOutput();
        }
    }

    // Told when screens past the bound were passed over.
    void Passed(const PastBound& p) {
        if (p.lines == 0) return;
        // Documents passed over cannot be told as shown and count as not having arrived; lines
        // without a document leave the status as it is.
        if (p.documents > 0) m_status = MoreSerious(m_status, kExitUnreachable);
        std::ostringstream out;
        out << "past " << kScreensKept << " screens: " << p.lines << Plural(p.lines, " line", " lines")
            << " of further screens passed over, " << p.documents << Plural(p.documents, " document", " documents")
            << " not followed (the first screen: " << ScreenName(p.first)
            << "); --screen ADDR follows the screens asked for\n";
        m_lines << out.str() << std::flush;
        if (m_o.json) {
            Json::Value o(Json::objectValue);
            o["record"] = "bound";
            o["screensKept"] = static_cast<Json::UInt64>(kScreensKept);
            o["lines"] = static_cast<Json::UInt64>(p.lines);
            o["documents"] = static_cast<Json::UInt64>(p.documents);
            o["first"] = p.first;
            PrintJson(o);
            FlushOutput();
        }
    }

    int Status() const { return m_status; }
    // Brings in file errors from RunLog. MoreSerious weighs them against the journeys' outcomes,
    // so neither simply overwrites the other.
    void Add(int status) { m_status = MoreSerious(m_status, status); }

private:
    std::string Picture(const std::string& screen, const LastShown& last, const screen::DecodeResult& d,
                        ledsim::GlyphSource& glyphs, bool& byAddress) {
        ledsim::ScreenSize size;
        size.width = last.width;
        size.height = last.height;
        // The size noted with the frame counts when both sides are positive. Otherwise null is
        // passed and ChooseScreen decides from the frame alone: 128 by 0 is the same as no size.
        const bool sized = size.width > 0 && size.height > 0;
        const ledsim::ScreenChoice choice = ledsim::ChooseScreen(d.frame, sized ? &size : nullptr);
        const std::string path = m_o.png + "/" + PictureName(screen, byAddress);
        std::string error;
        if (choice.size.width < 1 || choice.size.height < 1) {
            error = "the screen has no size";
        } else {
            const ledsim::ScreenPicture picture = ledsim::RenderScreen(d.frame, choice.size, glyphs);
            if (ledsim::WritePng(path, ledsim::DrawBoard(picture.grid), error)) return path;
        }
        FlushOutput();
        std::cout << std::flush;
        std::cerr << "ledctl: picture of " << P(screen) << " not written: " << P(error) << std::endl;
        // One picture that fails does not stop the summaries; the exit status keeps the failure.
        m_status = MoreSerious(m_status, kExitFile);
        return std::string();
    }

    static constexpr std::chrono::milliseconds kFlushEvery{100};
    const CtlOptions& m_o;
    std::ostream& m_lines;
    SentFrames m_frames;
    SeenAnswers m_answers;
    int m_status = kExitOk;
    std::chrono::steady_clock::time_point m_flushed = std::chrono::steady_clock::now();
};

// A time in any form the window takes.
std::string LogTimeRefusal(std::string& v) {
    std::string normal;
    if (!ReadLogTime(v, normal)) return "expected YYYY-MM-DD[ HH:MM[:SS[.FFFFFF]]], got " + v;
    return std::string();
}

std::string RefuseWindow(const CtlOptions& o) {
    std::string since, until;
    // With a bound that cannot be read there is nothing to compare; LogTimeRefusal deals with a
    // bad form.
    if (!ReadLogTime(o.since, since) || !ReadLogTime(o.until, until)) return std::string();
    // Compared as times, not as text, since the two may be given in different forms. Equal bounds
    // are refused as well.
    if (LogTimeMicros(since) < LogTimeMicros(until)) return std::string();
    return "--since " + o.since + " is not before --until " + o.until;
}

// The window's bound in the log's form (a blank between the date and the time).
std::string Normal(const std::string& time) {
    std::string normal;
    return ReadLogTime(time, normal) ? normal : std::string();
}

// Reads the files one after the other into one ScreenJourneys, which hands finished journeys to
// the LogReport, then writes the summaries. The plugin is not used. A file that fails is told and
// noted in the status, and the run goes on with the next.
int RunLog(host::PluginLibrary& /*plugin*/, const CtlOptions& o) {
    std::string error;
    std::unique_ptr<ledsim::FontGlyphs> glyphs;
    if (!o.png.empty()) {
        // The fonts are opened before a line is read, so a missing font ends the command without a
        // half-told log.
        glyphs = ledsim::FontGlyphs::Open(ledsim::FindInstalledFonts(), error);
        if (!glyphs) {
            std::cerr << "ledctl: " << error << "\n";
            return kExitFont;
        }
    }
    LogReport report(o, o.json ? std::cerr : std::cout);
    JourneyOptions jo;
    jo.since = Normal(o.since);
    jo.until = Normal(o.until);
    jo.screens.insert(o.screens.begin(), o.screens.end());
    // Document texts are needed for the screen size of a picture alone, so without --png they are
    // not kept.
    jo.keepDocuments = !o.png.empty();
    jo.documentSize = [](const std::string& text, int& width, int& height) {
        ledsim::ScreenSize size;
        if (!DocumentSize(text, size)) return false;
        width = size.width;
        height = size.height;
        return true;
    };
    ScreenJourneys journeys(jo, [&](const Journey& j) { report.Journey(j); });

    std::vector<std::string> files = o.operands;
    if (files.empty()) files.push_back(kStandardInput);
    for (const std::string& name : files) {
        const bool standardInput = name == kStandardInput;
        // A file ending in .gz is read uncompressed (compressed_file.h).
        InputFile file;
        std::string openError;
        const int fd = standardInput ? STDIN_FILENO : file.Open(name, openError);
        if (fd < 0) {
            FlushOutput();
            std::cout << std::flush;
            std::cerr << "ledctl: cannot read " << Printable(name) << ": " << openError << std::endl;
            report.Add(kExitFile);
            continue;
        }
#ifdef POSIX_FADV_SEQUENTIAL
        // A hint for read-ahead; 0, 0 means the whole file. Its result is ignored, since on a pipe
        // it fails without harm.
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
        // Every line is read: a line stamped out of order (a clock set back,
        // logs of several hosts one after the other) ends nothing.
        LogRecordReader reader(fd);
        // The reader is new for each file, but journeys is shared: a document received in one log
        // file can be sent in the next.
        LogRecord record;
        while (reader.Next(record)) journeys.Take(record);
        // Finish is asked when the reader met no error of its own; the first error found is the
        // one told.
        const std::string readError = reader.Error().empty() ? file.Finish() : reader.Error();
        if (!readError.empty()) {
            FlushOutput();
            std::cout << std::flush;
            std::cerr << "ledctl: cannot read " << Printable(name) << ": " << readError << std::endl;
            report.Add(kExitFile);
        }
    }
    // Called after the last file, not after each, so that a journey can run on from one file to
    // the next. The summaries are asked for afterwards.
    journeys.End();
    report.Summaries(journeys.Summaries(), glyphs.get());
    report.Passed(journeys.Passed());
    // Last write before the status is returned; a failed one then shows in the stream's state.
    FlushOutput();
    return report.Status();
}

}  // namespace

// Built at the first call and kept until the program ends. The fields go by position and must
// follow CommandSpec's order. LogTimeRefusal checks the form of either window option by itself,
// and RefuseWindow compares the two.
const CommandSpec& LogCommand() {
    static const CommandSpec command = {
        "log",
        "[--since TIME] [--until TIME] [--screen ADDR...] [--png DIR] [--json] [FILE...]",
        "tell each document's journey per screen from the plugin's\n"
        "log lines, and what each screen last showed",
        "Reads the plugin's log lines (as the logging library writes them; standard\n"
        "input without FILE, or for -) and tells, per screen and in time order, each\n"
        "document's journey as it ends: shown (a well-formed answer); refused (with\n"
        "the code and the reason the line gives); not laid out; failed at a step with\n"
        "its cause from the transport's own note (refused, timed out, reset, closed,\n"
        "no descriptor, ...) and how long after the send began; malformed answer\n"
        "(the plugin counts it done, the screen was not told); dropped (DestroyInstance,\n"
        "never sent); left queued (at DisConnect, no Connect after sent it); or\n"
        "unfinished. Then a summary per screen: the count of each outcome, the answers\n"
        "by kind, the last answer and the last frame shown.\n"
        "A send is followed on its device's flush thread; two devices on one address\n"
        "share its queue in the lines, and the journeys taken from it say so. A\n"
        "document handed over before Connect goes to the screen of the next Connect\n"
        "on its thread, or else to the first send that finds nothing queued.\n"
        "Every line is read; --since and --until choose the documents by their receipt,\n"
        "compared as times. Lines it does not know are passed over. Memory: a fixed\n"
        "cost per screen, for at most 65536 screens (the lines of further screens are\n"
        "passed over and counted, and told). What the log holds is printed escaped;\n"
        "a picture is named by its address only when that is a plain address or host\n"
        "name, else by a hash of it (screen-HHHHHHHHHHHHHHHH.png).",
        "one JSON object per journey as it ends, then one per\nscreen; the lines go to standard error",
        "Exit status: 0 every document followed was shown (or none was followed),\n"
        "4 a file cannot be read or a picture cannot be written, 5 a document refused\n"
        "or not laid out, 6 a document not shown otherwise (failed, malformed answer,\n"
        "dropped, left queued, unfinished, or passed over past the bound of screens),\n"
        "7 standard output cannot be written, 8 no font can be opened for --png; of\n"
        "several, the first in this order: 8, 4, 6, 5.",
        kOptWindow | kOptScreen | kOptPictureDir | kOptJson,
        false,
        false,
        Operands::Logs,
        false,
        RunLog,
        {{"--since", LogTimeRefusal}, {"--until", LogTimeRefusal}},
        RefuseWindow};
    return command;
}

}  // namespace ledctl
