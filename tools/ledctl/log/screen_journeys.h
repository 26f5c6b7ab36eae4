// The journeys of documents through the plugin, followed in its log lines:
// each document from its receipt on a host thread to its refusal, or through
// the queue and a device's flush thread to the screen's answer, the step that
// failed, or the end of the device (DisConnect leaves it queued,
// DestroyInstance drops it). Lines of several devices interleave: a send is
// followed on its device's flush thread (the thread id of each record), an
// intake on the host thread that hands the document over, and the queue
// between them by the address the lines name. Two devices on one address
// share that queue: the lines do not say which of them a document was handed
// to, and each journey taken from such a queue says so.
//
// A journey is handed on as soon as it ends, and nothing of it is kept then
// but counts. What is kept meanwhile is one open intake per host thread, the
// documents waiting per screen, the send in progress per flush thread, and
// per screen its counts, its last answer and the last frame it showed: a
// fixed cost per screen, for at most kScreensKept screens. The lines of
// further screens are passed over, and counted (PastBound).
#ifndef LEDCTL_SCREEN_JOURNEYS_H
#define LEDCTL_SCREEN_JOURNEYS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "log_record.h"
#include "plugin_log_line.h"

namespace ledctl {

enum class JourneyOutcome {
    Shown,            // the screen answered with a well-formed answer
    Refused,          // the plugin refused the document
    NotLaidOut,       // accepted, then its lines could not be laid out: nothing sent
    Failed,           // not delivered: the step that failed tells where, its cause why
    MalformedAnswer,  // the screen answered, but not with an answer of the screens: not shown
    Dropped,          // DestroyInstance dropped it from the queue: never sent
    LeftQueued,       // DisConnect left it queued, and no later Connect sent it in the lines
    Unfinished,       // the log ends before its end
};
constexpr size_t kOutcomes = 8;

const char* OutcomeName(JourneyOutcome o);

constexpr size_t kLinesKept = 32;        // line texts kept of a document
constexpr size_t kNotesKept = 8;         // reasons and transport notes kept of a journey
constexpr size_t kWaitingKept = 4096;    // documents followed while they wait, per screen or thread
constexpr size_t kDocumentKept = 65536;  // document bytes kept while it travels, when asked for
constexpr size_t kScreensKept = 65536;   // screens followed; the lines of further ones are passed over
constexpr size_t kThreadsKept = 65536;   // threads followed at once (host threads with an intake, flush threads)

struct Journey {
    std::string screen;  // the address; empty while unknown
    size_t number = 0;   // the document's number on its screen, from 1
    JourneyOutcome outcome = JourneyOutcome::Unfinished;
    std::string stage;   // Unfinished: where it stopped ("received", "queued", "sending")
    bool told = true;    // received in the window asked for: told and counted
    bool ended = false;  // its end is known before it reaches a screen (refused, nothing queued)

    bool received = false;  // its receipt is in the lines read
    std::string receivedAt;
    long hostThread = 0;
    size_t documentBytes = 0;
    std::string document;            // its first kDocumentKept bytes, when asked for
    std::vector<std::string> lines;  // the parser's text of each line (GB2312)
    size_t lineCount = 0;
    bool carriesText = false;  // a line has text: the document is queued

    std::string refusalCode;       // "0x04335385"
    std::vector<std::string> why;  // the reasons the lines give
    std::string queuedAt;
    long waiting = 0;          // documents in the queue once it was queued
    std::string leftQueuedAt;  // DisConnect left it queued then

    std::string sentAt;
    long flushThread = 0;
    std::string generation;  // "V5", "V6"
    long sentLines = 0;
    std::vector<uint8_t> frame;  // the bytes a screen takes, from the dump

    std::string answeredAt;
    std::vector<uint8_t> answer;  // the first 18 bytes of the answer buffer
    std::string answerError;      // MalformedAnswer: what is wrong with it

    std::string failedStep;          // "Connect", "SendData", "RecvData", "send", "layout", "memory"
    std::string failureLine;         // the line that names it (Dropped: the line that drops it)
    std::string failureCause;        // Failed: "refused", "timed out", "reset", "closed", "no descriptor", ...
    std::string causeText;           // the system's words the transport gives ("Connection reset by peer")
    int64_t failedAfterMicros = -1;  // from the send's first line to the step's failure
    std::vector<std::string> notes;  // the transport's lines before it
    std::string finishedAt;

