#include "screen_journeys.h"

#include <algorithm>

#include "answer_decoder.h"
#include "frame_stream.h"
#include "hex_text.h"
#include "Tarvel/FrameLimits.h"

namespace ledctl {
namespace {

using LogLines::Line;

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

void Keep(std::vector<std::string>& list, std::string_view text) {
    if (list.size() < kNotesKept) list.emplace_back(text.substr(0, 512));
}

// The bytes a screen takes of a dumped buffer: the frame, and a V5 frame's padding.
std::vector<uint8_t> FrameOfDump(std::string_view hex) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadHexText(hex, bytes, error)) return std::vector<uint8_t>();
    const std::vector<StreamPiece> pieces = SplitFrames(bytes.data(), bytes.size());
    if (!pieces.empty()) bytes.resize(pieces.front().length);
    return bytes;
}

// The layout's warnings that give the reason a line cannot be laid out.
bool IsLayoutWarning(std::string_view text) {
    return StartsWith(text, "param is err") || StartsWith(text, "show content is empty");
}

// The system's words a transport note gives (strerror's, as the C library
// of the hosts writes them), and what they say happened. A cause of this
// host (local) is read only from the lines that report one: a wait's line
// may carry the words of an earlier call.
struct Words {
    const char* words;
    const char* cause;
    bool local;
};
const Words kSystemWords[] = {
    {"Connection refused", "refused", false},
    {"Connection reset by peer", "reset", false},
    {"Broken pipe", "closed", false},
    {"Connection timed out", "timed out", false},
    {"No route to host", "unreachable", false},
    {"Network is unreachable", "unreachable", false},
    {"Too many open files", "no descriptor", true},  // and "... in system"
    {"Cannot allocate memory", "no memory", true},
    {"No buffer space available", "no memory", true},
    {"Cannot assign requested address", "no local port", true},
    {"Resource temporarily unavailable", "no local port", true},
};

// Why a step failed: the system's words of the transport's note before its
// "fail." line when they say it, else what the note itself tells; without
// a note, what the transport's silence means for that step.
// named: the note's words name the cause (and are told with it).
const char* CauseOf(const Journey& j, const std::string& step, bool& named) {
    named = false;
    if (!j.hasNote) return step == "Connect" ? "refused" : "unknown";
    const bool reportsLocal = j.noteLine == Line::ConnectionNotMade || j.noteLine == Line::FcntlFailed;
    for (const Words& w : kSystemWords) {
        if ((!w.local || reportsLocal) && j.noteWords.find(w.words) != std::string::npos) {
            named = true;
            return w.cause;
        }
    }
    // A local cause these words do not know: the words are all there is.
    named = j.noteLine == Line::ConnectionNotMade || j.noteLine == Line::FcntlFailed;
    switch (j.noteLine) {
        case Line::ConnectTimedOut:
        case Line::SendWaitFailed:
        case Line::RecvWaitFailed:
            return "timed out";
        case Line::RecvCallFailed:  // recv() gave nothing: the screen closed first
            return "closed";
        case Line::AddressUnusable:
            return "unusable address";
        case Line::ConnectionNotMade:  // a local cause the words above do not name
            return "not made";
        case Line::FcntlFailed:
        case Line::FcntlRestoreFailed:
            return "host error";
        default:
            return "unknown";
    }
}

size_t Index(JourneyOutcome o) { return static_cast<size_t>(o); }

}  // namespace

const char* OutcomeName(JourneyOutcome o) {
    switch (o) {
        case JourneyOutcome::Shown:
            return "shown";
        case JourneyOutcome::Refused:
            return "refused";
        case JourneyOutcome::NotLaidOut:
            return "not laid out";
        case JourneyOutcome::Failed:
            return "failed";
        case JourneyOutcome::MalformedAnswer:
            return "malformed answer";
        case JourneyOutcome::Dropped:
            return "dropped";
        case JourneyOutcome::LeftQueued:
            return "left queued";
        default:
            return "unfinished";
    }
}

ScreenJourneys::ScreenJourneys(JourneyOptions options, Finished finished)
    : m_options(std::move(options)), m_finished(std::move(finished)) {
    m_hasSince = !m_options.since.empty();
    m_hasUntil = !m_options.until.empty();
    if (m_hasSince) m_since = LogTimeMicros(m_options.since);
    if (m_hasUntil) m_until = LogTimeMicros(m_options.until);
}

bool ScreenJourneys::Followed(const std::string& screen) const {
    return m_options.screens.empty() || m_options.screens.count(screen) != 0;
}

