// The journeys of documents through the plugin, followed in its log lines:
// each document from its receipt on a host thread to its refusal, or through
// the queue and the device's flush thread to the screen's answer or the step
// that failed. Lines of several devices interleave: each is tied to its
// screen by the address it names or, when it names none, by its thread (the
// host thread that hands a document over, the flush thread of a device).
//
// A journey is handed on as soon as it ends; what is kept meanwhile is one
// open intake per host thread, the documents waiting per screen, the send in
// progress per screen, and per screen the counts and the last frame shown:
// memory bounded by the number of screens and threads, not by the log.
#ifndef LEDCTL_SCREEN_JOURNEYS_H
#define LEDCTL_SCREEN_JOURNEYS_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "log_record.h"
#include "plugin_log_line.h"

namespace ledctl {

enum class JourneyOutcome {
    Shown,       // the screen answered
    Refused,     // the plugin refused the document
    NotLaidOut,  // accepted, then its lines could not be laid out: nothing sent
    Failed,      // not delivered: the step that failed tells where
    Unfinished,  // the log ends (or the window closes) before its end
};

const char* OutcomeName(JourneyOutcome o);

constexpr size_t kLinesKept = 32;        // line texts kept of a document
constexpr size_t kNotesKept = 8;         // reasons and transport notes kept of a journey
constexpr size_t kWaitingKept = 4096;    // documents followed while they wait, per screen or thread
constexpr size_t kDocumentKept = 65536;  // document bytes kept, when asked for

struct Journey {
    std::string screen;  // the address; empty while unknown
    size_t number = 0;   // the document's number on its screen, from 1
    JourneyOutcome outcome = JourneyOutcome::Unfinished;
    std::string stage;  // Unfinished: where it stopped ("received", "queued", "sending")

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
    long waiting = 0;  // documents in the queue once it was queued

    std::string sentAt;
    long flushThread = 0;
    std::string generation;  // "V5", "V6"
    long sentLines = 0;
    std::vector<uint8_t> frame;  // the bytes a screen takes, from the dump

    std::string answeredAt;
    std::vector<uint8_t> answer;  // the first 18 bytes of the answer buffer

    std::string failedStep;          // "Connect", "SendData", "RecvData", "layout", "memory"
    std::string failureLine;         // the line that names it
    std::vector<std::string> notes;  // the transport's lines before it
    std::string finishedAt;
};

struct ScreenSummary {
    std::string screen;
    size_t documents = 0, shown = 0, refused = 0, failed = 0, unfinished = 0;
    std::string lastAnswerAt;
    std::vector<uint8_t> lastAnswer;
    std::shared_ptr<const Journey> lastShown;  // the last journey whose frame the screen answered
};

struct JourneyOptions {
    std::string since, until;       // the window of receipt (log times; empty: open)
    std::set<std::string> screens;  // empty: every screen
    bool keepDocuments = false;     // keep each document's text (to draw V5 frames on its size)
};

class ScreenJourneys {
public:
    using Finished = std::function<void(const Journey&)>;
    ScreenJourneys(JourneyOptions options, Finished finished);

    // Takes one record; false once the window is over and nothing is in
    // progress, so that the rest of the log need not be read.
    bool Take(const LogRecord& record);
    // Hands on every journey still open, as unfinished.
    void End();

    // The screens in address order, as far as they were followed.
    std::vector<ScreenSummary> Summaries() const;

private:
    struct Screen {
        ScreenSummary summary;
        std::deque<std::unique_ptr<Journey>> queued;
        std::unique_ptr<Journey> sending;
        std::string lastDeviceWarning;  // of the send in progress
    };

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
    Screen& ScreenOf(const std::string& addr);
    void Finish(std::unique_ptr<Journey> j, JourneyOutcome outcome, const std::string& at);
    // A journey whose intake ended: to its screen, or to wait for its thread's Connect.
    void Place(std::unique_ptr<Journey> j, long thread);
    void Attach(std::unique_ptr<Journey> j, const std::string& addr);
    bool InProgress() const;

    // The open intake of a host thread (null without one), and the same taken out of the intakes.
    Journey* OpenIntake(long thread);
    std::unique_ptr<Journey> TakeIntake(long thread);
    void CloseIntake(long thread, const std::string& at);
    void Refuse(std::unique_ptr<Journey> j, const LogRecord& r);
    // The queue line of a document whose send began before it.
    void LateQueueLine(const PluginLine& l, const LogRecord& r);
    // The documents of a thread handed over before Connect, to the screen it names.
    void PlaceOnConnect(long thread, const std::string& addr);

    // The screen with a send in progress at addr, or on the flush thread; null without one.
    Screen* SendingTo(const std::string& addr);
    Screen* SendingOn(long flushThread);
    void LoseSend(Screen& s, const std::string& at);
    // The document the screen's send takes: the first queued, an intake it
    // overtook, or one received before the lines read; null for none followed.
    std::unique_ptr<Journey> NextToSend(Screen& s, const std::string& addr);
    std::unique_ptr<Journey> OvertakenIntake(const std::string& addr);
    void EndSend(Screen& s, JourneyOutcome outcome, const std::string& at);

    JourneyOptions m_options;
    Finished m_finished;
    std::map<std::string, Screen> m_screens;
    std::map<long, std::unique_ptr<Journey>> m_intakes;               // per host thread
    std::map<long, std::deque<std::unique_ptr<Journey>>> m_unplaced;  // per host thread, waiting for Connect
    std::map<long, std::string> m_flushThreads;                       // flush thread -> its screen
    bool m_windowOver = false;
    int64_t m_windowEnd = 0;
};

}  // namespace ledctl

#endif
