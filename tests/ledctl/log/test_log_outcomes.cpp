// ledctl log on logs written here line by line, each line made with the
// plugin's own catalogue format (utils/log_lines.h) as the plugin writes it:
// the outcome each ending of a document is told as, the cause of a failed
// step from the transport's note, two devices on one address, a document
// handed over on one thread and connected from another, the window of
// --since and --until in each form it takes, and what reaches the terminal
// and the file system from what the log holds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "log_text.h"
#include "json_line.h"
#include "json_lines.h"
#include "ledctl_fixtures.h"
#include "run_command.h"
#include "utils/log_lines.h"

namespace {

using logtest::Format;
using logtest::kAnswer;
using logtest::kFrame;

const char kBadAnswer[] = "000000000000000000000000000000000000";

// A log as the logging library writes it, a microsecond (or as asked) between lines.
class Log {
public:
    explicit Log(std::string day = "2027-01-04", int hour = 0) : m_day(std::move(day)), m_hour(hour) {}

    Log& Info(long thread, const char* function, const std::string& text, long advance = 1) {
        return Add(thread, "INFO  driver", std::string("[") + function + ":1] - " + text, advance);
    }
    Log& Error(long thread, const char* function, const std::string& text, long advance = 1) {
        return Add(thread, "ERROR driver_error", std::string("[") + function + ":1] [0x0190003e] - " + text, advance);
    }

    // A document handed over on a host thread and queued.
    Log& Handed(long host, const std::string& addr, long queued = 1) {
        Info(host, "SetRemoteConfig", Format(LOGLINE_RECEIVED, addr.c_str(), 2, "{}"));
        Info(host, "ParseConfig", Format(LOGLINE_LINE_TEXT, addr.c_str(), "AB", "AB"));
        return Info(host, "SetRemoteConfig", Format(LOGLINE_QUEUED, addr.c_str(), 0, static_cast<int>(queued)));
    }
    Log& Connect(long host, const std::string& addr) {
        Info(host, "Connect", Format(LOGLINE_CONNECTING, ("CONNECT=TCP/IP;Target=" + addr + ";Port=10000;").c_str()));
        return Info(host, "Connect", Format(LOGLINE_DEVICE_ADDED, addr.c_str()));
    }
    // The flush thread's start of a send and its frame's dump.
    Log& Send(long flush, const std::string& addr) {
        Info(flush, "SendTextToLedByNetV6", Format(LOGLINE_SEND_START_V6, addr.c_str(), 1));
        return Info(flush, "SendTextToLedByNetV6", Format(LOGLINE_FRAME_V6, kFrame, "", 83));
    }
    Log& Answered(long flush, const std::string& addr, const char* answer) {
        Info(flush, "SendByNetwork", Format(LOGLINE_ANSWER, answer));
        return Info(flush, "SendTextToLedByNetV6", Format(LOGLINE_SEND_SUCCEEDED, addr.c_str()));
    }
    // A step's failure: the transport's note (none when null), the step's line, the send's end.
    Log& Fails(long flush, const std::string& addr, const char* step, const std::string& note, long after = 1) {
        if (!note.empty()) Error(flush, step, note, after);
        const char* format = std::string(step) == "Connect"    ? LOGLINE_CONNECT_FAILED
                             : std::string(step) == "SendData" ? LOGLINE_SEND_DATA_FAILED
                                                               : LOGLINE_RECV_DATA_FAILED;
        Error(flush, "SendByNetwork", Format(format, addr.c_str(), 10000), note.empty() ? after : 1);
        return Error(flush, "SendTextToLedByNetV6", Format(LOGLINE_SEND_FAILED, addr.c_str()));
    }
    Log& ThreadEnd(long flush, const std::string& addr) {
        return Info(flush, "FlushLedThreadproc", Format(LOGLINE_THREAD_END, addr.c_str()));
    }

