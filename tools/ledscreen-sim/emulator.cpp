/*
 * Turns connections ended on several listening screens into one ordered stream of reports. Each
 * listener's handler does no more than queue its record under m_lock; ReportNext takes the records
 * out one by one and does the decoding, drawing, printing and live updates on the caller's thread.
 * The counters, m_allGood and m_stopAfterThis are therefore touched without the lock, and
 * reporting has to stay on one thread. A record carries an index into m_screens, so that vector
 * keeps its order and length once Start has succeeded. Start comes first, then PrintListening and
 * Views, which need the ports really taken, then Run.
 */
#include "emulator.h"

#include <chrono>
#include <sstream>

#include "frame_explanation.h"
#include "screen_render.h"

namespace ledsim {
namespace {

// Maps the command line's reply mode to a listener's behaviour. The three deadlines are copied
// whatever the mode; the answer delay is set only for the mode that answers.
screen::Behaviour BehaviourFor(const ScreenOptions& o, const ScreenDeadlines& deadlines) {
    screen::Behaviour b;
    b.frameDeadlineMs = deadlines.frameMs;
    b.closeDeadlineMs = deadlines.closeMs;
    b.holdMs = deadlines.silentHoldMs;
    switch (o.reply) {
        case ReplyMode::NoReply:
            b.mode = screen::Behaviour::Mode::NeverAnswer;
            break;
        case ReplyMode::Close:
            b.mode = screen::Behaviour::Mode::CloseAtOnce;
            break;
        default:
            b.mode = screen::Behaviour::Mode::Answer;
            b.answerDelayMs = o.delayMs;
            break;
    }
    return b;
}

// Words for the same choice as BehaviourFor makes, so a new reply mode needs a case in both. A
// delay of 50 gives "answers each frame with 18 bytes after 50 ms"; a delay of 0 leaves the time
// out.
std::string ReplyDescription(const ScreenOptions& o) {
    switch (o.reply) {
        case ReplyMode::NoReply:
            return "reads each frame and never answers";
        case ReplyMode::Close:
            return "closes each connection at once";
        default:
            return o.delayMs > 0 ? "answers each frame with 18 bytes after " + std::to_string(o.delayMs) + " ms"
                                 : "answers each frame with 18 bytes";
    }
}

}  // namespace

// Options, glyphs and the output stream are kept by reference, so they must outlive the emulator;
// the deadlines are copied.
Emulator::Emulator(const SimOptions& options, GlyphSource& glyphs, std::ostream& out, ScreenDeadlines deadlines)
    : m_options(options), m_deadlines(deadlines), m_glyphs(glyphs), m_out(out) {}

// The queue, its condition variable and its mutex are declared after m_screens and so are
// destroyed before it. Stopping the listeners here comes ahead of that, while all that their
// handlers use still exists.
Emulator::~Emulator() { StopScreens(); }

// All screens or none: when the third of three cannot listen, the two already started are stopped
// as well.
bool Emulator::Start(std::string& error) {
    for (const ScreenOptions& o : m_options.Screens()) {
        Screen s;
        s.options = o;
        s.listener.reset(new screen::StandinScreen(o.bind, o.port, BehaviourFor(o, m_deadlines)));
        // The handler captures the index this screen is about to get, not a pointer to it, because
        // later push_backs may move the Screen objects. It is set before the listener starts, so
        // the first connection already finds it.
        const size_t index = m_screens.size();
        s.listener->SetConnectionHandler([this, index](const screen::ReceivedFrame& rec) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_ended.push_back(Ended{index, rec});
            m_arrived.notify_one();
        });
        // Stored before it is started, so the index in the handler is valid from the first
        // connection on, and StopScreens also reaches a screen that failed to start.
        m_screens.push_back(std::move(s));
        if (!m_screens.back().listener->Start()) {
            error = m_screens.back().listener->LastError();
            StopScreens();
            return false;
        }
        // A screen given port 0 is named by the port it took.
        m_screens.back().options.port = m_screens.back().listener->Port();
    }
    return true;
}

// Runs at the end of Run and again in the destructor, so a listener's Stop is called more than
// once in an ordinary run.
void Emulator::StopScreens() {
    for (Screen& s : m_screens) {
        if (s.listener) s.listener->Stop();
    }
}

void Emulator::PrintListening(std::ostream& out) const {
    for (const Screen& s : m_screens) {
        out << "ledscreen-sim: listening on " << s.options.Label() << ", " << ReplyDescription(s.options);
        if (s.options.reply != ReplyMode::Close && !m_options.png.empty()) out << "; pictures to " << m_options.png;
        if (s.options.reply != ReplyMode::Close && !m_options.gif.empty()) {
            // The separator depends on whether pictures were named just before: "; pictures to A,
            // animations to B", or "; animations to B" alone.
            out << (m_options.png.empty() ? "; animations to " : ", animations to ") << m_options.gif;
        }
        out << std::endl;
    }
}

// The views are in the order of m_screens, whose index ReportFrame later passes to the live state
// to say which screen changed.
std::vector<ScreenView> Emulator::Views() const {
    std::vector<ScreenView> views;
    for (const Screen& s : m_screens) {
        ScreenView v;
        v.label = s.options.Label();
        v.behaviour = ReplyDescription(s.options);
        views.push_back(v);
    }
    return views;
}

