// decode: the frames of a file told as the emulator tells the frames it
// receives, with no screen and no plugin: raw bytes, hexadecimal text (as
// the plugin's log dumps frames), or a capture of the screens' port, whose
// connections are put together from their TCP segments, each frame with its
// connection and time, and the screen's answers.
#include <iostream>
#include <memory>
#include <sstream>

#include "capture_file.h"
#include "decode_command.h"
#include "decode_input.h"
#include "exit_codes.h"
#include "font_glyphs.h"
#include "frame_explanation.h"
#include "frame_report.h"
#include "frame_stream.h"
#include "json_line.h"
#include "printable_text.h"
#include "sim_options.h"
#include "report_lines.h"

namespace ledctl {
namespace {

// "55aa0000...": the bytes in pairs of lower-case digits.
std::string HexOf(const uint8_t* data, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    // Two digits go out for each byte, so the string reaches its full length without growing on
    // the way.
    s.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        // The high four bits come first: 0xA5 gives "a", then "5".
        s += kDigits[data[i] >> 4];
        s += kDigits[data[i] & 0x0F];
    }
    return s;
}

// Zero takes the plural, as in "0 connections"; just 1 takes the singular.
const char* Plural(size_t n, const char* one, const char* many) { return n == 1 ? one : many; }

// The connection a frame came on, for a capture.
struct ConnectionContext {
    // Counted from 1 within a capture; it stays 0 when there is no connection.
    size_t number = 0;
    // Borrowed, not owned: the connection must stay in place while its frames are told. Null means
    // the bytes came from a plain file, and the methods below test it to leave out addresses and
    // answers.
    const CapturedConnection* c = nullptr;
};

// Tells the inputs one after the other, through Bytes or Capture, both of which end in Frames and
// Frame. The frame counter and the exit status carry over from input to input, so one object
// serves the whole command and Status is asked at the end. The options and the glyph source are
// held by reference and must outlive it.
class Decoder {
public:
    // Where the frames go: with -q only those that are malformed or were
    // answered so, and none of the file and connection lines.
    Decoder(const CtlOptions& o, ledsim::GlyphSource& glyphs) : m_o(o), m_glyphs(glyphs), m_context(ReportLines(o)) {
        // A size that is absent or cannot be read leaves this false, and ExplainFrame is then
        // given a null pointer instead of m_size.
        m_hasSize = !o.size.empty() && ledsim::ReadScreenSize(o.size, m_size);
    }

    // The most serious outcome of the frames, answers, captures and pictures told so far, so it is
    // final once the last input is told.
    int Status() const { return m_status; }

    void Bytes(const DecodeInput& in) {
        m_context << Printable(in.name) << ": " << (in.form == InputForm::Hex ? "hexadecimal text" : "raw bytes")
                  << ", " << in.bytes.size() << Plural(in.bytes.size(), " byte", " bytes") << "\n";
        // The null side and the empty context mark bytes without a connection: Frames then reads
        // them as transfers back to back, and the JSON has a null connection.
        Frames(in, in.bytes, nullptr, ConnectionContext());
    }