bool ScreenJourneys::InWindow(const std::string& time) const {
    const int64_t t = LogTimeMicros(time);
    return (!m_hasSince || t >= m_since) && (!m_hasUntil || t < m_until);
}

ScreenJourneys::Screen* ScreenJourneys::ScreenOf(const std::string& addr) {
    auto it = m_screens.find(addr);
    if (it != m_screens.end()) return &it->second;
    if (m_screens.size() >= kScreensKept) {
        ++m_pastBound.lines;
        if (m_pastBound.first.empty()) m_pastBound.first = addr.substr(0, 256);
        return nullptr;
    }
    Screen& s = m_screens[addr];
    s.summary.screen = addr;
    return &s;
}

void ScreenJourneys::Finish(std::unique_ptr<Journey> j, JourneyOutcome outcome, const std::string& at) {
    j->outcome = outcome;
    j->finishedAt = at;
    if (!j->told || !Followed(j->screen)) return;
    Screen* screen = ScreenOf(j->screen);
    if (screen == nullptr) {
        ++m_pastBound.documents;
        return;
    }
    ScreenSummary& s = screen->summary;
    if (j->number == 0) j->number = ++s.documents;  // never placed on a screen
    ++s.outcomes[Index(outcome)];
    if (outcome == JourneyOutcome::Shown || outcome == JourneyOutcome::MalformedAnswer) {
        // A shown send without its answer in the lines counts no answer.
        if (outcome == JourneyOutcome::MalformedAnswer || !j->answer.empty()) {
            ++(outcome == JourneyOutcome::Shown ? s.wellFormedAnswers : s.malformedAnswers);
            s.lastAnswerAt = j->answeredAt;
            s.lastAnswer = j->answer;
        }
    }
    m_finished(*j);
    if (outcome == JourneyOutcome::Shown) {
        // Of a shown journey the screen keeps its frame, and its document's size alone.
        std::shared_ptr<LastShown> last = std::make_shared<LastShown>();
        last->number = j->number;
        last->at = at;
        last->frame = std::move(j->frame);
        if (last->frame.size() > FrameLimits::kFrameBufferSize) last->frame.resize(FrameLimits::kFrameBufferSize);
        if (m_options.documentSize && !j->document.empty()) {
            if (!m_options.documentSize(j->document, last->width, last->height)) last->width = last->height = 0;
        }
        s.lastShown = std::move(last);
    }
}

void ScreenJourneys::Attach(std::unique_ptr<Journey> j, const std::string& addr) {
    if (!Followed(addr)) return;
    j->screen = addr;
    Screen* s = ScreenOf(addr);
    if (s == nullptr) {
        if (j->told) ++m_pastBound.documents;
        return;
    }
    if (j->told) j->number = ++s->summary.documents;
    if (j->ended) {
        const JourneyOutcome outcome = j->outcome;
        const std::string at = j->finishedAt;
        Finish(std::move(j), outcome, at);
        return;
    }
    s->queued.push_back(std::move(j));
    if (s->queued.size() > kWaitingKept) {
        std::unique_ptr<Journey> oldest = std::move(s->queued.front());
        s->queued.pop_front();
        oldest->stage = "queued, no longer followed: too many documents waiting";
        const std::string at = oldest->queuedAt;
        Finish(std::move(oldest), JourneyOutcome::Unfinished, at);
    }
}

void ScreenJourneys::Place(std::unique_ptr<Journey> j, long thread) {
    if (!j->screen.empty()) {
        const std::string addr = j->screen;
        Attach(std::move(j), addr);
        return;
    }
    // Handed over before Connect: the thread's next Connect names the screen.
    if (m_unplaced.size() >= kThreadsKept && m_unplaced.count(thread) == 0) {
        if (!j->ended) j->stage = "queued before any Connect, no longer followed: too many threads";
        const JourneyOutcome outcome = j->ended ? j->outcome : JourneyOutcome::Unfinished;
        const std::string at = j->receivedAt;
        Finish(std::move(j), outcome, at);
        return;
    }
    Waiting& waiting = m_unplaced[thread];
    waiting.push_back(std::move(j));
    if (waiting.size() > kWaitingKept) {
        std::unique_ptr<Journey> oldest = std::move(waiting.front());
        waiting.pop_front();
        if (!oldest->ended) oldest->stage = "queued before any Connect";
        const JourneyOutcome outcome = oldest->ended ? oldest->outcome : JourneyOutcome::Unfinished;
        const std::string at = oldest->finishedAt.empty() ? oldest->receivedAt : oldest->finishedAt;
        Finish(std::move(oldest), outcome, at);
    }
}