uint16_t Emulator::Port(size_t screen) const { return screen < m_screens.size() ? m_screens[screen].options.port : 0; }

// The stop flag cannot wake the condition variable, so each wait is cut to 200 ms and the flag is
// read between waits. Records still queued when the loop ends are not reported.
bool Emulator::Run(const volatile std::sig_atomic_t& stop) {
    while (stop == 0 && !m_stopAfterThis) ReportNext(std::chrono::milliseconds(200));
    StopScreens();
    return m_allGood;
}

bool Emulator::ReportNext(std::chrono::milliseconds wait) {
    Ended ended;
    {
        // The lock covers only taking the record out; drawing and writing files happen after it is
        // released, so the screens can go on queueing meanwhile.
        std::unique_lock<std::mutex> lock(m_lock);
        // The predicate is checked before sleeping, so a record queued earlier is taken at once,
        // and a spurious wake-up does not pass for a record.
        if (!m_arrived.wait_for(lock, wait, [this] { return !m_ended.empty(); })) return false;
        ended = std::move(m_ended.front());
        m_ended.pop_front();
    }
    Report(ended);
    return true;
}

std::string Emulator::FrameLabel(size_t screenIndex) const {
    // With one screen every report is its own; with several, each names its screen.
    return m_screens.size() > 1 ? m_screens[screenIndex].options.Label() : std::string();
}

// Connections are numbered apart from frames: one that brought no bytes raises m_connections only,
// while a malformed or partial frame still counts as a frame.
void Emulator::Report(const Ended& ended) {
    const size_t connection = ++m_connections;
    const ScreenOptions& o = m_screens[ended.screen].options;
    if (ended.rec.raw.empty()) {
        m_out << ReportEmptyConnection(ended.screen, connection, ended.rec) << std::flush;
        // With --once an empty connection normally does not end the run, so a status probe ahead
        // of the frame is harmless. A screen that closes at once never reads a frame, so there the
        // empty connection is the one to stop after.
        if (m_options.once && o.reply == ReplyMode::Close) m_stopAfterThis = true;
        return;
    }
    m_out << ReportFrame(ended.screen, ended.rec) << std::flush;
    if (m_options.once) m_stopAfterThis = true;
}

std::string Emulator::ReportEmptyConnection(size_t screenIndex, size_t connection,
                                            const screen::ReceivedFrame& rec) const {
    std::ostringstream out;
    const std::string label = FrameLabel(screenIndex);
    out << "connection " << connection << (label.empty() ? "" : " (" + label + ")");
    if (m_screens[screenIndex].options.reply == ReplyMode::Close) {
        out << ": closed at once, nothing read\n";
    } else if (rec.frameDeadlinePassed) {
        out << ": nothing arrived within " << m_deadlines.frameMs << " ms; the screen closed it\n";
    } else {
        out << ": closed by the peer without a frame (a status probe does this)\n";
    }
    return out.str();
}

// Builds the whole report as one string, because the same text goes both to the output and to the
// live views. Frames are numbered across all screens, not per screen.
std::string Emulator::ReportFrame(size_t screenIndex, const screen::ReceivedFrame& rec) {
    const size_t n = ++m_frames;
    const ScreenOptions& o = m_screens[screenIndex].options;
    const FrameExplanation told =
        ExplainFrame(n, rec.decoded, rec.raw.size(), o.hasSize ? &o.size : nullptr, m_glyphs, FrameLabel(screenIndex));
    const std::shared_ptr<ScreenPicture>& picture = told.picture;
    std::ostringstream out;
    out << told.summary << "\n";

    if (rec.bytesAfterFrame > 0) out << BytesAfterFrameLine(rec.bytesAfterFrame);
    if (rec.replyBytesSent > 0) {
        out << "  answered " << rec.replyBytesSent << " bytes";
        if (o.delayMs > 0) out << " after " << o.delayMs << " ms";
        out << "\n";
    } else if (rec.frameDeadlinePassed) {
        out << "  not answered: the frame was not whole " << m_deadlines.frameMs
            << " ms after the connection opened; the screen closed it\n";
    } else {
        out << "  not answered\n";
    }
    // Which deadline ran out follows from whether an answer was sent: closeMs counts from the
    // answer, silentHoldMs from the frame.
    if (rec.closeDeadlinePassed) {
        if (rec.replyBytesSent > 0) {
            out << "  the peer kept the connection open; the screen closed it " << m_deadlines.closeMs
                << " ms after the answer\n";
        } else {
            out << "  the peer kept the connection open; the screen closed it " << m_deadlines.silentHoldMs
                << " ms after the frame\n";
        }
    }

    // Tests the reason and not the picture pointer, since a decoded frame on a screen without a
    // size has both. No file is written, and the run's result turns false for good.
    if (!told.noPicture.empty()) {
        m_allGood = false;
        out << "  " << told.noPicture << "\n";
        if (m_live != nullptr) m_live->Refused(screenIndex, n, out.str());
        return out.str();
    }
    FramePictures written;
    if (!WriteFramePictures(m_options.png, m_options.gif, n, o.bind, *picture, out, written)) m_allGood = false;
    // The live views get the picture even when a file could not be written; the text passed along
    // then tells of the failure. They share ownership of the picture, which may thus outlive this
    // call.
    if (m_live != nullptr) m_live->Shown(screenIndex, n, picture, out.str());
    return out.str();
}

}  // namespace ledsim