    void Capture(const DecodeInput& in) {
        const std::vector<CapturedConnection>& all = in.capture.connections;
        // Taken from the count and not from the vector's size, since the connections of a streamed
        // capture are read one by one further down.
        const size_t count = in.capture.connectionCount;
        m_context << Printable(in.name) << ": capture, " << count << Plural(count, " connection", " connections")
                  << " to port " << in.port;
        if (in.capture.otherPackets > 0) {
            m_context << "; " << in.capture.otherPackets
                      << Plural(in.capture.otherPackets, " other packet", " other packets") << " left out";
        }
        m_context << "\n";
        // Set before the first connection is told: Frames passes it on to ReadConnection, so that
        // a frame left short by the damage can be judged as one the capture lacks bytes of.
        m_damaged = in.capture.damage.found;
        if (in.capture.file) {
            // Streamed: each connection told once it is over, and forgotten.
            CaptureStream stream;
            std::string error;
            if (!in.capture.file->Stream(in.port, stream, error)) {
                // Standard output is flushed before the error is written, so that on a shared
                // terminal the message follows the lines already told.
                std::cout << std::flush;
                std::cerr << "ledctl: " << Printable(in.name) << ": " << Printable(error) << std::endl;
                m_status = MoreSerious(m_status, kExitFile);
            }
            // One object is filled again for each connection, so the pointer in the context holds
            // good just until the next call of Next. Nothing may keep it after Connection returns.
            CapturedConnection c;
            for (size_t i = 0; stream.Next(c); ++i) Connection(in, ConnectionContext{i + 1, &c});
        } else {
            for (size_t i = 0; i < all.size(); ++i) Connection(in, ConnectionContext{i + 1, &all[i]});
        }
        // The flag holds while the connections of this capture are told; the next capture sets it
        // for itself.
        m_damaged = false;
        // Told last, because the message says that the packets before the damage have been told.
        if (in.capture.damage.found) Damage(in);
    }

private:
    // Where a damaged or cut capture stopped, after the frames before it.
    void Damage(const DecodeInput& in) {
        const CaptureDamage& d = in.capture.damage;
        std::ostringstream where;
        where << "packet " << d.packet;
        // A negative offset means that the place in the file is not known: the text leaves it out
        // and the JSON gives null.
        if (d.offset >= 0) where << ", at byte " << d.offset;
        std::cout << std::flush;
        std::cerr << "ledctl: " << Printable(in.name) << ": the capture stops at " << where.str()
                  << " (damaged or cut): " << Printable(d.reason) << "; the packets before it are told" << std::endl;
        // The frames before the damage keep their own results; the capture as a whole still counts
        // as a file that could not be read to its end.
        m_status = MoreSerious(m_status, kExitFile);
        if (m_o.json) {
            // This object has a "damage" key in place of "frame", so a reader of the JSON lines
            // can tell it from a frame's object.
            Json::Value o(Json::objectValue);
            o["input"] = in.name;
            o["form"] = InputFormName(in.form);
            Json::Value damage(Json::objectValue);
            damage["packet"] = static_cast<Json::UInt64>(d.packet);
            damage["offset"] = d.offset >= 0 ? Json::Value(static_cast<Json::Int64>(d.offset)) : Json::Value();
            damage["reason"] = d.reason;
            o["damage"] = damage;
            std::cout << JsonLine(o) << std::endl;
        }
    }

    // A side's retransmissions that differ from the first copy, the one taken.
    static void Differing(const CapturedSide& side, const char* direction, std::ostream& out, Json::Value* json) {
        // With no differing segment there is neither a line nor a JSON key, so the absence of the
        // key means that none differed.
        if (side.differing == 0) return;
        out << "  " << side.differing << Plural(side.differing, " retransmitted segment", " retransmitted segments")
            << " " << direction << Plural(side.differing, " differs", " differ") << " from the first copy, from byte "
            << side.firstDiffering << " on; the first copy is taken\n";
        // Null when just the line is wanted. The direction becomes part of the key, as in
        // "differing to the screen", so both sides fit in one object.
        if (json != nullptr) {
            Json::Value d(Json::objectValue);
            d["segments"] = static_cast<Json::UInt64>(side.differing);
            d["firstByte"] = static_cast<Json::UInt64>(side.firstDiffering);
            (*json)[std::string("differing ") + direction] = d;
        }
    }

    // Why the capture lacks bytes of a side after those shown.
    static const char* LackReason(const CapturedSide& side) {
        // Empty when no packet was cut short, so callers can append the result without a test.
        return side.snapped ? " (a packet cut by the capture's snap length)" : "";
    }

    void Connection(const DecodeInput& in, const ConnectionContext& at) {
        const CapturedConnection& c = *at.c;
        std::ostringstream head;
        head << "connection " << at.number << ": " << c.client << ":" << c.clientPort << " to " << c.screen << ":"
             << c.screenPort << ", opened " << CaptureZonedTimeText(c.opened);
        // Without bytes to the screen there is no frame to hang the answers on, so they are told
        // by Unframed; otherwise Frame tells them after the last frame.
        if (c.toScreen.bytes.empty()) {
            Unframed(in, at, head.str());
            return;
        }
        m_context << head.str() << "\n";
        // Gathered first, because whether there are notes at all decides how LinesFor treats them.
        std::ostringstream notes;
        // No JSON here: the object belongs to a frame and does not exist yet, so Frame calls
        // Differing again to fill it.
        Differing(c.toScreen, "to the screen", notes, nullptr);
        Differing(c.fromScreen, "from the screen", notes, nullptr);
        LinesFor(m_o, !notes.str().empty()) << notes.str();
        Frames(in, c.toScreen.bytes, &c.toScreen, at);
    }

