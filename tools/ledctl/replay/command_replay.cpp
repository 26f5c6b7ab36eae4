// replay: a site fault seen again on the emulator or a stand-in. Each
// connection of a capture that carried bytes to the screens' port is opened
// again to the one target, in the order of the capture and one after
// another; the client's bytes go as they were captured, and the target's
// answer is set beside the captured one. No plugin is loaded: the bytes are
// the capture's, not the plugin's.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#include "capture_file.h"
#include "capture_replay.h"
#include "document_files.h"
#include "exit_codes.h"
#include "frame_report.h"
#include "json_line.h"
#include "printable_text.h"
#include "replay_command.h"
#include "Tarvel/FrameLimits.h"
#include "report_lines.h"

namespace ledctl {
namespace {

const char* Plural(size_t n, const char* one, const char* many) { return n == 1 ? one : many; }

std::string Seconds(double s) {
    char text[32];
    snprintf(text, sizeof text, "%.3f s", s);
    return text;
}

enum class Verdict { Same, Different, NotReached };

struct Counts {
    size_t same = 0, different = 0, notReached = 0, cut = 0;
};

Json::Value HexOrNull(const std::vector<uint8_t>& bytes) {
    return bytes.empty() ? Json::Value() : Json::Value(HexBytes(bytes.data(), bytes.size()));
}

// "answer as captured: ...", "answer differs: captured ..., now ...", "no answer captured, none now".
std::string Comparison(const std::vector<uint8_t>& captured, const std::vector<uint8_t>& now) {
    if (captured == now) {
        return captured.empty() ? "no answer captured, none now"
                                : "answer as captured: " + HexBytes(now.data(), now.size());
    }
    const std::string was =
        captured.empty() ? "none captured" : "captured " + HexBytes(captured.data(), captured.size());
    const std::string is = now.empty() ? "none now" : "now " + HexBytes(now.data(), now.size());
    return "answer differs: " + was + ", " + is;
}

class Replayer {
public:
    // With -q only the connections whose answer is not as captured are told.
    explicit Replayer(const CtlOptions& o) : m_o(o), m_lines(ReportLines(o)) {}

    int Run(const std::string& name, const Capture& capture) {
        size_t carried = 0;
        for (const CapturedConnection& c : capture.connections) carried += c.toScreen.bytes.empty() ? 0 : 1;
        const size_t all = capture.connections.size();
        if (carried == 0) {
            std::cout << std::flush;
            std::cerr << "ledctl: " << Printable(name) << ": nothing to replay: no connection to port "
                      << FrameLimits::kScreenPort << " in the capture carried bytes to the screen" << std::endl;
            return kExitFile;
        }
        m_lines << Printable(name) << ": capture, " << all << Plural(all, " connection", " connections") << " to port "
                << FrameLimits::kScreenPort;
        if (carried < all) m_lines << ", " << all - carried << " of them without bytes to the screen, left out";
        m_lines << "; replayed to " << Target() << "\n" << std::flush;
        int status = kExitOk;
        for (size_t i = 0; i < all; ++i) {
            if (!capture.connections[i].toScreen.bytes.empty()) {
                status = MoreSerious(status, Connection(name, i + 1, capture.connections[i]));
            }
        }
        m_lines << "replayed " << carried << Plural(carried, " connection", " connections") << " to " << Target()
                << ": " << m_counts.same << " answered as captured, " << m_counts.different << " differently, "
                << m_counts.notReached << " not reached";
        if (m_counts.cut > 0) {
            m_lines << "; " << m_counts.cut << Plural(m_counts.cut, " pause", " pauses") << " cut to "
                    << PluginWaits().pauseCapMs / 1000 << " s";
        }
        m_lines << "\n" << std::flush;
        return status;
    }

private:
    std::string Target() const { return m_o.targets.front() + ":" + std::to_string(m_o.port); }

    int Connection(const std::string& name, size_t number, const CapturedConnection& c) {
        const ReplayWaits waits = PluginWaits();
        const size_t answerBytes =
            std::max(c.fromScreen.bytes.size(), static_cast<size_t>(FrameLimits::kScreenReplyLen));
        const ReplayOutcome r =
            ReplayConnection(c.toScreen, answerBytes, m_o.targets.front(), static_cast<uint16_t>(m_o.port), waits);
        const size_t segments = SegmentsOf(c.toScreen).size();
        const bool whole = r.connected && r.failure.empty();
        const Verdict verdict = !whole                           ? Verdict::NotReached
                                : c.fromScreen.bytes == r.answer ? Verdict::Same
                                                                 : Verdict::Different;

        std::ostringstream line;
        line << "connection " << number << " (" << c.client << ":" << c.clientPort << " to " << c.screen << ":"
             << c.screenPort << ", opened " << CaptureTimeText(c.opened) << "): ";
        if (!r.connected) {
            line << "not reached: " << r.failure << "; "
                 << (c.fromScreen.bytes.empty()
                         ? std::string("no answer captured")
                         : "answer captured: " + HexBytes(c.fromScreen.bytes.data(), c.fromScreen.bytes.size()));
        } else {
            if (!whole) line << "not all sent: ";
            line << r.bytesSent << " of " << c.toScreen.bytes.size()
                 << Plural(c.toScreen.bytes.size(), " byte", " bytes") << " sent in " << r.segmentsSent << " of "
                 << segments << Plural(segments, " segment", " segments");
            if (!whole) line << " (" << r.failure << ")";
            for (const CutPause& p : r.cut) {
                line << ", a pause of " << Seconds(static_cast<double>(p.captured) / 1e6) << " before segment "
                     << p.beforeSegment + 1 << " cut to " << p.waitedMs / 1000 << " s";
            }
            line << "; " << Comparison(c.fromScreen.bytes, r.answer);
        }
        if (c.toScreen.gap) line << "; the capture lacks bytes to the screen after those sent";
        if (c.fromScreen.gap) line << "; the capture lacks bytes from the screen after those shown";
        LinesFor(m_o, verdict != Verdict::Same) << line.str() << "\n" << std::flush;

        m_counts.cut += r.cut.size();
        switch (verdict) {
            case Verdict::Same:
                ++m_counts.same;
                break;
            case Verdict::Different:
                ++m_counts.different;
                break;
            case Verdict::NotReached:
                ++m_counts.notReached;
                break;
        }
        if (m_o.json) std::cout << JsonLine(Object(name, number, c, r, segments, verdict, line.str())) << std::endl;
        return verdict == Verdict::Same ? kExitOk : verdict == Verdict::Different ? kExitRefused : kExitUnreachable;
    }