void ScreenJourneys::Take(const LogRecord& r) {
    const PluginLine l = ReadPluginLine(r.message);
    if (const Handler handle = HandlerOf(l.event)) (this->*handle)(l, r);
}

ScreenJourneys::Handler ScreenJourneys::HandlerOf(PluginEvent event) {
    struct Entry {
        PluginEvent event;
        Handler handler;
    };
    static const Entry kHandlers[] = {
        {PluginEvent::Received, &ScreenJourneys::OnReceived},
        {PluginEvent::LineText, &ScreenJourneys::OnLineText},
        {PluginEvent::DeviceWarning, &ScreenJourneys::OnDeviceWarning},
        {PluginEvent::ParserCode, &ScreenJourneys::OnParserCode},
        {PluginEvent::ErrorCode, &ScreenJourneys::OnErrorCode},
        {PluginEvent::Refused, &ScreenJourneys::OnRefused},
        {PluginEvent::IntakeFailed, &ScreenJourneys::OnIntakeFailed},
        {PluginEvent::Queued, &ScreenJourneys::OnQueued},
        {PluginEvent::Connecting, &ScreenJourneys::OnConnecting},
        {PluginEvent::Connected, &ScreenJourneys::OnConnected},
        {PluginEvent::LeftQueued, &ScreenJourneys::OnLeftQueued},
        {PluginEvent::DestroyedQueued, &ScreenJourneys::OnDestroyedQueued},
        {PluginEvent::SendStart, &ScreenJourneys::OnSendStart},
        {PluginEvent::FrameDump, &ScreenJourneys::OnFrameDump},
        {PluginEvent::AnswerDump, &ScreenJourneys::OnAnswerDump},
        {PluginEvent::TransportNote, &ScreenJourneys::OnTransportNote},
        {PluginEvent::StepFailed, &ScreenJourneys::OnStepFailed},
        {PluginEvent::SendSucceeded, &ScreenJourneys::OnSendSucceeded},
        {PluginEvent::SendFailed, &ScreenJourneys::OnSendFailed},
        {PluginEvent::NotLaidOut, &ScreenJourneys::OnNotLaidOut},
        {PluginEvent::BatchDropped, &ScreenJourneys::OnBatchDropped},
        {PluginEvent::ThreadEnd, &ScreenJourneys::OnThreadEnd},
    };
    // Looked up for every line: by the event's number, in a table made once.
    static const std::vector<Handler> kByEvent = [] {
        std::vector<Handler> byEvent;
        for (const Entry& e : kHandlers) {
            const size_t at = static_cast<size_t>(e.event);
            if (byEvent.size() <= at) byEvent.resize(at + 1, nullptr);
            byEvent[at] = e.handler;
        }
        return byEvent;
    }();
    const size_t at = static_cast<size_t>(event);
    return at < kByEvent.size() ? kByEvent[at] : nullptr;  // null: a line of no interest here
}

// The intake of a host thread.

Journey* ScreenJourneys::OpenIntake(long thread) {
    auto it = m_intakes.find(thread);
    return it != m_intakes.end() ? it->second.get() : nullptr;
}

std::unique_ptr<Journey> ScreenJourneys::TakeIntake(long thread) {
    auto it = m_intakes.find(thread);
    if (it == m_intakes.end()) return nullptr;
    std::unique_ptr<Journey> j = std::move(it->second);
    m_intakes.erase(it);
    return j;
}

void ScreenJourneys::CloseIntake(long thread, const std::string& at) {
    std::unique_ptr<Journey> j = TakeIntake(thread);
    if (!j) return;
    // Its end is not in the lines: another document came on the same thread first.
    j->stage = "received; the lines of its intake end there";
    j->outcome = JourneyOutcome::Unfinished;
    j->finishedAt = at;
    Place(std::move(j), thread);
}

void ScreenJourneys::Refuse(std::unique_ptr<Journey> j, const LogRecord& r) {
    j->outcome = JourneyOutcome::Refused;
    j->ended = true;
    j->finishedAt = r.time;
    Place(std::move(j), r.thread);
}