    // A connection that carried no frame: its answers alone.
    void Unframed(const DecodeInput& in, const ConnectionContext& at, const std::string& head) {
        std::ostringstream report;
        const int before = m_status;
        // Null, since the JSON object is built below and takes its answers straight from
        // AnswersJson.
        Answers(*at.c, report, nullptr);
        LinesFor(m_o, m_status != before) << head << ", no frame (a status probe sends none)\n" << report.str();
        if (m_o.json) {
            Json::Value o = Base(in, at);
            // An explicit null tells a connection without a frame from a frame's object, which has
            // its number here.
            o["frame"] = Json::Value();
            o["answers"] = AnswersJson(*at.c);
            std::cout << JsonLine(o) << std::endl;
        }
    }

    // The keys shared by the objects of Frame and Unframed. "connection" is present even for a
    // plain file, as null, so the shape stays the same.
    Json::Value Base(const DecodeInput& in, const ConnectionContext& at) const {
        Json::Value o(Json::objectValue);
        o["input"] = in.name;
        o["form"] = InputFormName(in.form);
        if (at.c != nullptr) {
            Json::Value c(Json::objectValue);
            c["number"] = static_cast<Json::UInt64>(at.number);
            c["client"] = at.c->client + ":" + std::to_string(at.c->clientPort);
            c["screen"] = at.c->screen + ":" + std::to_string(at.c->screenPort);
            c["opened"] = CaptureZonedTimeText(at.c->opened);
            o["connection"] = c;
        } else {
            o["connection"] = Json::Value();
        }
        return o;
    }

    Json::Value AnswersJson(const CapturedConnection& c) const {
        Json::Value list(Json::arrayValue);
        const std::vector<uint8_t>& b = c.fromScreen.bytes;
        for (size_t at = 0; at < b.size(); at += screen::kAnswerBytes) {
            // The last piece may be short: 40 bytes from the screen make pieces of 18, 18 and 4.
            // DecodeAnswer is given the true length and judges the piece by it.
            const size_t n = std::min(screen::kAnswerBytes, b.size() - at);
            Json::Value a = AnswerJson(screen::DecodeAnswer(b.data() + at, n), b.data() + at);
            // The time is that of the piece's first byte, whereas a frame is timed by its last.
            a["time"] = CaptureZonedTimeText(c.fromScreen.TimeOf(at));
            list.append(a);
        }
        return list;
    }

    // The screen's answers on the connection, in 18-byte pieces.
    void Answers(const CapturedConnection& c, std::ostream& out, Json::Value* json) {
        const std::vector<uint8_t>& b = c.fromScreen.bytes;
        if (b.empty()) out << "  not answered\n";
        for (size_t at = 0; at < b.size(); at += screen::kAnswerBytes) {
            const size_t n = std::min(screen::kAnswerBytes, b.size() - at);
            const screen::AnswerInfo a = screen::DecodeAnswer(b.data() + at, n);
            // One bad answer is enough to raise the exit status, even if the frame itself was well
            // formed.
            if (!a.ok) m_status = MoreSerious(m_status, kExitRefused);
            out << "  " << AnswerLine(a, b.data() + at) << ", at " << CaptureZonedTimeText(c.fromScreen.TimeOf(at))
                << "\n";
        }
        if (c.fromScreen.gap) {
            out << "  the capture lacks bytes from the screen after the " << b.size() << " shown"
                << LackReason(c.fromScreen) << "\n";
        }
        // The JSON list is decoded afresh from the same bytes, cut into the same pieces as the
        // lines above.
        if (json != nullptr) (*json)["answers"] = AnswersJson(c);
    }

