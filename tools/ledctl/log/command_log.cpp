// log: the plugin's log lines read back, as an integrator reads a host's
// log on site: per screen, each document's journey as it ends, then a
// summary per screen and, with --png, what each screen last showed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>

#include "board_image.h"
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

namespace ledctl {
namespace {

const char* Plural(size_t n, const char* one, const char* many) { return n == 1 ? one : many; }

std::string ScreenName(const std::string& addr) { return addr.empty() ? "(no screen named)" : addr; }

// What the parser's code, as the log writes it ("0x04335385"), means.
std::string CodeMeaning(const std::string& code) {
    if (code.size() != 10 || code.compare(0, 2, "0x") != 0) return std::string();
    char* end = nullptr;
    const unsigned long value = strtoul(code.c_str() + 2, &end, 16);
    if (end != code.c_str() + code.size()) return std::string();
    const char* meaning = DocumentCode::MeaningOf(static_cast<int32_t>(value));
    return meaning == nullptr ? std::string() : meaning;
}

// What the failed step means for the screen.
std::string StepMeaning(const std::string& step) {
    if (step == "Connect")
        return "the screen did not take the connection (wrong address, screen off, no route, port closed)";
    if (step == "SendData") return "the connection was made but the frame could not be sent";
    if (step == "RecvData") {
        return "the screen took the frame but did not answer " + std::to_string(FrameLimits::kScreenReplyLen) +
               " bytes within " + std::to_string(FrameLimits::kAnswerWaitMs / 1000) + " s";
    }
    if (step == "layout") return "a line does not fit the screen's layout rules: nothing was sent";
    if (step == "memory") return "the host ran out of memory: the document was dropped";
    return std::string();
}

std::string LinesText(const Journey& j) {
    std::string s;
    for (const std::string& line : j.lines) s += " " + ledsim::Quoted(ledsim::Gb2312ToUtf8(line));
    if (j.lineCount > j.lines.size()) s += " ...";
    return s;
}

// The frame a journey sent, decoded, and the emulator's summary of it (no picture drawn).
struct SentFrame {
    screen::DecodeResult decoded;
    std::string summary;
};

SentFrame DecodeSent(const Journey& j) {
    SentFrame f;
    f.decoded = screen::DecodeFrame(j.frame);
    const ledsim::ScreenChoice choice =
        f.decoded.ok ? ledsim::ChooseScreen(f.decoded.frame, nullptr) : ledsim::ScreenChoice();
    f.summary = ledsim::SummariseFrame(j.number, f.decoded, j.frame.size(), choice, nullptr);
    return f;
}

std::string Indented(const std::string& text, const std::string& by) {
    std::string out = by;
    for (char c : text) {
        out += c;
        if (c == '\n') out += by;
    }
    return out;
}

std::string Headline(const Journey& j) {
    std::string s = ScreenName(j.screen) + " document " + std::to_string(j.number) + ": " + OutcomeName(j.outcome);
    switch (j.outcome) {
        case JourneyOutcome::Refused:
            if (!j.refusalCode.empty()) s += ", code " + j.refusalCode;
            if (!j.why.empty()) s += ": " + j.why.front();
            break;
        case JourneyOutcome::NotLaidOut:
        case JourneyOutcome::Failed:
            s += " at " + j.failedStep;
            if (!j.failureLine.empty() && j.failedStep != "layout") s += ": " + j.failureLine;
            if (j.failedStep == "layout" && !j.why.empty()) s += ": " + j.why.front();
            break;
        case JourneyOutcome::Unfinished:
            if (!j.stage.empty()) s += " (" + j.stage + ")";
            break;
        default:
            break;
    }
    return s;
}

std::string JourneyText(const Journey& j, const SentFrame* sent) {
    std::ostringstream out;
    out << Headline(j) << "\n";
    if (j.received) {
        out << "  " << j.receivedAt << " received on thread " << j.hostThread << ", " << j.documentBytes
            << Plural(j.documentBytes, " byte", " bytes");
        if (j.lineCount > 0) out << ", " << j.lineCount << Plural(j.lineCount, " line:", " lines:") << LinesText(j);
        out << "\n";
    } else if (!j.sentAt.empty()) {
        out << "  (received before the lines read)\n";
    }
    if (j.outcome == JourneyOutcome::Refused) {
        out << "  " << j.finishedAt << " refused";
        if (!j.refusalCode.empty()) {
            out << ", code " << j.refusalCode;
            const std::string meaning = CodeMeaning(j.refusalCode);
            if (!meaning.empty()) out << " (" << meaning << ")";
        }
        out << "\n";
        for (const std::string& why : j.why) out << "    " << why << "\n";
        if (j.why.empty()) out << "    the lines give no reason; ledctl check on the document tells where\n";
    }
    if (!j.queuedAt.empty() && j.outcome != JourneyOutcome::Refused) {
        out << "  " << j.queuedAt << " queued, " << j.waiting << " waiting\n";
    }
    if (!j.sentAt.empty()) {
        out << "  " << j.sentAt << " sent on thread " << j.flushThread << ": " << j.generation << ", " << j.sentLines
            << Plural(static_cast<size_t>(j.sentLines), " line", " lines") << "\n";
        if (sent != nullptr) out << Indented(sent->summary, "    ") << "\n";
    }
    for (const std::string& note : j.notes) out << "    " << note << "\n";
    if (!j.answer.empty() && j.outcome == JourneyOutcome::Shown) {
        const screen::AnswerInfo a = screen::DecodeAnswer(j.answer.data(), j.answer.size());
        out << "  " << j.answeredAt << " " << AnswerLine(a, j.answer.data()) << "\n";
    }
    switch (j.outcome) {
        case JourneyOutcome::Shown:
            out << "  " << j.finishedAt << " shown\n";
            break;
        case JourneyOutcome::NotLaidOut:
        case JourneyOutcome::Failed: {
            out << "  " << j.finishedAt << " failed at " << j.failedStep;
            const std::string meaning = StepMeaning(j.failedStep);
            if (!meaning.empty()) out << ": " << meaning;
            out << "\n";
            for (const std::string& why : j.why) out << "    " << why << "\n";
            break;
        }
        default:
            break;
    }
    return out.str();
}

Json::Value TextList(const std::vector<std::string>& list, bool gb2312) {
    Json::Value a(Json::arrayValue);
    for (const std::string& s : list) a.append(gb2312 ? ledsim::Gb2312ToUtf8(s) : s);
    return a;
}

Json::Value OrNull(const std::string& s) { return s.empty() ? Json::Value() : Json::Value(s); }

Json::Value JourneyJson(const Journey& j, const SentFrame* sent) {
    Json::Value o(Json::objectValue);
    o["record"] = "journey";
    o["screen"] = OrNull(j.screen);
    o["document"] = static_cast<Json::UInt64>(j.number);
    o["outcome"] = OutcomeName(j.outcome);
    o["stage"] = OrNull(j.stage);
    if (j.received) {
        Json::Value r(Json::objectValue);
        r["time"] = j.receivedAt;
        r["thread"] = static_cast<Json::Int64>(j.hostThread);
        r["bytes"] = static_cast<Json::UInt64>(j.documentBytes);
        r["lineCount"] = static_cast<Json::UInt64>(j.lineCount);
        r["lines"] = TextList(j.lines, true);
        o["received"] = r;
    } else {
        o["received"] = Json::Value();
    }
    if (j.outcome == JourneyOutcome::Refused) {
        Json::Value r(Json::objectValue);
        r["time"] = j.finishedAt;
        r["code"] = OrNull(j.refusalCode);
        r["meaning"] = OrNull(CodeMeaning(j.refusalCode));
        r["why"] = TextList(j.why, false);
        o["refusal"] = r;
    } else {
        o["refusal"] = Json::Value();
    }
    if (!j.queuedAt.empty() && j.outcome != JourneyOutcome::Refused) {
        Json::Value q(Json::objectValue);
        q["time"] = j.queuedAt;
        q["waiting"] = static_cast<Json::Int64>(j.waiting);
        o["queued"] = q;
    } else {
        o["queued"] = Json::Value();
    }
    if (!j.sentAt.empty()) {
        Json::Value s(Json::objectValue);
        s["time"] = j.sentAt;
        s["thread"] = static_cast<Json::Int64>(j.flushThread);
        s["generation"] = j.generation;
        s["lines"] = static_cast<Json::Int64>(j.sentLines);
        s["frame"] = sent != nullptr ? FrameJson(sent->decoded, nullptr) : Json::Value();
        s["report"] = sent != nullptr ? Json::Value(sent->summary) : Json::Value();
        s["hex"] = j.frame.empty() ? Json::Value() : Json::Value(HexBytes(j.frame.data(), j.frame.size()));
        o["sent"] = s;
    } else {
        o["sent"] = Json::Value();
    }
    if (!j.answer.empty() && j.outcome == JourneyOutcome::Shown) {
        Json::Value a = AnswerJson(screen::DecodeAnswer(j.answer.data(), j.answer.size()), j.answer.data());
        a["time"] = j.answeredAt;
        o["answer"] = a;
    } else {
        o["answer"] = Json::Value();
    }
    if (j.outcome == JourneyOutcome::Failed || j.outcome == JourneyOutcome::NotLaidOut) {
        Json::Value f(Json::objectValue);
        f["time"] = j.finishedAt;
        f["step"] = j.failedStep;
        f["meaning"] = OrNull(StepMeaning(j.failedStep));
        f["line"] = OrNull(j.failureLine);
        f["notes"] = TextList(j.notes, false);
        f["why"] = TextList(j.why, false);
        o["failure"] = f;
    } else {
        o["failure"] = Json::Value();
    }
    o["finished"] = OrNull(j.finishedAt);
    o["report"] = JourneyText(j, sent);
    return o;
}

// The screen size a V5 frame is drawn on: its document's width and height.
bool DocumentSize(const std::string& text, ledsim::ScreenSize& size) {
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject()) return false;
    const Json::Value& p = root["params"];
    if (!p.isObject() || !p["width"].isInt() || !p["height"].isInt()) return false;
    size.width = p["width"].asInt();
    size.height = p["height"].asInt();
    return size.width > 0 && size.height > 0;
}

class LogReport {
public:
    LogReport(const CtlOptions& o, std::ostream& lines) : m_o(o), m_lines(lines) {}