    Json::Value Object(const std::string& name, size_t number, const CapturedConnection& c, const ReplayOutcome& r,
                       size_t segments, Verdict verdict, const std::string& report) const {
        Json::Value o(Json::objectValue);
        o["capture"] = name;
        Json::Value conn(Json::objectValue);
        conn["number"] = static_cast<Json::UInt64>(number);
        conn["client"] = c.client + ":" + std::to_string(c.clientPort);
        conn["screen"] = c.screen + ":" + std::to_string(c.screenPort);
        conn["opened"] = CaptureTimeText(c.opened);
        o["connection"] = conn;
        o["target"] = Target();
        o["connected"] = r.connected;
        o["error"] = r.failure.empty() ? Json::Value() : Json::Value(r.failure);
        o["bytes"] = static_cast<Json::UInt64>(c.toScreen.bytes.size());
        o["bytesSent"] = static_cast<Json::UInt64>(r.bytesSent);
        o["segments"] = static_cast<Json::UInt64>(segments);
        o["segmentsSent"] = static_cast<Json::UInt64>(r.segmentsSent);
        Json::Value cut(Json::arrayValue);
        for (const CutPause& p : r.cut) {
            Json::Value pause(Json::objectValue);
            pause["beforeSegment"] = static_cast<Json::UInt64>(p.beforeSegment + 1);
            pause["captured"] = static_cast<double>(p.captured) / 1e6;
            pause["waited"] = p.waitedMs / 1000.0;
            cut.append(pause);
        }
        o["pausesCut"] = cut;
        o["capturedAnswer"] = HexOrNull(c.fromScreen.bytes);
        o["answer"] = r.connected ? HexOrNull(r.answer) : Json::Value();
        o["verdict"] = verdict == Verdict::Same ? "same" : verdict == Verdict::Different ? "different" : "not reached";
        o["report"] = report;
        return o;
    }

    const CtlOptions& m_o;
    std::ostream& m_lines;
    Counts m_counts;
};

int RunReplay(host::PluginLibrary& /*plugin*/, const CtlOptions& o) {
    const std::string& name = o.operands.front();
    const bool standardInput = name == kStandardInput;
    FILE* file = standardInput ? stdin : fopen(name.c_str(), "rb");
    if (file == nullptr) {
        std::cerr << "ledctl: cannot read " << Printable(name) << ": " << strerror(errno) << std::endl;
        return kExitFile;
    }
    Capture capture;
    std::string error;
    if (!ReadCapture(file, FrameLimits::kScreenPort, capture, error)) {  // the file is closed
        std::cerr << "ledctl: " << Printable(name) << " is no capture libpcap reads: " << Printable(error) << std::endl;
        return kExitFile;
    }
    Replayer replayer(o);
    return replayer.Run(name, capture);
}

}  // namespace

const CommandSpec& ReplayCommand() {
    static const CommandSpec command = {
        "replay",
        "CAPTURE --target ADDR [--port N] [--json]",
        "send a capture's connections to a screen again and\n"
        "compare its answers with the captured ones",
        "Sends the connections of CAPTURE (pcap or pcapng, or - for standard input)\n"
        "again to the screen at ADDR, to see a fault of a site on the emulator. Each\n"
        "TCP connection to port 10000 that carried bytes to the screen is opened again\n"
        "to ADDR, port N (10000 unless --port gives another), in the order of the\n"
        "capture, one after another. The client's bytes go in the segments they were\n"
        "captured in, with the captured pauses between them; a pause longer than 2 s\n"
        "is cut to 2 s, and said. The plugin's waits hold: 2 s for the connection, 2 s\n"
        "for each segment to be taken, 2 s for the whole answer. Each answer is\n"
        "compared with the captured one, byte for byte. No plugin is loaded.",
        "one JSON object per connection on standard output; the\nlines go to standard error",
        "Exit status: 0 every answer as captured, 2 bad arguments, 4 the capture cannot\n"
        "be read or no connection in it carried bytes to the screen, 5 an answer\n"
        "differs from the captured one, 6 the target was not reached or did not take\n"
        "every byte, 7 standard output cannot be written; of several, the first in\n"
        "this order: 7, 4, 6, 5.",
        kOptTarget | kOptPort | kOptJson,
        true,
        false,
        Operands::Capture,
        false,
        RunReplay};
    return command;
}

}  // namespace ledctl