    // Segments of the side that carried bytes of [from, to).
    static size_t SegmentsOver(const CapturedSide& side, size_t from, size_t to) {
        size_t n = 0;
        for (size_t i = 0; i < side.pieces.size(); ++i) {
            // A piece holds no length: it runs up to the offset of the next one, and the last runs
            // to the end of the side's bytes. This needs the pieces in order of offset.
            const size_t begin = side.pieces[i].offset;
            const size_t end = i + 1 < side.pieces.size() ? side.pieces[i + 1].offset : side.bytes.size();
            // Both ranges leave out their end. With pieces at 0, 50 and 100 of 120 bytes, a frame
            // over [40, 100) counts the first two; the third begins where the frame ends.
            if (begin < to && end > from) ++n;
        }
        return n;
    }

    // The frames of the bytes as a screen reads them, each told with the
    // bytes after it: a connection's one frame, then its answers; a file's
    // transfers one after the other.
    void Frames(const DecodeInput& in, const std::vector<uint8_t>& bytes, const CapturedSide* side,
                const ConnectionContext& at) {
        // A capture that stops at a damage lacks what came after it on every connection.
        const std::vector<TransferReading> frames =
            side != nullptr ? ReadConnection(bytes.data(), bytes.size(), side->gap || m_damaged)
                            : ReadTransfers(bytes.data(), bytes.size());
        // The last frame is marked, so that what belongs to the connection as a whole, its answers
        // and missing bytes, is told once after it.
        for (size_t i = 0; i < frames.size(); ++i) Frame(in, bytes, frames[i], i + 1 == frames.size(), side, at);
    }

    // Explains one frame and builds its text and its JSON object side by side. The helpers add to
    // both, so their order here is the order of the lines in the report.
    void Frame(const DecodeInput& in, const std::vector<uint8_t>& bytes, const TransferReading& t, bool last,
               const CapturedSide* side, const ConnectionContext& at) {
        // Counted from 1 across all inputs and connections, not per file; the number also goes to
        // the picture writer.
        const size_t n = ++m_frames;
        const int before = m_status;
        const screen::DecodeResult& d = t.reading.decoded;
        const StreamPiece p{StreamPiece::Kind::Frame, t.offset, t.reading.TransferBytes()};
        // A frame the capture lacks the rest of is no malformed frame: the screen may have had it whole.
        const bool cutByCapture = t.reading.verdict == screen::Verdict::CutByCapture;
        if (!d.ok && !cutByCapture) m_status = MoreSerious(m_status, kExitRefused);
        // Address and port of the screen, or empty for a plain file, in which case CutSummary
        // leaves out the parentheses.
        const std::string label = at.c != nullptr ? at.c->screen + ":" + std::to_string(at.c->screenPort) : "";
        const ledsim::FrameExplanation e =
            ledsim::ExplainFrame(n, d, p.length, m_hasSize ? &m_size : nullptr, m_glyphs, label);
        // Collected instead of written at once, since the same text also becomes the "report"
        // value in the JSON.
        std::ostringstream out;
        if (cutByCapture) {
            out << CutSummary(n, label, bytes.data() + t.offset, bytes.size() - t.offset, t.reading) << "\n";
        } else {
            out << e.summary << "\n";
        }
        Json::Value o = Base(in, at);
        o["frame"] = static_cast<Json::UInt64>(n);
        o["offset"] = static_cast<Json::UInt64>(p.offset);
        o["bytes"] = static_cast<Json::UInt64>(p.length);
        // Covers the transfer alone; bytes that follow the frame are counted in "bytesAfterFrame"
        // but not dumped.
        o["hex"] = HexOf(bytes.data() + p.offset, p.length);
        o["decoded"] = FrameJson(d, &e);
        o["verdict"] = screen::VerdictName(t.reading.verdict);
        if (side != nullptr) {
            Sent(*side, p, out, o);
            std::ostringstream unused;  // the connection's line told them
            Differing(at.c->toScreen, "to the screen", unused, &o);
            Differing(at.c->fromScreen, "from the screen", unused, &o);
        }
        const size_t after = t.reading.afterBytes;
        if (after > 0) out << ledsim::BytesAfterFrameLine(after);
        o["bytesAfterFrame"] = static_cast<Json::UInt64>(after);
        if (at.c != nullptr && last) {
            // The side is set whenever the context has a connection, as Connection passes both and
            // Bytes neither. A gap on this side is told first; the capture's damage is given as
            // the cause just when there is no gap and the frame was cut.
            if (side->gap) {
                out << "  the capture lacks bytes to the screen after the " << bytes.size() << " shown"
                    << LackReason(*side) << "\n";
            } else if (m_damaged && t.reading.Cut()) {
                out << "  the capture stops at its damage after the " << bytes.size() << " bytes shown\n";
            }
            Answers(*at.c, out, &o);
        }
        // Runs before the report is stored, because it may add lines to it, such as the reason why
        // there is no picture.
        Pictures(n, at, e, out, o);
        o["report"] = out.str();
        LinesFor(m_o, m_status != before) << out.str() << std::flush;
        if (m_o.json) std::cout << JsonLine(o) << std::endl;
    }

