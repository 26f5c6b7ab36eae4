#include "screen_journeys.h"

#include <algorithm>

#include "frame_stream.h"
#include "hex_text.h"
#include "Tarvel/FrameLimits.h"

namespace ledctl {
namespace {

// After --until, the sends already under way are followed this long at most.
constexpr int64_t kFollowSeconds = 60;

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

void Count(ScreenSummary& s, JourneyOutcome outcome) {
    switch (outcome) {
        case JourneyOutcome::Shown:
            ++s.shown;
            break;
        case JourneyOutcome::Refused:
            ++s.refused;
            break;
        case JourneyOutcome::NotLaidOut:
        case JourneyOutcome::Failed:
            ++s.failed;
            break;
        default:
            ++s.unfinished;
            break;
    }
}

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
        default:
            return "unfinished";
    }
}

ScreenJourneys::ScreenJourneys(JourneyOptions options, Finished finished)
    : m_options(std::move(options)), m_finished(std::move(finished)) {
    if (!m_options.until.empty()) m_windowEnd = LogTimeSeconds(m_options.until) + kFollowSeconds;
}

bool ScreenJourneys::Followed(const std::string& screen) const {
    return m_options.screens.empty() || m_options.screens.count(screen) != 0;
}

ScreenJourneys::Screen& ScreenJourneys::ScreenOf(const std::string& addr) {
    Screen& s = m_screens[addr];
    s.summary.screen = addr;
    return s;
}

void ScreenJourneys::Finish(std::unique_ptr<Journey> j, JourneyOutcome outcome, const std::string& at) {
    j->outcome = outcome;
    j->finishedAt = at;
    ScreenSummary& s = ScreenOf(j->screen).summary;
    if (j->number == 0) j->number = ++s.documents;  // never placed on a screen
    Count(s, outcome);
    if (outcome == JourneyOutcome::Shown) {
        s.lastAnswerAt = j->answeredAt;
        s.lastAnswer = j->answer;
    }
    m_finished(*j);
    if (outcome == JourneyOutcome::Shown) s.lastShown = std::shared_ptr<const Journey>(std::move(j));
}