    void Journey(const ledctl::Journey& j) {
        if (j.outcome == JourneyOutcome::Refused || j.outcome == JourneyOutcome::NotLaidOut) {
            m_status = MoreSerious(m_status, kExitRefused);
        } else if (j.outcome == JourneyOutcome::Failed) {
            m_status = MoreSerious(m_status, kExitUnreachable);
        }
        std::unique_ptr<SentFrame> sent;
        if (!j.frame.empty()) sent.reset(new SentFrame(DecodeSent(j)));
        m_lines << JourneyText(j, sent.get()) << std::flush;
        if (m_o.json) std::cout << JsonLine(JourneyJson(j, sent.get())) << std::endl;
    }

    void Summaries(const std::vector<ScreenSummary>& screens, ledsim::GlyphSource* glyphs) {
        for (const ScreenSummary& s : screens) {
            std::ostringstream out;
            out << ScreenName(s.screen) << ": " << s.documents << Plural(s.documents, " document", " documents") << ", "
                << s.shown << " shown, " << s.refused << " refused, " << s.failed << " failed";
            if (s.unfinished > 0) out << ", " << s.unfinished << " unfinished";
            Json::Value o(Json::objectValue);
            o["record"] = "screen";
            o["screen"] = OrNull(s.screen);
            o["documents"] = static_cast<Json::UInt64>(s.documents);
            o["shown"] = static_cast<Json::UInt64>(s.shown);
            o["refused"] = static_cast<Json::UInt64>(s.refused);
            o["failed"] = static_cast<Json::UInt64>(s.failed);
            o["unfinished"] = static_cast<Json::UInt64>(s.unfinished);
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
            o["lastShown"] = Json::Value();
            o["picture"] = Json::Value();
            if (s.lastShown) {
                const ledctl::Journey& j = *s.lastShown;
                const SentFrame sent = DecodeSent(j);
                out << "\n  last shown " << j.finishedAt << ", document " << j.number << ":\n"
                    << Indented(sent.summary, "    ");
                Json::Value ls(Json::objectValue);
                ls["time"] = j.finishedAt;
                ls["document"] = static_cast<Json::UInt64>(j.number);
                ls["frame"] = FrameJson(sent.decoded, nullptr);
                ls["report"] = sent.summary;
                o["lastShown"] = ls;
                if (glyphs != nullptr && sent.decoded.ok) {
                    const std::string path = Picture(j, sent.decoded, *glyphs);
                    if (!path.empty()) {
                        out << "\n  picture: " << Printable(path);
                        o["picture"] = path;
                    }
                }
            }
            m_lines << out.str() << "\n" << std::flush;
            if (m_o.json) std::cout << JsonLine(o) << std::endl;
        }
    }

