#include "screen_journeys.h"

#include <algorithm>

#include "frame_stream.h"
#include "hex_text.h"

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
    {
        ScreenSummary& s = ScreenOf(j->screen).summary;
        if (j->number == 0) j->number = ++s.documents;  // never placed on a screen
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
        if (outcome == JourneyOutcome::Shown) {
            s.lastAnswerAt = j->answeredAt;
            s.lastAnswer = j->answer;
        }
    }
    m_finished(*j);
    if (outcome == JourneyOutcome::Shown) {
        ScreenSummary& s = ScreenOf(j->screen).summary;
        s.lastShown = std::shared_ptr<const Journey>(std::move(j));
    }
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

void ScreenJourneys::CloseIntake(long thread, const std::string& at) {
    auto it = m_intakes.find(thread);
    if (it == m_intakes.end()) return;
    std::unique_ptr<Journey> j = std::move(it->second);
    m_intakes.erase(it);
    // Its end is not in the lines: another document came on the same thread first.
    j->stage = "received; the lines of its intake end there";
    j->outcome = JourneyOutcome::Unfinished;
    j->finishedAt = at;
    Place(std::move(j), thread);
}

void ScreenJourneys::StartSend(const PluginLine& l, const LogRecord& r) {
    const std::string addr(l.address);
    m_flushThreads[r.thread] = addr;
    if (!Followed(addr)) return;
    Screen& s = ScreenOf(addr);
    if (s.sending) {
        // The end of the last send is not in the lines.
        std::unique_ptr<Journey> lost = std::move(s.sending);
        lost->stage = "sending; no outcome in the lines";
        Finish(std::move(lost), JourneyOutcome::Unfinished, r.time);
    }
    std::unique_ptr<Journey> j;
    // The intake writes its queue line after the push: the flush thread may
    // take the document and start before that line. Such a document is still
    // an open intake for this screen, the oldest of them.
    auto adopted = m_intakes.end();
    if (s.queued.empty()) {
        for (auto i = m_intakes.begin(); i != m_intakes.end(); ++i) {
            const Journey& open = *i->second;
            if (open.screen == addr && open.carriesText && open.refusalCode.empty() &&
                (adopted == m_intakes.end() || open.receivedAt < adopted->second->receivedAt)) {
                adopted = i;
            }
        }
    }
    if (!s.queued.empty()) {
        j = std::move(s.queued.front());
        s.queued.pop_front();
    } else if (adopted != m_intakes.end()) {
        j = std::move(adopted->second);
        m_intakes.erase(adopted);
        j->number = ++s.summary.documents;
    } else {
        if (m_windowOver) return;  // received after the window, or before the lines read
        j.reset(new Journey());
        j->screen = addr;
        j->number = ++s.summary.documents;
    }
    j->stage = "sending";
    j->sentAt = r.time;
    j->flushThread = r.thread;
    j->generation = std::string(l.text);
    j->sentLines = l.number;
    s.lastDeviceWarning.clear();
    s.sending = std::move(j);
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
    const std::string addr(l.address);
    auto intake = m_intakes.find(r.thread);
    Journey* open = intake != m_intakes.end() ? intake->second.get() : nullptr;
    auto sendingOn = [&](const std::string& screen) -> Screen* {
        auto s = m_screens.find(screen);
        return s != m_screens.end() && s->second.sending ? &s->second : nullptr;
    };
    auto sendingOfThread = [&]() -> Screen* {
        auto t = m_flushThreads.find(r.thread);
        return t == m_flushThreads.end() ? nullptr : sendingOn(t->second);
    };
    switch (l.event) {
        case PluginEvent::Received: {
            CloseIntake(r.thread, r.time);
            if (m_windowOver) break;
            std::unique_ptr<Journey> j(new Journey());
            j->screen = addr;
            j->received = true;
            j->receivedAt = r.time;
            j->hostThread = r.thread;
            j->stage = "received";
            j->documentBytes = l.text.size();
            if (m_options.keepDocuments) j->document.assign(l.text.substr(0, kDocumentKept));
            m_intakes[r.thread] = std::move(j);
            break;
        }
        case PluginEvent::LineText:
            if (open != nullptr) {
                ++open->lineCount;
                if (!l.text.empty()) open->carriesText = true;
                if (open->lines.size() < kLinesKept) open->lines.emplace_back(l.text.substr(0, 512));
            }
            break;
        case PluginEvent::DeviceWarning:
            if (open != nullptr &&
                (StartsWith(l.text, "param is err") || StartsWith(l.text, "show content is empty"))) {
                Keep(open->why, l.text);
            } else if (Screen* s = sendingOn(addr)) {
                if (StartsWith(l.text, "param is err") || StartsWith(l.text, "show content is empty"))
                    s->lastDeviceWarning = std::string(l.text);
            }
            break;
        case PluginEvent::ParserCode:
            if (open != nullptr) open->refusalCode = std::string(l.text);
            break;
        case PluginEvent::ErrorCode:
            if (l.function == "SetRemoteConfig" && !m_windowOver) {
                // No document at all (a null one): refused before any receipt line.
                std::unique_ptr<Journey> j(new Journey());
                j->hostThread = r.thread;
                j->refusalCode = std::string(l.text);
                Keep(j->why, l.detail);
                j->outcome = JourneyOutcome::Refused;
                j->finishedAt = r.time;
                Place(std::move(j), r.thread);
            }
            break;
        case PluginEvent::Refused:
        case PluginEvent::IntakeFailed:
            if (open != nullptr) {
                std::unique_ptr<Journey> j = std::move(intake->second);
                m_intakes.erase(intake);
                if (l.event == PluginEvent::IntakeFailed) Keep(j->why, "SetRemoteConfig fail! " + std::string(l.text));
                j->outcome = JourneyOutcome::Refused;
                j->finishedAt = r.time;
                Place(std::move(j), r.thread);
            }
            break;
        case PluginEvent::Queued:
            if (open == nullptr) {
                // A document whose send began before this line: its queue line comes late.
                auto s = m_screens.find(addr);
                if (s != m_screens.end() && s->second.sending && s->second.sending->hostThread == r.thread &&
                    s->second.sending->queuedAt.empty() && s->second.sending->received) {
                    s->second.sending->queuedAt = r.time;
                    s->second.sending->waiting = l.number;
                }
            } else {
                std::unique_ptr<Journey> j = std::move(intake->second);
                m_intakes.erase(intake);
                if (j->screen.empty()) j->screen = addr;
                j->queuedAt = r.time;
                j->waiting = l.number;
                if (!j->carriesText) {
                    // Accepted without text: nothing is queued, nothing is sent.
                    j->stage = "accepted without text: nothing queued";
                    j->outcome = JourneyOutcome::Unfinished;
                    j->finishedAt = r.time;
                } else {
                    j->stage = "queued";
                }
                Place(std::move(j), r.thread);
            }
            break;
        case PluginEvent::Connecting:
        case PluginEvent::Connected: {
            // Connect names the screen before it starts the device's flush thread.
            if (addr.empty()) break;
            auto w = m_unplaced.find(r.thread);
            if (w == m_unplaced.end()) break;
            std::deque<std::unique_ptr<Journey>> waiting = std::move(w->second);
            m_unplaced.erase(w);
            for (std::unique_ptr<Journey>& j : waiting) Attach(std::move(j), addr);
            break;
        }
        case PluginEvent::SendStart:
            StartSend(l, r);
            break;
        case PluginEvent::FrameDump:
            if (Screen* s = sendingOfThread()) s->sending->frame = FrameOfDump(l.text);
            break;
        case PluginEvent::AnswerDump:
            if (Screen* s = sendingOfThread()) {
                std::vector<uint8_t> bytes;
                std::string error;
                const std::string_view head = l.text.substr(0, 2 * 18);
                if (ReadHexText(head, bytes, error)) s->sending->answer = bytes;
                s->sending->answeredAt = r.time;
            }
            break;
        case PluginEvent::TransportNote:
            if (Screen* s = sendingOfThread()) Keep(s->sending->notes, l.text);
            break;
        case PluginEvent::StepFailed:
            if (Screen* s = sendingOn(addr)) {
                s->sending->failedStep = std::string(l.text);
                s->sending->failureLine = std::string(l.body);
            }
            break;
        case PluginEvent::SendSucceeded:
        case PluginEvent::SendFailed:
        case PluginEvent::NotLaidOut:
            if (Screen* s = sendingOn(addr)) {
                std::unique_ptr<Journey> j = std::move(s->sending);
                JourneyOutcome outcome = JourneyOutcome::Shown;
                if (l.event == PluginEvent::SendFailed) {
                    outcome = JourneyOutcome::Failed;
                    if (j->failedStep.empty()) j->failedStep = "send";
                } else if (l.event == PluginEvent::NotLaidOut) {
                    outcome = JourneyOutcome::NotLaidOut;
                    j->failedStep = "layout";
                    j->failureLine = std::string(l.body);
                    if (!s->lastDeviceWarning.empty()) Keep(j->why, s->lastDeviceWarning);
                }
                if (outcome != JourneyOutcome::Shown) j->answer.clear();
                j->stage.clear();
                Finish(std::move(j), outcome, r.time);
            }
            break;
        case PluginEvent::BatchDropped: {
            if (!Followed(addr)) break;
            Screen& s = ScreenOf(addr);
            std::unique_ptr<Journey> j;
            if (s.sending) {
                j = std::move(s.sending);
            } else if (!s.queued.empty()) {
                j = std::move(s.queued.front());
                s.queued.pop_front();
            } else {
                break;
            }
            j->failedStep = "memory";
            j->failureLine = std::string(l.body);
            j->stage.clear();
            Finish(std::move(j), JourneyOutcome::Failed, r.time);
            break;
        }
        case PluginEvent::ThreadEnd:
            m_flushThreads.erase(r.thread);
            break;
        default:
            break;
    }
    return true;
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