    // Where the lines cannot tell which device it went to, or tie it to its
    // screen only by its send: why, in words.
    std::string caveat;

    // The last transport note, as read (what the failed step's cause comes from).
    LogLines::Line noteLine = LogLines::Line::Received;
    std::string noteWords;
    bool hasNote = false;
};

// The last frame a screen showed, as much as the summary tells of it.
struct LastShown {
    size_t number = 0;
    std::string at;
    std::vector<uint8_t> frame;  // at most FrameLimits::kFrameBufferSize bytes
    int width = 0, height = 0;   // its document's size (0: not known), to draw a V5 frame on
};

struct ScreenSummary {
    std::string screen;
    size_t documents = 0;
    size_t outcomes[kOutcomes] = {};  // by JourneyOutcome
    size_t wellFormedAnswers = 0, malformedAnswers = 0;
    size_t devices = 0;          // the flush threads seen sending to it
    bool sharedAddress = false;  // two devices or more on it at once: the lines do not tell them apart
    std::string lastAnswerAt;
    std::vector<uint8_t> lastAnswer;
    std::shared_ptr<const LastShown> lastShown;

    size_t Count(JourneyOutcome o) const { return outcomes[static_cast<size_t>(o)]; }
};

// What was passed over past kScreensKept screens.
struct PastBound {
    uint64_t lines = 0;      // lines naming a screen that is not followed
    uint64_t documents = 0;  // documents among them
    std::string first;       // the first such screen
};

struct JourneyOptions {
    std::string since, until;       // the window of receipt (in a form ReadLogTime takes; empty: open)
    std::set<std::string> screens;  // empty: every screen
    bool keepDocuments = false;     // keep each document's text while it travels (to draw V5 frames on its size)
    // The screen size a document gives (its width and height); false without one.
    std::function<bool(const std::string& document, int& width, int& height)> documentSize;
};

class ScreenJourneys {
public:
    using Finished = std::function<void(const Journey&)>;
    ScreenJourneys(JourneyOptions options, Finished finished);

    // Takes one record. Every record is read, whatever its time: the window
    // chooses the documents told, not the lines read.
    void Take(const LogRecord& record);
    // Hands on every journey still open.
    void End();

    // The screens in address order, as far as they were followed.
    std::vector<ScreenSummary> Summaries() const;
    const PastBound& Passed() const { return m_pastBound; }

private:
    struct Screen {
        ScreenSummary summary;
        std::list<std::unique_ptr<Journey>> queued;
        std::vector<long> flushThreads;  // the flush threads sending to it, till each ends
        int connected = 0;               // Connects to it, less its flush threads that ended
    };
    struct FlushThread {
        std::string screen;
        std::unique_ptr<Journey> sending;
        std::string lastDeviceWarning;  // of the send in progress
    };
    using Waiting = std::list<std::unique_ptr<Journey>>;

    // One handler per event of a plugin line; HandlerOf picks it.
    using Handler = void (ScreenJourneys::*)(const PluginLine& l, const LogRecord& r);
    static Handler HandlerOf(PluginEvent event);