void ScreenJourneys::OnReceived(const PluginLine& l, const LogRecord& r) {
    CloseIntake(r.thread, r.time);
    if (m_intakes.size() >= kThreadsKept) CloseIntake(m_intakes.begin()->first, r.time);
    std::unique_ptr<Journey> j(new Journey());
    j->screen = std::string(l.address);
    j->told = InWindow(r.time);
    j->received = true;
    j->receivedAt = r.time;
    j->hostThread = r.thread;
    j->stage = "received";
    j->documentBytes = l.text.size();
    if (m_options.keepDocuments && j->told) j->document.assign(l.text.substr(0, kDocumentKept));
    m_intakes[r.thread] = std::move(j);
}

void ScreenJourneys::OnLineText(const PluginLine& l, const LogRecord& r) {
    Journey* open = OpenIntake(r.thread);
    if (open == nullptr) return;
    ++open->lineCount;
    if (!l.text.empty()) open->carriesText = true;
    if (open->lines.size() < kLinesKept && open->told) open->lines.emplace_back(l.text.substr(0, 512));
}

// The reason a line cannot be laid out: of a document in its intake, or kept
// for the send in progress in case it lays nothing out.
void ScreenJourneys::OnDeviceWarning(const PluginLine& l, const LogRecord& r) {
    if (!IsLayoutWarning(l.text)) return;
    if (Journey* open = OpenIntake(r.thread)) {
        Keep(open->why, l.text);
    } else if (FlushThread* t = SendingOn(r.thread, std::string(l.address))) {
        t->lastDeviceWarning = std::string(l.text.substr(0, 512));
    }
}

void ScreenJourneys::OnParserCode(const PluginLine& l, const LogRecord& r) {
    if (Journey* open = OpenIntake(r.thread)) open->refusalCode = std::string(l.text);
}

void ScreenJourneys::OnErrorCode(const PluginLine& l, const LogRecord& r) {
    if (l.function != "SetRemoteConfig") return;
    // No document at all (a null one): refused before any receipt line.
    std::unique_ptr<Journey> j(new Journey());
    j->told = InWindow(r.time);
    j->hostThread = r.thread;
    j->refusalCode = std::string(l.text);
    Keep(j->why, l.detail);
    Refuse(std::move(j), r);
}

void ScreenJourneys::OnRefused(const PluginLine&, const LogRecord& r) {
    if (std::unique_ptr<Journey> j = TakeIntake(r.thread)) Refuse(std::move(j), r);
}

void ScreenJourneys::OnIntakeFailed(const PluginLine& l, const LogRecord& r) {
    std::unique_ptr<Journey> j = TakeIntake(r.thread);
    if (!j) return;
    Keep(j->why, "SetRemoteConfig fail! " + std::string(l.text));
    Refuse(std::move(j), r);
}

void ScreenJourneys::OnQueued(const PluginLine& l, const LogRecord& r) {
    std::unique_ptr<Journey> j = TakeIntake(r.thread);
    if (!j) {
        LateQueueLine(l, r);
        return;
    }
    if (j->screen.empty()) j->screen = std::string(l.address);
    j->queuedAt = r.time;
    j->waiting = l.number;
    if (j->carriesText) {
        j->stage = "queued";
    } else {
        // Accepted without text: nothing is queued, nothing is sent.
        j->stage = "accepted without text: nothing queued";
        j->outcome = JourneyOutcome::Unfinished;
        j->ended = true;
        j->finishedAt = r.time;
    }
    Place(std::move(j), r.thread);
}

void ScreenJourneys::LateQueueLine(const PluginLine& l, const LogRecord& r) {
    const std::string addr(l.address);
    auto s = m_screens.find(addr);
    if (s == m_screens.end()) return;
    for (long thread : s->second.flushThreads) {
        auto t = m_flush.find(thread);
        if (t == m_flush.end() || !t->second.sending) continue;
        Journey& j = *t->second.sending;
        if (j.hostThread == r.thread && j.queuedAt.empty() && j.received) {
            j.queuedAt = r.time;
            j.waiting = l.number;
            return;
        }
    }
}

// Connect names the screen before it starts the device's flush thread.
void ScreenJourneys::OnConnecting(const PluginLine& l, const LogRecord& r) {
    PlaceOnConnect(r.thread, std::string(l.address));
}

void ScreenJourneys::OnConnected(const PluginLine& l, const LogRecord& r) {
    const std::string addr(l.address);
    PlaceOnConnect(r.thread, addr);
    if (addr.empty() || !Followed(addr)) return;
    if (Screen* s = ScreenOf(addr)) {
        ++s->connected;
        if (s->connected > 1) s->summary.sharedAddress = true;
    }
}