    // "frame 3 (10.0.0.5:10000): cut by the capture, 60 of the 107 bytes its header announces"
    static std::string CutSummary(size_t n, const std::string& label, const uint8_t* data, size_t len,
                                  const screen::ConnectionReading& r) {
        std::ostringstream s;
        s << "frame " << n;
        if (!label.empty()) s << " (" << label << ")";
        s << ": cut by the capture, " << r.frameBytes;
        // The announced length is read from the header only once the header is whole. Zero stands
        // for no length known, and the text then counts the bytes of the header that did arrive.
        const size_t announced = len < screen::kFrameHeaderBytes ? 0 : screen::FrameBytesFromHeader(data, len);
        if (announced != 0) {
            s << " of the " << announced << " bytes its header announces";
        } else {
            s << Plural(r.frameBytes, " byte", " bytes") << " of its header";
        }
        s << " (the rest is not in the capture)";
        return s.str();
    }

    // When a captured frame was sent (its last byte), and in how many segments.
    void Sent(const CapturedSide& side, const StreamPiece& p, std::ostream& out, Json::Value& o) const {
        const size_t segments = SegmentsOver(side, p.offset, p.offset + p.length);
        // The frame's last byte lies one before its end: a frame at offset 0 with 107 bytes is
        // timed by byte 106. The length must be at least 1.
        const std::string when = CaptureZonedTimeText(side.TimeOf(p.offset + p.length - 1));
        out << "  sent " << when << ", in " << segments << Plural(segments, " TCP segment", " TCP segments") << "\n";
        o["time"] = when;
        o["segments"] = static_cast<Json::UInt64>(segments);
    }

    // The picture and animation of frame n, as --png and --gif ask, or why there is none.
    void Pictures(size_t n, const ConnectionContext& at, const ledsim::FrameExplanation& e, std::ostream& out,
                  Json::Value& o) {
        // The address without its port, unlike the label used in the summary.
        const std::string addr = at.c != nullptr ? at.c->screen : "";
        ledsim::FramePictures written;
        // A reason in noPicture means the picture is not touched; it is dereferenced just in the
        // other branch, where the explanation has to hold one.
        if (!e.noPicture.empty()) {
            out << "  " << e.noPicture << "\n";
        } else if (!ledsim::WriteFramePictures(m_o.png, m_o.gif, n, addr, *e.picture, out, written)) {
            m_status = MoreSerious(m_status, kExitFile);
        }
        // An empty path, whether the picture was not asked for, not possible or not written,
        // becomes null in the JSON.
        o["picture"] = written.png.empty() ? Json::Value() : Json::Value(written.png);
        o["animation"] = written.gif.empty() ? Json::Value() : Json::Value(written.gif);
    }