    // The host thread's lines of a document's intake.
    void OnReceived(const PluginLine& l, const LogRecord& r);
    void OnLineText(const PluginLine& l, const LogRecord& r);
    void OnDeviceWarning(const PluginLine& l, const LogRecord& r);
    void OnParserCode(const PluginLine& l, const LogRecord& r);
    void OnErrorCode(const PluginLine& l, const LogRecord& r);
    void OnRefused(const PluginLine& l, const LogRecord& r);
    void OnIntakeFailed(const PluginLine& l, const LogRecord& r);
    void OnQueued(const PluginLine& l, const LogRecord& r);
    void OnConnecting(const PluginLine& l, const LogRecord& r);
    void OnConnected(const PluginLine& l, const LogRecord& r);
    // The end of a device: DisConnect, DestroyInstance.
    void OnLeftQueued(const PluginLine& l, const LogRecord& r);
    void OnDestroyedQueued(const PluginLine& l, const LogRecord& r);
    // The flush thread's lines of a send.
    void OnSendStart(const PluginLine& l, const LogRecord& r);
    void OnFrameDump(const PluginLine& l, const LogRecord& r);
    void OnAnswerDump(const PluginLine& l, const LogRecord& r);
    void OnTransportNote(const PluginLine& l, const LogRecord& r);
    void OnStepFailed(const PluginLine& l, const LogRecord& r);
    void OnSendSucceeded(const PluginLine& l, const LogRecord& r);
    void OnSendFailed(const PluginLine& l, const LogRecord& r);
    void OnNotLaidOut(const PluginLine& l, const LogRecord& r);
    void OnBatchDropped(const PluginLine& l, const LogRecord& r);
    void OnThreadEnd(const PluginLine& l, const LogRecord& r);

    bool Followed(const std::string& screen) const;
    bool InWindow(const std::string& time) const;
    // The screen at addr; null past kScreensKept screens (the line is counted as passed over).
    Screen* ScreenOf(const std::string& addr);
    void Finish(std::unique_ptr<Journey> j, JourneyOutcome outcome, const std::string& at);
    // A journey whose intake ended: to its screen, or to wait for its thread's Connect.
    void Place(std::unique_ptr<Journey> j, long thread);
    void Attach(std::unique_ptr<Journey> j, const std::string& addr);

    // The open intake of a host thread (null without one), and the same taken out of the intakes.
    Journey* OpenIntake(long thread);
    std::unique_ptr<Journey> TakeIntake(long thread);
    void CloseIntake(long thread, const std::string& at);
    void Refuse(std::unique_ptr<Journey> j, const LogRecord& r);
    // The queue line of a document whose send began before it.
    void LateQueueLine(const PluginLine& l, const LogRecord& r);
    // The documents of a thread handed over before Connect, to the screen it names.
    void PlaceOnConnect(long thread, const std::string& addr);
    // The waiting documents an end of a device names: the last n of its screen's queue.
    std::vector<std::unique_ptr<Journey>*> LastWaiting(const std::string& addr, long thread, long n);

    // The send in progress on a flush thread or, when that thread has none, the
    // only one at addr; null without one.
    FlushThread* SendingOn(long flushThread, const std::string& addr);
    FlushThread& FlushThreadOf(long thread);
    void LoseSend(FlushThread& t, const std::string& at, const char* stage);
    // The document the screen's send takes: the first queued, an intake it
    // overtook, one handed over before a Connect on another thread, or one
    // received before the lines read; null for none followed.
    std::unique_ptr<Journey> NextToSend(Screen& s, const std::string& addr, const LogRecord& r);
    bool OvertakenIntakeInto(Screen& s, const std::string& addr);
    bool ClaimUnplaced(const std::string& addr);
    void EndSend(FlushThread& t, JourneyOutcome outcome, const std::string& at);

    JourneyOptions m_options;
    Finished m_finished;
    bool m_hasSince = false, m_hasUntil = false;
    int64_t m_since = 0, m_until = 0;  // microseconds
    std::map<std::string, Screen> m_screens;
    std::map<long, std::unique_ptr<Journey>> m_intakes;  // per host thread
    std::map<long, Waiting> m_unplaced;                  // per host thread, waiting for Connect
    std::map<long, FlushThread> m_flush;                 // per flush thread
    PastBound m_pastBound;
    // The frames of the dumps read last: a screen is sent the same frame
    // again and again, and its dump is read once (kDumpsKept dumps of at
    // most kDumpKeptBytes).
    struct Dump {
        std::string text;
        std::vector<uint8_t> frame;
    };
    static constexpr size_t kDumpsKept = 16, kDumpKeptBytes = 16384;
    std::vector<Dump> m_dumps;
    size_t m_nextDump = 0;
    std::vector<uint8_t> m_largeFrame;  // of a dump past kDumpKeptBytes
    const std::vector<uint8_t>& FrameOf(std::string_view dump);
};

}  // namespace ledctl

#endif