void ScreenJourneys::PlaceOnConnect(long thread, const std::string& addr) {
    if (addr.empty()) return;
    auto w = m_unplaced.find(thread);
    if (w == m_unplaced.end()) return;
    Waiting waiting = std::move(w->second);
    m_unplaced.erase(w);
    for (std::unique_ptr<Journey>& j : waiting) Attach(std::move(j), addr);
}

// The end of a device.

std::vector<std::unique_ptr<Journey>*> ScreenJourneys::LastWaiting(const std::string& addr, long thread, long n) {
    std::vector<std::unique_ptr<Journey>*> out;
    Waiting* list = nullptr;
    if (!addr.empty()) {
        auto s = m_screens.find(addr);
        if (s != m_screens.end()) list = &s->second.queued;
    } else {
        // A device never connected names no screen: its documents wait for a Connect.
        auto w = m_unplaced.find(thread);
        if (w == m_unplaced.end() && !m_unplaced.empty()) w = m_unplaced.begin();
        if (w != m_unplaced.end()) list = &w->second;
    }
    if (list == nullptr) return out;
    for (auto i = list->rbegin(); i != list->rend() && static_cast<long>(out.size()) < n; ++i) {
        if (!(*i)->ended) out.push_back(&*i);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// DisConnect left documents queued: the next Connect sends them. Told so if
// none does in the lines.
void ScreenJourneys::OnLeftQueued(const PluginLine& l, const LogRecord& r) {
    for (std::unique_ptr<Journey>* j : LastWaiting(std::string(l.address), r.thread, l.number)) {
        (*j)->leftQueuedAt = r.time;
    }
}

// DestroyInstance: the documents still queued are never sent.
void ScreenJourneys::OnDestroyedQueued(const PluginLine& l, const LogRecord& r) {
    const std::string addr(l.address);
    const std::vector<std::unique_ptr<Journey>*> last = LastWaiting(addr, r.thread, l.number);
    std::vector<std::unique_ptr<Journey>> dropped;
    for (std::unique_ptr<Journey>* j : last) dropped.push_back(std::move(*j));
    // Take the emptied places out of the lists they were in.
    auto tidy = [](Waiting& list) { list.remove_if([](const std::unique_ptr<Journey>& p) { return !p; }); };
    if (!addr.empty()) {
        auto s = m_screens.find(addr);
        if (s != m_screens.end()) tidy(s->second.queued);
    } else {
        for (auto w = m_unplaced.begin(); w != m_unplaced.end();) {
            tidy(w->second);
            w = w->second.empty() ? m_unplaced.erase(w) : std::next(w);
        }
    }
    // Those received before the lines read, as far as the line counts them.
    const long missing = std::min<long>(l.number - static_cast<long>(dropped.size()), kWaitingKept);
    if (!m_hasSince && !addr.empty() && (!m_hasUntil || LogTimeMicros(r.time) < m_until)) {
        for (long i = 0; i < missing; ++i) {
            std::unique_ptr<Journey> j(new Journey());
            j->screen = addr;
            dropped.push_back(std::move(j));
        }
    }
    for (std::unique_ptr<Journey>& j : dropped) {
        if (j->screen.empty()) j->screen = addr;
        j->stage.clear();
        j->failureLine = std::string(l.body.substr(0, 512));
        if (const Screen* s = m_screens.count(addr) ? &m_screens[addr] : nullptr) {
            if (s->summary.sharedAddress) {
                j->caveat = "more than one device at " + addr + ": the lines do not tell which of them held it";
            }
        }
        Finish(std::move(j), JourneyOutcome::Dropped, r.time);
    }
}

// The send of a screen, on its flush thread.

ScreenJourneys::FlushThread& ScreenJourneys::FlushThreadOf(long thread) {
    auto it = m_flush.find(thread);
    if (it != m_flush.end()) return it->second;
    if (m_flush.size() >= kThreadsKept) {
        // The longest-known thread without a send goes (a log without its threads' ends).
        for (auto i = m_flush.begin(); i != m_flush.end(); ++i) {
            if (!i->second.sending) {
                m_flush.erase(i);
                break;
            }
        }
        if (m_flush.size() >= kThreadsKept)
            LoseSend(m_flush.begin()->second, std::string(), "sending; no longer followed: too many threads");
        if (m_flush.size() >= kThreadsKept) m_flush.erase(m_flush.begin());
    }
    return m_flush[thread];
}

ScreenJourneys::FlushThread* ScreenJourneys::SendingOn(long flushThread, const std::string& addr) {
    auto t = m_flush.find(flushThread);
    if (t != m_flush.end() && t->second.sending) return &t->second;
    if (addr.empty()) return nullptr;
    // A line of the send on another thread than its start: the one send at addr.
    auto s = m_screens.find(addr);
    if (s == m_screens.end()) return nullptr;
    FlushThread* only = nullptr;
    for (long thread : s->second.flushThreads) {
        auto o = m_flush.find(thread);
        if (o == m_flush.end() || !o->second.sending) continue;
        if (only != nullptr) return nullptr;
        only = &o->second;
    }
    return only;
}

void ScreenJourneys::OnSendStart(const PluginLine& l, const LogRecord& r) {
    const std::string addr(l.address);
    if (!Followed(addr)) return;
    Screen* s = ScreenOf(addr);
    if (s == nullptr) return;
    FlushThread& t = FlushThreadOf(r.thread);
    if (t.sending) LoseSend(t, r.time, "sending; no outcome in the lines");
    if (t.screen != addr) {
        auto old = m_screens.find(t.screen);
        if (old != m_screens.end()) {
            std::vector<long>& v = old->second.flushThreads;
            v.erase(std::remove(v.begin(), v.end(), r.thread), v.end());
        }
        t.screen = addr;
    }
    if (std::find(s->flushThreads.begin(), s->flushThreads.end(), r.thread) == s->flushThreads.end()) {
        s->flushThreads.push_back(r.thread);
        ++s->summary.devices;
    }
    const bool shared = s->flushThreads.size() > 1 || s->connected > 1;
    if (shared) s->summary.sharedAddress = true;
    std::unique_ptr<Journey> j = NextToSend(*s, addr, r);
    if (!j) return;
    if (shared) {
        std::string threads;
        for (long f : s->flushThreads) threads += (threads.empty() ? "" : ", ") + std::to_string(f);
        j->caveat = "more than one device at " + addr + " (" + std::to_string(s->connected) +
                    " connected, flush threads seen: " + threads +
                    "): the lines do not tell which of them this document was handed to";
    }
    j->stage = "sending";
    j->sentAt = r.time;
    j->flushThread = r.thread;
    j->generation = std::string(l.text);
    j->sentLines = l.number;
    t.lastDeviceWarning.clear();
    t.sending = std::move(j);
}

// The end of the last send is not in the lines.
void ScreenJourneys::LoseSend(FlushThread& t, const std::string& at, const char* stage) {
    if (!t.sending) return;
    std::unique_ptr<Journey> lost = std::move(t.sending);
    lost->stage = stage;
    Finish(std::move(lost), JourneyOutcome::Unfinished, at);
}

std::unique_ptr<Journey> ScreenJourneys::NextToSend(Screen& s, const std::string& addr, const LogRecord& r) {
    if (s.queued.empty() && !OvertakenIntakeInto(s, addr)) ClaimUnplaced(addr);
    if (!s.queued.empty()) {
        std::unique_ptr<Journey> j = std::move(s.queued.front());
        s.queued.pop_front();
        return j;
    }
    // Received before the lines read: told when no --since leaves it out.
    std::unique_ptr<Journey> j(new Journey());
    j->screen = addr;
    j->told = !m_hasSince && (!m_hasUntil || LogTimeMicros(r.time) < m_until);
    if (j->told) j->number = ++s.summary.documents;
    return j;
}

// The intake writes its queue line after the push: the flush thread may
// take the document and start before that line. Such a document is still
// an open intake for this screen, the oldest of them.
bool ScreenJourneys::OvertakenIntakeInto(Screen& s, const std::string& addr) {
    auto oldest = m_intakes.end();
    for (auto i = m_intakes.begin(); i != m_intakes.end(); ++i) {
        const Journey& open = *i->second;
        if (open.screen == addr && open.carriesText && open.refusalCode.empty() &&
            (oldest == m_intakes.end() || LogTimeMicros(open.receivedAt) < LogTimeMicros(oldest->second->receivedAt))) {
            oldest = i;
        }
    }
    if (oldest == m_intakes.end()) return false;
    std::unique_ptr<Journey> j = std::move(oldest->second);
    m_intakes.erase(oldest);
    Attach(std::move(j), addr);
    return !s.queued.empty();
}

// A document handed over before any Connect on one thread, the device
// connected from another: the first send to a screen with nothing queued
// takes the oldest of them, and its thread's documents before it go to the
// same screen.
bool ScreenJourneys::ClaimUnplaced(const std::string& addr) {
    auto from = m_unplaced.end();
    Waiting::iterator claimed;
    int64_t oldestAt = 0;
    size_t threads = 0;
    for (auto w = m_unplaced.begin(); w != m_unplaced.end(); ++w) {
        for (auto i = w->second.begin(); i != w->second.end(); ++i) {
            if ((*i)->ended) continue;
            ++threads;
            const int64_t at = LogTimeMicros((*i)->receivedAt);
            if (from == m_unplaced.end() || at < oldestAt) {
                from = w;
                claimed = i;
                oldestAt = at;
            }
            break;
        }
    }
    if (from == m_unplaced.end()) return false;
    Journey& j = **claimed;
    j.caveat = "handed over before any Connect on thread " + std::to_string(from->first) + "; tied to " + addr +
               " by this send, the Connect being on another thread";
    if (threads > 1)
        j.caveat += " (documents of other threads wait too: the lines do not tell which was this device's)";
    Waiting taken;
    taken.splice(taken.begin(), from->second, from->second.begin(), std::next(claimed));
    if (from->second.empty()) m_unplaced.erase(from);
    for (std::unique_ptr<Journey>& t : taken) Attach(std::move(t), addr);
    return true;
}

const std::vector<uint8_t>& ScreenJourneys::FrameOf(std::string_view dump) {
    for (const Dump& d : m_dumps) {
        if (d.text.size() == dump.size() && d.text == dump) return d.frame;
    }
    if (dump.size() > kDumpKeptBytes) {
        m_largeFrame = FrameOfDump(dump);
        return m_largeFrame;
    }
    if (m_dumps.size() < kDumpsKept) m_dumps.emplace_back();
    Dump& d = m_dumps[m_nextDump++ % m_dumps.size()];
    d.frame = FrameOfDump(dump);
    d.text.assign(dump);
    return d.frame;
}

void ScreenJourneys::OnFrameDump(const PluginLine& l, const LogRecord& r) {
    if (FlushThread* t = SendingOn(r.thread, std::string())) t->sending->frame = FrameOf(l.text);
}

// The answer's first bytes (an answer's length), when they read; the time it came, whatever it holds.
void ScreenJourneys::OnAnswerDump(const PluginLine& l, const LogRecord& r) {
    FlushThread* t = SendingOn(r.thread, std::string());
    if (t == nullptr) return;
    std::vector<uint8_t> bytes;
    std::string error;
    if (ReadHexText(l.text.substr(0, 2 * FrameLimits::kScreenReplyLen), bytes, error)) t->sending->answer = bytes;
    t->sending->answeredAt = r.time;
}

void ScreenJourneys::OnTransportNote(const PluginLine& l, const LogRecord& r) {
    FlushThread* t = SendingOn(r.thread, std::string(l.address));
    if (t == nullptr) return;
    Journey& j = *t->sending;
    Keep(j.notes, l.text);
    j.hasNote = true;
    j.noteLine = l.line;
    j.noteWords = std::string(l.detail.substr(0, 256));
}

void ScreenJourneys::OnStepFailed(const PluginLine& l, const LogRecord& r) {
    FlushThread* t = SendingOn(r.thread, std::string(l.address));
    if (t == nullptr) return;
    Journey& j = *t->sending;
    j.failedStep = std::string(l.text);
    j.failureLine = std::string(l.body.substr(0, 512));
    bool named = false;
    j.failureCause = CauseOf(j, j.failedStep, named);
    j.causeText = named ? j.noteWords : std::string();
    if (!j.sentAt.empty()) j.failedAfterMicros = std::max<int64_t>(0, LogTimeMicros(r.time) - LogTimeMicros(j.sentAt));
}

// The plugin counts a send done once 18 bytes came back, whatever they hold:
// shown only when they are an answer of the screens (or when the lines do
// not hold the answer's dump at all: the plugin's word is all there is).
void ScreenJourneys::OnSendSucceeded(const PluginLine& l, const LogRecord& r) {
    FlushThread* t = SendingOn(r.thread, std::string(l.address));
    if (t == nullptr) return;
    Journey& j = *t->sending;
    const screen::AnswerInfo a = screen::DecodeAnswer(j.answer.data(), j.answer.size());
    if (a.ok || j.answeredAt.empty()) {
        EndSend(*t, JourneyOutcome::Shown, r.time);
        return;
    }
    j.answerError = j.answer.empty() ? "the answer's dump does not read" : a.error;
    EndSend(*t, JourneyOutcome::MalformedAnswer, r.time);
}

void ScreenJourneys::OnSendFailed(const PluginLine& l, const LogRecord& r) {
    FlushThread* t = SendingOn(r.thread, std::string(l.address));
    if (t == nullptr) return;
    if (t->sending->failedStep.empty()) t->sending->failedStep = "send";
    EndSend(*t, JourneyOutcome::Failed, r.time);
}

void ScreenJourneys::OnNotLaidOut(const PluginLine& l, const LogRecord& r) {
    FlushThread* t = SendingOn(r.thread, std::string(l.address));
    if (t == nullptr) return;
    Journey& j = *t->sending;
    j.failedStep = "layout";
    j.failureLine = std::string(l.body.substr(0, 512));
    if (!t->lastDeviceWarning.empty()) Keep(j.why, t->lastDeviceWarning);
    EndSend(*t, JourneyOutcome::NotLaidOut, r.time);
}

// The send ends with the outcome; only an answered one keeps its answer.
void ScreenJourneys::EndSend(FlushThread& t, JourneyOutcome outcome, const std::string& at) {
    std::unique_ptr<Journey> j = std::move(t.sending);
    if (outcome != JourneyOutcome::Shown && outcome != JourneyOutcome::MalformedAnswer) j->answer.clear();
    j->stage.clear();
    Finish(std::move(j), outcome, at);
}

// Dropped for want of memory: the document in the send, or else the first waiting.
void ScreenJourneys::OnBatchDropped(const PluginLine& l, const LogRecord& r) {
    const std::string addr(l.address);
    std::unique_ptr<Journey> j;
    if (FlushThread* t = SendingOn(r.thread, addr)) j = std::move(t->sending);
    if (!j) {
        auto s = m_screens.find(addr);
        if (s == m_screens.end() || s->second.queued.empty()) return;
        j = std::move(s->second.queued.front());
        s->second.queued.pop_front();
    }
    j->failedStep = "memory";
    j->failureLine = std::string(l.body.substr(0, 512));
    j->failureCause = "no memory";
    j->stage.clear();
    Finish(std::move(j), JourneyOutcome::Failed, r.time);
}

void ScreenJourneys::OnThreadEnd(const PluginLine&, const LogRecord& r) {
    auto t = m_flush.find(r.thread);
    if (t == m_flush.end()) return;
    LoseSend(t->second, r.time, "sending; the flush thread ended without its outcome");
    auto s = m_screens.find(t->second.screen);
    if (s != m_screens.end()) {
        std::vector<long>& v = s->second.flushThreads;
        v.erase(std::remove(v.begin(), v.end(), r.thread), v.end());
        if (s->second.connected > 0) --s->second.connected;
    }
    m_flush.erase(t);
}

void ScreenJourneys::End() {
    std::vector<std::unique_ptr<Journey>> rest;
    for (auto& i : m_intakes) rest.push_back(std::move(i.second));
    m_intakes.clear();
    for (auto& w : m_unplaced) {
        for (auto& j : w.second) rest.push_back(std::move(j));
    }
    m_unplaced.clear();
    for (std::unique_ptr<Journey>& j : rest) {
        // Handed over before a Connect that the lines do not hold: no screen known.
        if (!Followed(j->screen)) continue;
        JourneyOutcome outcome = j->ended ? j->outcome : JourneyOutcome::Unfinished;
        std::string at = j->finishedAt;
        if (!j->ended && !j->leftQueuedAt.empty()) {
            j->stage = "left queued at DisConnect; no Connect sent it in the lines";
            outcome = JourneyOutcome::LeftQueued;
            at = j->leftQueuedAt;
        } else if (!j->ended && j->stage == "queued") {
            j->stage = "queued before any Connect";
        }
        Finish(std::move(j), outcome, at);
    }
    for (auto& t : m_flush) {
        if (t.second.sending) Finish(std::move(t.second.sending), JourneyOutcome::Unfinished, std::string());
    }
    m_flush.clear();
    for (auto& s : m_screens) {
        while (!s.second.queued.empty()) {
            std::unique_ptr<Journey> j = std::move(s.second.queued.front());
            s.second.queued.pop_front();
            if (!j->leftQueuedAt.empty()) {
                j->stage = "left queued at DisConnect; no Connect sent it in the lines";
                const std::string at = j->leftQueuedAt;
                Finish(std::move(j), JourneyOutcome::LeftQueued, at);
                continue;
            }
            Finish(std::move(j), JourneyOutcome::Unfinished, std::string());
        }
    }
}

std::vector<ScreenSummary> ScreenJourneys::Summaries() const {
    std::vector<ScreenSummary> out;
    for (const auto& s : m_screens) out.push_back(s.second.summary);
    return out;
}

}  // namespace ledctl