    const CtlOptions& m_o;
    // Either the fonts themselves or just their coverage, as RunDecode chooses.
    ledsim::GlyphSource& m_glyphs;
    std::ostream& m_context;  // the file and connection lines
    bool m_hasSize = false;
    ledsim::ScreenSize m_size;
    // Never set back between inputs, which keeps frame numbers distinct over the whole run.
    size_t m_frames = 0;
    // Changed through MoreSerious alone, so a later, milder outcome does not hide an earlier one.
    int m_status = kExitOk;
    bool m_damaged = false;  // the capture being told stops at a damage
};

// An empty result means the value is accepted. The form read here is dropped; RunDecode reads the
// same text again.
std::string FormatRefusal(std::string& v) {
    InputForm form;
    return ReadInputForm(v, form) ? std::string() : "expected auto, raw, hex or pcap, got " + v;
}

int RunDecode(host::PluginLibrary& /*plugin*/, const CtlOptions& o) {
    DecodeReading how;
    ReadInputForm(o.format, how.form);  // checked when the command line was read
    how.maxSize = o.maxSize;
    how.port = static_cast<uint16_t>(o.port);
    std::string error;
    // Opened before the first file is read, so a missing font ends the command with its own status
    // and no frame is told.
    std::unique_ptr<ledsim::FontGlyphs> glyphs = ledsim::FontGlyphs::Open(ledsim::FindInstalledFonts(), error);
    if (!glyphs) {
        std::cerr << "ledctl: " << error << "\n";
        return kExitFont;
    }
    // With no picture asked, the fonts only say which characters they have:
    // nothing is drawn, and the text is the same.
    ledsim::FontCoverage coverage(*glyphs);
    // Either option is enough to need real glyphs, as both outputs are drawn from the same
    // picture.
    const bool drawing = !o.png.empty() || !o.gif.empty();
    // The cast gives both branches the common base type, which the conditional needs in order to
    // yield a reference. Both sources are declared before the decoder and so outlive it.
    Decoder decoder(o, drawing ? static_cast<ledsim::GlyphSource&>(*glyphs) : coverage);
    // Holds failures to read an input, which never reach the decoder; the two are joined at the
    // end.
    int status = kExitOk;
    for (const std::string& name : o.operands) {
        DecodeInput in;
        if (!ReadDecodeInput(name, how, in, error)) {
            std::cout << std::flush;
            std::cerr << "ledctl: " << Printable(error) << std::endl;
            status = MoreSerious(status, kExitFile);
            // One unreadable file does not stop the others from being told; it just marks the
            // status.
            continue;
        }
        if (in.form == InputForm::Capture) {
            decoder.Capture(in);
        } else {
            decoder.Bytes(in);
        }
    }
    // The order of seriousness is not that of the numbers: with one unreadable file (4) and one
    // malformed frame (5), the command returns 4.
    return MoreSerious(status, decoder.Status());
}

}  // namespace

const CommandSpec& DecodeCommand() {
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the reference.
    static const CommandSpec command = {
        "decode",
        "[--format FORM] [--port N] [--max-size SIZE] [--size WxH] [--png PATH] [--gif PATH] [--json] FILE...",
        "explain the frames of a file as the emulator does: raw\n"
        "bytes, a hex dump, or a capture (pcap, pcapng)",
        "Explains every frame of each file as ledscreen-sim explains the frames it\n"
        "receives, and draws what the screen shows. A file (regular, or - for standard\n"
        "input, up to --max-size) is raw bytes (frames back to back, V5 transfers\n"
        "padded to 536 bytes), hexadecimal text (as pasted, or as the plugin's log\n"
        "dumps frames: 0x55, 0xAA, ... or 55AA00...), or a capture in pcap or pcapng:\n"
        "its TCP connections to port 10000 (or --port) are put together from their\n"
        "segments, and each frame is told with its connection, its time (with its\n"
        "offset from UTC) and the screen's answers. The form is told by the file's\n"
        "first bytes unless --format gives it. Neither the plugin nor a screen is needed.",
        "one JSON object per frame (and per connection without a\nframe) on standard output; the lines go to "
        "standard\nerror",
        "Exit status: 0 every frame and answer well formed, 4 a file cannot be read\n"
        "(not a regular file, larger than --max-size) or is not of the form given, a\n"
        "capture is damaged or cut (the frames before are told), or a picture cannot be\n"
        "written, 5 a frame or an answer is malformed (a frame cut by the capture is\n"
        "not), 7 standard output cannot be written, 8 no font can be opened; of\n"
        "several, the first in this order: 8, 4, 5.",
        kOptFormat | kOptPort | kOptPicture | kOptMaxSize | kOptJson,
        false,
        false,
        Operands::Inputs,
        false,
        RunDecode,
        {{"--format", FormatRefusal}}};
    return command;
}

}  // namespace ledctl