    const std::string& Text() const { return m_text; }

private:
    Log& Add(long thread, const char* level, const std::string& message, long advance) {
        m_micros += advance;
        const long s = m_micros / 1000000;
        m_text += Format("%s %02d:%02ld:%02ld.%06ld %s [tid %ld] ", m_day.c_str(), m_hour + static_cast<int>(s / 3600),
                         s / 60 % 60, s % 60, m_micros % 1000000, level, thread) +
                  message + "\n";
        return *this;
    }

    std::string m_day;
    int m_hour;
    long m_micros = 0;
    std::string m_text;
};

const char kScreen[] = "127.0.72.1";

struct Told {
    int status = -1;
    std::string text;                   // ledctl log's lines
    std::vector<Json::Value> journeys;  // --json
    std::vector<Json::Value> screens;
    std::vector<Json::Value> bounds;
};

Told Tell(const std::string& log, const std::vector<std::string>& options = {}) {
    const tooltest::TempFolder folder;
    const std::string path = folder.Write("host.log", log);
    std::vector<std::string> args = {"log"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(path);
    Told t;
    t.text = tooltest::RunSplit(LEDCTL_PATH, args).out;
    args.insert(args.begin() + 1, "--json");
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, args);
    t.status = r.status;
    // Every record is the line JsonLine writes of it: keys in their order,
    // numbers and strings written as JsonCpp writes them.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        Json::Value parsed;
        std::istringstream in(line);
        in >> parsed;
        EXPECT_EQ(ledctl::JsonLine(parsed), line);
    }
    for (const Json::Value& v : tooltest::JsonLines(r.out)) {
        const std::string record = v["record"].asString();
        (record == "journey" ? t.journeys : record == "screen" ? t.screens : t.bounds).push_back(v);
    }
    return t;
}