void ScreenJourneys::Attach(std::unique_ptr<Journey> j, const std::string& addr) {
    if (!Followed(addr)) return;
    j->screen = addr;
    Screen& s = ScreenOf(addr);
    j->number = ++s.summary.documents;
    if (j->outcome != JourneyOutcome::Unfinished) {
        const JourneyOutcome outcome = j->outcome;
        const std::string at = j->finishedAt;
        Finish(std::move(j), outcome, at);
        return;
    }
    s.queued.push_back(std::move(j));
    if (s.queued.size() > kWaitingKept) {
        std::unique_ptr<Journey> oldest = std::move(s.queued.front());
        s.queued.pop_front();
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
    std::deque<std::unique_ptr<Journey>>& waiting = m_unplaced[thread];
    waiting.push_back(std::move(j));
    if (waiting.size() > kWaitingKept) {
        std::unique_ptr<Journey> oldest = std::move(waiting.front());
        waiting.pop_front();
        if (oldest->outcome == JourneyOutcome::Unfinished) oldest->stage = "queued before any Connect";
        const JourneyOutcome outcome = oldest->outcome;
        const std::string at = oldest->finishedAt.empty() ? oldest->receivedAt : oldest->finishedAt;
        Finish(std::move(oldest), outcome, at);
    }
}

bool ScreenJourneys::InProgress() const {
    if (!m_intakes.empty()) return true;
    for (const auto& s : m_screens) {
        if (s.second.sending || !s.second.queued.empty()) return true;
    }
    for (const auto& w : m_unplaced) {
        for (const auto& j : w.second) {
            if (j->outcome == JourneyOutcome::Unfinished) return true;
        }
    }
    return false;
}

bool ScreenJourneys::Take(const LogRecord& r) {
    if (!m_options.since.empty() && r.time < m_options.since) return true;
    if (!m_options.until.empty() && !(r.time < m_options.until)) {
        m_windowOver = true;
        if (!InProgress() || LogTimeSeconds(r.time) > m_windowEnd) return false;
    }
    const PluginLine l = ReadPluginLine(r.message);
    if (const Handler handle = HandlerOf(l.event)) (this->*handle)(l, r);
    return true;
}

ScreenJourneys::Handler ScreenJourneys::HandlerOf(PluginEvent event) {
    static const std::map<PluginEvent, Handler> kHandlers = {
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
    const auto it = kHandlers.find(event);
    return it == kHandlers.end() ? nullptr : it->second;  // a line of no interest here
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
    j->finishedAt = r.time;
    Place(std::move(j), r.thread);
}

void ScreenJourneys::OnReceived(const PluginLine& l, const LogRecord& r) {
    CloseIntake(r.thread, r.time);
    if (m_windowOver) return;
    std::unique_ptr<Journey> j(new Journey());
    j->screen = std::string(l.address);
    j->received = true;
    j->receivedAt = r.time;
    j->hostThread = r.thread;
    j->stage = "received";
    j->documentBytes = l.text.size();
    if (m_options.keepDocuments) j->document.assign(l.text.substr(0, kDocumentKept));
    m_intakes[r.thread] = std::move(j);
}

void ScreenJourneys::OnLineText(const PluginLine& l, const LogRecord& r) {
    Journey* open = OpenIntake(r.thread);
    if (open == nullptr) return;
    ++open->lineCount;
    if (!l.text.empty()) open->carriesText = true;
    if (open->lines.size() < kLinesKept) open->lines.emplace_back(l.text.substr(0, 512));
}

// The reason a line cannot be laid out: of a document in its intake, or kept
// for the send in progress in case it lays nothing out.
void ScreenJourneys::OnDeviceWarning(const PluginLine& l, const LogRecord& r) {
    if (!IsLayoutWarning(l.text)) return;
    if (Journey* open = OpenIntake(r.thread)) {
        Keep(open->why, l.text);
    } else if (Screen* s = SendingTo(std::string(l.address))) {
        s->lastDeviceWarning = std::string(l.text);
    }
}

void ScreenJourneys::OnParserCode(const PluginLine& l, const LogRecord& r) {
    if (Journey* open = OpenIntake(r.thread)) open->refusalCode = std::string(l.text);
}

void ScreenJourneys::OnErrorCode(const PluginLine& l, const LogRecord& r) {
    if (l.function != "SetRemoteConfig" || m_windowOver) return;
    // No document at all (a null one): refused before any receipt line.
    std::unique_ptr<Journey> j(new Journey());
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
        j->finishedAt = r.time;
    }
    Place(std::move(j), r.thread);
}

void ScreenJourneys::LateQueueLine(const PluginLine& l, const LogRecord& r) {
    Screen* s = SendingTo(std::string(l.address));
    if (s == nullptr) return;
    Journey& j = *s->sending;
    if (j.hostThread == r.thread && j.queuedAt.empty() && j.received) {
        j.queuedAt = r.time;
        j.waiting = l.number;
    }
}

// Connect names the screen before it starts the device's flush thread.
void ScreenJourneys::OnConnecting(const PluginLine& l, const LogRecord& r) {
    PlaceOnConnect(r.thread, std::string(l.address));
}

void ScreenJourneys::OnConnected(const PluginLine& l, const LogRecord& r) {
    PlaceOnConnect(r.thread, std::string(l.address));
}

void ScreenJourneys::PlaceOnConnect(long thread, const std::string& addr) {
    if (addr.empty()) return;
    auto w = m_unplaced.find(thread);
    if (w == m_unplaced.end()) return;
    std::deque<std::unique_ptr<Journey>> waiting = std::move(w->second);
    m_unplaced.erase(w);
    for (std::unique_ptr<Journey>& j : waiting) Attach(std::move(j), addr);
}

// The send of a screen, on its flush thread.

ScreenJourneys::Screen* ScreenJourneys::SendingTo(const std::string& addr) {
    auto s = m_screens.find(addr);
    return s != m_screens.end() && s->second.sending ? &s->second : nullptr;
}

ScreenJourneys::Screen* ScreenJourneys::SendingOn(long flushThread) {
    auto t = m_flushThreads.find(flushThread);
    return t == m_flushThreads.end() ? nullptr : SendingTo(t->second);
}

void ScreenJourneys::OnSendStart(const PluginLine& l, const LogRecord& r) {
    const std::string addr(l.address);
    m_flushThreads[r.thread] = addr;
    if (!Followed(addr)) return;
    Screen& s = ScreenOf(addr);
    if (s.sending) LoseSend(s, r.time);
    std::unique_ptr<Journey> j = NextToSend(s, addr);
    if (!j) return;
    j->stage = "sending";
    j->sentAt = r.time;
    j->flushThread = r.thread;
    j->generation = std::string(l.text);
    j->sentLines = l.number;
    s.lastDeviceWarning.clear();
    s.sending = std::move(j);
}

// A new send began: the end of the last one is not in the lines.
void ScreenJourneys::LoseSend(Screen& s, const std::string& at) {
    std::unique_ptr<Journey> lost = std::move(s.sending);
    lost->stage = "sending; no outcome in the lines";
    Finish(std::move(lost), JourneyOutcome::Unfinished, at);
}

std::unique_ptr<Journey> ScreenJourneys::NextToSend(Screen& s, const std::string& addr) {
    if (!s.queued.empty()) {
        std::unique_ptr<Journey> j = std::move(s.queued.front());
        s.queued.pop_front();
        return j;
    }
    std::unique_ptr<Journey> j = OvertakenIntake(addr);
    if (!j) {
        if (m_windowOver) return nullptr;  // received after the window, or before the lines read
        j.reset(new Journey());
        j->screen = addr;
    }
    j->number = ++s.summary.documents;
    return j;
}

// The intake writes its queue line after the push: the flush thread may
// take the document and start before that line. Such a document is still
// an open intake for this screen, the oldest of them.
std::unique_ptr<Journey> ScreenJourneys::OvertakenIntake(const std::string& addr) {
    auto oldest = m_intakes.end();
    for (auto i = m_intakes.begin(); i != m_intakes.end(); ++i) {
        const Journey& open = *i->second;
        if (open.screen == addr && open.carriesText && open.refusalCode.empty() &&
            (oldest == m_intakes.end() || open.receivedAt < oldest->second->receivedAt)) {
            oldest = i;
        }
    }
    if (oldest == m_intakes.end()) return nullptr;
    std::unique_ptr<Journey> j = std::move(oldest->second);
    m_intakes.erase(oldest);
    return j;
}

void ScreenJourneys::OnFrameDump(const PluginLine& l, const LogRecord& r) {
    if (Screen* s = SendingOn(r.thread)) s->sending->frame = FrameOfDump(l.text);
}

// The answer's first bytes (an answer's length), when they read; the time it came, whatever it holds.
void ScreenJourneys::OnAnswerDump(const PluginLine& l, const LogRecord& r) {
    Screen* s = SendingOn(r.thread);
    if (s == nullptr) return;
    std::vector<uint8_t> bytes;
    std::string error;
    if (ReadHexText(l.text.substr(0, 2 * FrameLimits::kScreenReplyLen), bytes, error)) s->sending->answer = bytes;
    s->sending->answeredAt = r.time;
}

void ScreenJourneys::OnTransportNote(const PluginLine& l, const LogRecord& r) {
    if (Screen* s = SendingOn(r.thread)) Keep(s->sending->notes, l.text);
}

void ScreenJourneys::OnStepFailed(const PluginLine& l, const LogRecord&) {
    if (Screen* s = SendingTo(std::string(l.address))) {
        s->sending->failedStep = std::string(l.text);
        s->sending->failureLine = std::string(l.body);
    }
}

void ScreenJourneys::OnSendSucceeded(const PluginLine& l, const LogRecord& r) {
    if (Screen* s = SendingTo(std::string(l.address))) EndSend(*s, JourneyOutcome::Shown, r.time);
}

void ScreenJourneys::OnSendFailed(const PluginLine& l, const LogRecord& r) {
    Screen* s = SendingTo(std::string(l.address));
    if (s == nullptr) return;
    if (s->sending->failedStep.empty()) s->sending->failedStep = "send";
    EndSend(*s, JourneyOutcome::Failed, r.time);
}

void ScreenJourneys::OnNotLaidOut(const PluginLine& l, const LogRecord& r) {
    Screen* s = SendingTo(std::string(l.address));
    if (s == nullptr) return;
    Journey& j = *s->sending;
    j.failedStep = "layout";
    j.failureLine = std::string(l.body);
    if (!s->lastDeviceWarning.empty()) Keep(j.why, s->lastDeviceWarning);
    EndSend(*s, JourneyOutcome::NotLaidOut, r.time);
}

// The send ends with the outcome; only a shown frame keeps its answer.
void ScreenJourneys::EndSend(Screen& s, JourneyOutcome outcome, const std::string& at) {
    std::unique_ptr<Journey> j = std::move(s.sending);
    if (outcome != JourneyOutcome::Shown) j->answer.clear();
    j->stage.clear();
    Finish(std::move(j), outcome, at);
}

// Dropped for want of memory: the document in the send, or else the first waiting.
void ScreenJourneys::OnBatchDropped(const PluginLine& l, const LogRecord& r) {
    const std::string addr(l.address);
    if (!Followed(addr)) return;
    Screen& s = ScreenOf(addr);
    std::unique_ptr<Journey> j = std::move(s.sending);
    if (!j && !s.queued.empty()) {
        j = std::move(s.queued.front());
        s.queued.pop_front();
    }
    if (!j) return;
    j->failedStep = "memory";
    j->failureLine = std::string(l.body);
    j->stage.clear();
    Finish(std::move(j), JourneyOutcome::Failed, r.time);
}

void ScreenJourneys::OnThreadEnd(const PluginLine&, const LogRecord& r) { m_flushThreads.erase(r.thread); }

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
        if (j->outcome == JourneyOutcome::Unfinished && j->stage == "queued") j->stage = "queued before any Connect";
        const JourneyOutcome outcome = j->outcome;
        const std::string at = j->finishedAt;
        Finish(std::move(j), outcome, at);
    }
    for (auto& s : m_screens) {
        if (s.second.sending) Finish(std::move(s.second.sending), JourneyOutcome::Unfinished, std::string());
        while (!s.second.queued.empty()) {
            std::unique_ptr<Journey> j = std::move(s.second.queued.front());
            s.second.queued.pop_front();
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