    int Status() const { return m_status; }
    void Add(int status) { m_status = MoreSerious(m_status, status); }

private:
    std::string Picture(const ledctl::Journey& j, const screen::DecodeResult& d, ledsim::GlyphSource& glyphs) {
        ledsim::ScreenSize size;
        const bool sized = DocumentSize(j.document, size);
        const ledsim::ScreenChoice choice = ledsim::ChooseScreen(d.frame, sized ? &size : nullptr);
        const std::string path = m_o.png + "/" + j.screen + ".png";
        std::string error;
        if (choice.size.width < 1 || choice.size.height < 1) {
            error = "the screen has no size";
        } else {
            const ledsim::ScreenPicture picture = ledsim::RenderScreen(d.frame, choice.size, glyphs);
            if (ledsim::WritePng(path, ledsim::DrawBoard(picture.grid), error)) return path;
        }
        std::cout << std::flush;
        std::cerr << "ledctl: picture of " << j.screen << " not written: " << Printable(error) << std::endl;
        m_status = MoreSerious(m_status, kExitFile);
        return std::string();
    }

    const CtlOptions& m_o;
    std::ostream& m_lines;
    int m_status = kExitOk;
};

// A time as the log writes it, or its start; kept in the log's own form.
std::string LogTimeRefusal(std::string& v) {
    std::string normal;
    if (!ReadLogTime(v, normal)) return "expected YYYY-MM-DD[ HH:MM[:SS[.FFFFFF]]], got " + v;
    v = normal;
    return std::string();
}

std::string RefuseWindow(const CtlOptions& o) {
    if (o.since.empty() || o.until.empty() || o.since < o.until) return std::string();
    return "--since " + o.since + " is not before --until " + o.until;
}

int RunLog(host::PluginLibrary& /*plugin*/, const CtlOptions& o) {
    std::string error;
    std::unique_ptr<ledsim::FontGlyphs> glyphs;
    if (!o.png.empty()) {
        glyphs = ledsim::FontGlyphs::Open(ledsim::FindInstalledFonts(), error);
        if (!glyphs) {
            std::cerr << "ledctl: " << error << "\n";
            return kExitFont;
        }
    }
    LogReport report(o, o.json ? std::cerr : std::cout);
    JourneyOptions jo;
    jo.since = o.since;
    jo.until = o.until;
    jo.screens.insert(o.screens.begin(), o.screens.end());
    jo.keepDocuments = !o.png.empty();
    ScreenJourneys journeys(jo, [&](const Journey& j) { report.Journey(j); });

    std::vector<std::string> files = o.operands;
    if (files.empty()) files.push_back(kStandardInput);
    for (const std::string& name : files) {
        const bool standardInput = name == kStandardInput;
        const int fd = standardInput ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            std::cout << std::flush;
            std::cerr << "ledctl: cannot read " << Printable(name) << ": " << strerror(errno) << std::endl;
            report.Add(kExitFile);
            continue;
        }
#ifdef POSIX_FADV_SEQUENTIAL
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
        LogRecordReader reader(fd);
        LogRecord record;
        bool more = true;
        while (more && reader.Next(record)) more = journeys.Take(record);
        if (!reader.Error().empty()) {
            std::cout << std::flush;
            std::cerr << "ledctl: cannot read " << Printable(name) << ": " << reader.Error() << std::endl;
            report.Add(kExitFile);
        }
        if (!standardInput) close(fd);
        if (!more) break;
    }
    journeys.End();
    report.Summaries(journeys.Summaries(), glyphs.get());
    return report.Status();
}

}  // namespace

const CommandSpec& LogCommand() {
    static const CommandSpec command = {
        "log",
        "[--since TIME] [--until TIME] [--screen ADDR...] [--png DIR] [--json] [FILE...]",
        "tell each document's journey per screen from the plugin's\n"
        "log lines, and what each screen last showed",
        "Reads the plugin's log lines (as the logging library writes them; standard\n"
        "input without FILE, or for -) and tells, per screen and in time order, each\n"
        "document's journey: received, refused (with the code and the reason the line\n"
        "gives), queued, sent (the frame decoded from its dump), answered, shown or\n"
        "failed (with the step that failed), each as it ends; then a summary per screen\n"
        "(documents, shown, refused, failed, the last answer, the last frame shown).\n"
        "Lines it does not know are passed over. A document handed over before Connect\n"
        "names no screen: it goes to the screen of the next Connect on its thread.\n"
        "The log is read once, in bounded memory, whatever its size.",
        "one JSON object per journey as it ends, then one per\nscreen; the lines go to standard error",
        "Exit status: 0 every document followed was shown (or none was followed),\n"
        "4 a file cannot be read or a picture cannot be written, 5 a document refused\n"
        "or not laid out, 6 a document did not reach its screen or got no answer,\n"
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