// How each end of a document is told: its outcome, the failed step's cause
// and the exit status.
struct EndCase {
    const char* name;
    std::string log;
    const char* outcome;
    const char* cause;     // of a failed step; null for none
    const char* words;     // the system's words told with it; null for none
    const char* headline;  // in the lines
    int status;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

// A document sent: received and queued, the device connected, the send begun.
Log Sent() {
    Log log;
    log.Handed(7, kScreen).Connect(7, kScreen).Send(21, kScreen);
    return log;
}

std::vector<EndCase> EndCases() {
    const std::string a = kScreen;
    std::vector<EndCase> cases;
    cases.push_back(
        {"Shown", Sent().Answered(21, a, kAnswer).Text(), "shown", nullptr, nullptr, " document 1: shown\n", 0});
    cases.push_back({"MalformedAnswer", Sent().Answered(21, a, kBadAnswer).Text(), "malformed answer", nullptr, nullptr,
                     " document 1: malformed answer: ", 6});
    {
        Log log;
        log.Handed(7, a)
            .Info(7, "DestroyInstance", "Destroy device instance [0x1].")
            .Error(7, "~CTarvelDevice", Format(LOGLINE_DESTROYED_QUEUED, a.c_str(), 1));
        cases.push_back({"DroppedByDestroyInstance", log.Text(), "dropped", nullptr, nullptr,
                         " document 1: dropped by DestroyInstance: never sent\n", 6});
    }
    {
        Log log;
        log.Connect(7, a).Handed(7, a).ThreadEnd(21, a).Info(7, "DisConnect",
                                                             Format(LOGLINE_LEFT_QUEUED, a.c_str(), 1));
        cases.push_back({"LeftQueuedAtDisConnect", log.Text(), "left queued", nullptr, nullptr,
                         " document 1: left queued at DisConnect: never sent\n", 6});
    }
    {
        // Left queued, then the next Connect sends it.
        Log log;
        log.Handed(7, a)
            .Info(7, "DisConnect", Format(LOGLINE_LEFT_QUEUED, a.c_str(), 1))
            .Connect(7, a)
            .Send(22, a)
            .Answered(22, a, kAnswer);
        cases.push_back({"LeftQueuedThenSent", log.Text(), "shown", nullptr, nullptr, " document 1: shown\n", 0});
    }
    const std::string reset = Format(LOGLINE_RECV_CALL_FAILED, "Connection reset by peer");
    cases.push_back({"ResetAfterTheSend", Sent().Fails(21, a, "RecvData", reset, 300).Text(), "failed", "reset",
                     "Connection reset by peer", " document 1: failed at RecvData: reset (Connection reset by peer)\n",
                     6});
    cases.push_back({"ClosedBeforeTheAnswer",
                     Sent().Fails(21, a, "RecvData", Format(LOGLINE_RECV_CALL_FAILED, "Success")).Text(), "failed",
                     "closed", nullptr, " document 1: failed at RecvData: closed\n", 6});
    cases.push_back(
        {"NoAnswerWithinTheWait",
         Sent().Fails(21, a, "RecvData", Format(LOGLINE_RECV_WAIT_FAILED, "Success", "select timeout"), 2000000).Text(),
         "failed", "timed out", nullptr, " document 1: failed at RecvData: timed out\n", 6});
    // A wait that ran out carries whatever words an earlier call left: no local cause is read from them.
    cases.push_back(
        {"NoAnswerWithAnEarlierCallsWords",
         Sent()
             .Fails(21, a, "RecvData",
                    Format(LOGLINE_RECV_WAIT_FAILED, "Resource temporarily unavailable", "select timeout"), 2000000)
             .Text(),
         "failed", "timed out", nullptr, " document 1: failed at RecvData: timed out\n", 6});
    cases.push_back({"ConnectRefusedWithoutNote", Sent().Fails(21, a, "Connect", "").Text(), "failed", "refused",
                     nullptr, " document 1: failed at Connect: refused\n", 6});
    cases.push_back({"ConnectRefusedInTheNote",
                     Sent().Fails(21, a, "Connect", Format(LOGLINE_CONNECT_TIMED_OUT, "Connection refused")).Text(),
                     "failed", "refused", "Connection refused",
                     " document 1: failed at Connect: refused (Connection refused)\n", 6});
    cases.push_back(
        {"ConnectTimedOut",
         Sent().Fails(21, a, "Connect", Format(LOGLINE_CONNECT_TIMED_OUT, "Operation now in progress"), 2000000).Text(),
         "failed", "timed out", nullptr, " document 1: failed at Connect: timed out\n", 6});
    cases.push_back(
        {"NoDescriptor",
         Sent().Fails(21, a, "Connect", Format(LOGLINE_CONNECTION_NOT_MADE, a.c_str(), "Too many open files")).Text(),
         "failed", "no descriptor", "Too many open files",
         " document 1: failed at Connect: no descriptor (Too many open files)\n", 6});
    cases.push_back(
        {"NoMemory",
         Sent()
             .Fails(21, a, "Connect", Format(LOGLINE_CONNECTION_NOT_MADE, a.c_str(), "Cannot allocate memory"))
             .Text(),
         "failed", "no memory", "Cannot allocate memory",
         " document 1: failed at Connect: no memory (Cannot allocate memory)\n", 6});
    cases.push_back({"SendClosed",
                     Sent().Fails(21, a, "SendData", Format(LOGLINE_SEND_CALL_FAILED, "Broken pipe")).Text(), "failed",
                     "closed", "Broken pipe", " document 1: failed at SendData: closed (Broken pipe)\n", 6});
    cases.push_back({"UnfinishedQueued", Log().Handed(7, a).Text(), "unfinished", nullptr, nullptr,
                     " document 1: unfinished (queued)\n", 6});
    return cases;
}

class LogEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(LogEnds, ToldForWhatHappened) {
    const EndCase& c = GetParam();
    const Told t = Tell(c.log);
    SCOPED_TRACE(t.text + "\nof the log:\n" + c.log);
    EXPECT_EQ(t.status, c.status);
    ASSERT_EQ(t.journeys.size(), 1u);
    const Json::Value& j = t.journeys[0];
    EXPECT_EQ(j["screen"].asString(), kScreen);
    EXPECT_EQ(j["outcome"].asString(), c.outcome);
    if (c.cause != nullptr) {
        EXPECT_EQ(j["failure"]["cause"].asString(), c.cause);
        EXPECT_EQ(j["failure"]["words"], c.words != nullptr ? Json::Value(c.words) : Json::Value());
    } else {
        EXPECT_TRUE(j["failure"].isNull()) << j["failure"];
    }
    EXPECT_NE(t.text.find(std::string(kScreen) + c.headline), std::string::npos);
    ASSERT_EQ(t.screens.size(), 1u);
    EXPECT_EQ(t.screens[0][c.outcome == std::string("malformed answer") ? "malformedAnswer"
                           : c.outcome == std::string("left queued")    ? "leftQueued"
                                                                        : c.outcome]
                  .asUInt64(),
              1u);
}

INSTANTIATE_TEST_SUITE_P(EachEnd, LogEnds, ::testing::ValuesIn(EndCases()),
                         [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

// A reset 0.3 ms after the send is no answer that did not come in 2 s.
TEST(LogFailures, TheTimeOfAResetIsToldAsItWas) {
    const Told t =
        Tell(Sent()
                 .Fails(21, kScreen, "RecvData", Format(LOGLINE_RECV_CALL_FAILED, "Connection reset by peer"), 300)
                 .Text());
    ASSERT_EQ(t.journeys.size(), 1u);
    EXPECT_NEAR(t.journeys[0]["failure"]["afterMs"].asDouble(), 0.302, 0.001);
    EXPECT_NE(t.text.find("failed at RecvData, reset, 0.3 ms after the send began: the screen reset the connection "
                          "before its answer\n"),
              std::string::npos)
        << t.text;
    EXPECT_EQ(t.text.find("within 2 s"), std::string::npos) << t.text;
}

// The answers of a screen by kind.
TEST(LogSummaries, AnswersCountedByKind) {
    Log log;
    log.Connect(7, kScreen);
    for (const char* answer : {kAnswer, kBadAnswer, kAnswer}) {
        log.Handed(7, kScreen).Send(21, kScreen).Answered(21, kScreen, answer);
    }
    const Told t = Tell(log.Text());
    ASSERT_EQ(t.screens.size(), 1u);
    EXPECT_EQ(t.screens[0]["answers"]["wellFormed"].asUInt64(), 2u);
    EXPECT_EQ(t.screens[0]["answers"]["malformed"].asUInt64(), 1u);
    EXPECT_EQ(t.screens[0]["shown"].asUInt64(), 2u);
    EXPECT_NE(t.text.find(std::string(kScreen) + ": 3 documents, 2 shown, 0 refused, 0 failed, 1 malformed answer\n"
                                                 "  answers: 2 well-formed, 1 malformed\n"),
              std::string::npos)
        << t.text;
    EXPECT_EQ(t.status, 6);
}

// Two devices on one address, each with its host thread and its flush
// thread, their sends interleaved: each outcome is its own send's.
TEST(LogDevices, TwoDevicesOnOneAddressKeepTheirOwnOutcomes) {
    Log log;
    log.Connect(7, kScreen).Connect(8, kScreen).Handed(7, kScreen).Handed(8, kScreen, 2);
    log.Send(21, kScreen).Send(22, kScreen).Fails(22, kScreen, "Connect", "").Answered(21, kScreen, kAnswer);
    const Told t = Tell(log.Text());
    SCOPED_TRACE(t.text);
    ASSERT_EQ(t.journeys.size(), 2u);
    std::vector<std::string> outcomes;
    for (const Json::Value& j : t.journeys) {
        outcomes.push_back(j["outcome"].asString() + " on " + j["sent"]["thread"].asString());
        EXPECT_NE(j["caveat"].asString().find("more than one device at " + std::string(kScreen)), std::string::npos)
            << j;
    }
    EXPECT_EQ(outcomes, (std::vector<std::string>{"failed on 22", "shown on 21"}));
    ASSERT_EQ(t.screens.size(), 1u);
    EXPECT_TRUE(t.screens[0]["sharedAddress"].asBool());
    EXPECT_EQ(t.screens[0]["devices"].asUInt64(), 2u);
    EXPECT_EQ(t.screens[0]["unfinished"].asUInt64(), 0u);
    EXPECT_NE(t.text.find("more than one device at this address"), std::string::npos);
}

// One device on an address: no journey says the lines cannot tell devices apart.
TEST(LogDevices, OneDeviceAfterAnotherIsNoSharedAddress) {
    Log log;
    log.Connect(7, kScreen).Handed(7, kScreen).Send(21, kScreen).Answered(21, kScreen, kAnswer).ThreadEnd(21, kScreen);
    log.Connect(7, kScreen).Handed(7, kScreen).Send(22, kScreen).Answered(22, kScreen, kAnswer);
    const Told t = Tell(log.Text());
    ASSERT_EQ(t.journeys.size(), 2u);
    for (const Json::Value& j : t.journeys) EXPECT_TRUE(j["caveat"].isNull()) << j;
    ASSERT_EQ(t.screens.size(), 1u);
    EXPECT_FALSE(t.screens[0]["sharedAddress"].asBool());
}

// Handed over before Connect on one host thread, connected from another:
// one journey, on its screen.
TEST(LogDevices, HandedOnOneThreadConnectedFromAnotherIsToldOnce) {
    Log log;
    log.Handed(7, "").Connect(8, kScreen).Send(21, kScreen).Answered(21, kScreen, kAnswer);
    const Told t = Tell(log.Text());
    SCOPED_TRACE(t.text);
    ASSERT_EQ(t.journeys.size(), 1u);
    EXPECT_EQ(t.journeys[0]["screen"].asString(), kScreen);
    EXPECT_EQ(t.journeys[0]["outcome"].asString(), "shown");
    EXPECT_TRUE(t.journeys[0]["received"]["time"].isString());
    EXPECT_NE(t.journeys[0]["caveat"].asString().find("handed over before any Connect on thread 7"), std::string::npos);
    EXPECT_EQ(t.text.find("(no screen named)"), std::string::npos);
    EXPECT_EQ(t.status, 0);
}

// 21 documents, one a minute from 23:50 on 3 January; the window in each
// form it takes, and a line stamped years ahead in the middle of the log.
struct WindowCase {
    const char* name;
    std::vector<std::string> options;
    size_t told;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

std::string TwentyOneDocuments() {
    std::string log;
    for (int m = 0; m < 21; ++m) {
        const int minute = (50 + m) % 60;
        Log one(m < 10 ? "2027-01-03" : "2027-01-04", 0);
        one.Handed(7, kScreen);
        std::string text = one.Text();
        // Each line of the document at its minute.
        for (size_t at = 0; (at = text.find(" 00:00:", at)) != std::string::npos; at += 7) {
            text.replace(at, 7, Format(" %02d:%02d:", m < 10 ? 23 : 0, minute));
        }
        log += text;
        if (m == 12) log += "2031-06-01 00:00:00.000000 INFO  driver [tid 9] [Main:1] - a clock set ahead\n";
    }
    return log;
}

class LogWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(LogWindow, ComparedAsTimes) {
    const WindowCase& c = GetParam();
    const Told t = Tell(TwentyOneDocuments(), c.options);
    EXPECT_EQ(t.journeys.size(), c.told) << t.text;
}

INSTANTIATE_TEST_SUITE_P(
    EachForm, LogWindow,
    ::testing::Values(WindowCase{"Open", {}, 21}, WindowCase{"SinceWithT", {"--since", "2027-01-04T00:00"}, 11},
                      WindowCase{"SinceWithBlank", {"--since", "2027-01-04 00:00"}, 11},
                      WindowCase{"SinceADay", {"--since", "2027-01-04"}, 11},
                      WindowCase{"SinceSeconds", {"--since", "2027-01-04T00:05:00"}, 6},
                      WindowCase{"SinceFraction", {"--since", "2027-01-04 00:04:59.9"}, 6},
                      WindowCase{"UntilWithT", {"--until", "2027-01-04T00:00"}, 10},
                      WindowCase{"UntilADay", {"--until", "2027-01-04"}, 10},
                      WindowCase{"Both", {"--since", "2027-01-03T23:55", "--until", "2027-01-04 00:05"}, 10},
                      WindowCase{"UntilPastTheClockSetAhead", {"--until", "2030-01-01"}, 21}),
    [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name); });

// What the log holds reaches the terminal escaped, in the lines and in the JSON.
TEST(LogOutput, TextOfTheLogIsPrintedEscaped) {
    const std::string hostile = "\x1b]0;owned\x07";
    const std::string bidi = "\xe2\x80\xae";  // U+202E
    Log log;
    log.Connect(7, hostile).Handed(7, hostile).Send(21, hostile);
    log.Fails(21, hostile, "RecvData", Format(LOGLINE_RECV_CALL_FAILED, ("Connection reset by peer" + bidi).c_str()));
    const Told t = Tell(log.Text());
    ASSERT_EQ(t.journeys.size(), 1u) << t.text;
    for (const std::string& raw : {std::string("\x1b"), std::string("\x07"), bidi}) {
        EXPECT_EQ(t.text.find(raw), std::string::npos) << t.text;
    }
    EXPECT_NE(t.text.find("\\x1b]0;owned\\x07 document 1: failed at RecvData: reset"), std::string::npos) << t.text;
    EXPECT_NE(t.text.find("\\u202e"), std::string::npos) << t.text;
    // Decoded, the JSON's strings hold the same escapes, not the bytes.
    EXPECT_EQ(t.journeys[0]["screen"].asString(), "\\x1b]0;owned\\x07");
    EXPECT_EQ(t.journeys[0]["failure"]["notes"][0].asString().find(bidi), std::string::npos);
    EXPECT_EQ(t.journeys[0]["report"].asString().find("\x1b"), std::string::npos);
}

// A picture's name is the address only when it is a plain address or host
// name; else a hash, and never a path out of the folder.
struct PictureCase {
    const char* name;
    std::string address;
    bool byAddress;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class LogPictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(LogPictures, NamedSafelyInTheFolder) {
    const PictureCase& c = GetParam();
    const tooltest::TempFolder top;
    const std::string deep = top.Path() + "/a", folder = deep + "/pictures", outside = top.Path() + "/outside";
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
    Log log;
    log.Connect(7, c.address).Handed(7, c.address).Send(21, c.address).Answered(21, c.address, kAnswer);
    const Told t = Tell(log.Text(), {"--png", folder});
    ASSERT_EQ(t.screens.size(), 1u) << t.text;
    const std::string picture = t.screens[0]["picture"].asString();
    const std::string name = picture.substr(picture.rfind('/') + 1);
    EXPECT_EQ(picture, folder + "/" + name);
    if (c.byAddress) {
        EXPECT_EQ(name, c.address + ".png");
    } else {
        EXPECT_EQ(name.size(), std::string("screen-0123456789abcdef.png").size()) << name;
        EXPECT_EQ(name.rfind("screen-", 0), 0u) << name;
        EXPECT_NE(t.text.find("named by its hash"), std::string::npos) << t.text;
    }
    struct stat st;
    EXPECT_EQ(stat(picture.c_str(), &st), 0) << picture;
    // Nothing in a folder the address points to.
    EXPECT_NE(stat((outside + "/x.png").c_str(), &st), 0);
    EXPECT_EQ(rmdir(outside.c_str()), 0) << "the folder outside holds nothing";
    remove(picture.c_str());
    EXPECT_EQ(rmdir(folder.c_str()), 0) << "the folder holds the picture alone";
    rmdir(deep.c_str());
}

INSTANTIATE_TEST_SUITE_P(EachAddress, LogPictures,
                         ::testing::Values(PictureCase{"Dotted", "127.0.72.9", true},
                                           PictureCase{"HostName", "screen-4.example", true},
                                           PictureCase{"UpAndOut", "../../outside/x", false},
                                           PictureCase{"Slash", "a/b", false}, PictureCase{"DotsAlone", "..", false},
                                           PictureCase{"Escape", "\x1b]0;x\x07", false}),
                         [](const ::testing::TestParamInfo<PictureCase>& i) { return std::string(i.param.name); });

}  // namespace
