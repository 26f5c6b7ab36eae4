// The reading of a log underneath ledctl log: records over several lines,
// lines that begin none, a record cut at its bound; the times --since and
// --until take; and what each of the plugin's lines says.
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "log_record.h"
#include "plugin_log_line.h"
#include "screen_journeys.h"

namespace {

// The records of text, read through a pipe in pieces.
std::vector<ledctl::LogRecord> RecordsOf(const std::string& text) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::vector<ledctl::LogRecord> out;
    if (fork() == 0) {
        close(fds[0]);
        for (size_t at = 0; at < text.size(); at += 7000) {
            ssize_t n = write(fds[1], text.data() + at, std::min<size_t>(7000, text.size() - at));
            (void)n;
        }
        _exit(0);
    }
    close(fds[1]);
    ledctl::LogRecordReader reader(fds[0]);
    ledctl::LogRecord r;
    while (reader.Next(r)) out.push_back(r);
    close(fds[0]);
    return out;
}

const char kHead[] = "2026-12-22 01:37:28.017509 INFO  driver [tid 10996] ";

TEST(LogRecords, RecordsOverSeveralLinesAndLinesOfNone) {
    const std::string text =
        std::string("not a record\n") + kHead + "[SetRemoteConfig:35] - [DEBUG] data is[{\n  \"a\": 1\n}\n]\n" +
        "2026-12-22 01:37:28.017600 ERROR driver_error [tid 10997] [SendByNetwork:33] [0x0190003e] - x\n" + kHead +
        "[Last:1] - no line feed";
    const std::vector<ledctl::LogRecord> r = RecordsOf(text);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].time, "2026-12-22 01:37:28.017509");
    EXPECT_EQ(r[0].level, "INFO");
    EXPECT_EQ(r[0].module, "driver");
    EXPECT_EQ(r[0].thread, 10996);
    EXPECT_EQ(r[0].message, "[SetRemoteConfig:35] - [DEBUG] data is[{\n  \"a\": 1\n}\n]");
    EXPECT_EQ(r[1].level, "ERROR");
    EXPECT_EQ(r[1].module, "driver_error");
    EXPECT_EQ(r[1].thread, 10997);
    EXPECT_EQ(r[2].message, "[Last:1] - no line feed");
    EXPECT_FALSE(r[0].cut);
}

// A thread id past 32 bits makes no record head: the line belongs to the
// record before it, as any other line that begins none.
TEST(LogRecords, AThreadIdPastThirtyTwoBitsBeginsNoRecord) {
    const std::string huge = "2026-12-22 01:37:28.017600 INFO  driver [tid 13333333333333333333330] [B:2] - huge";
    const std::string past = "2026-12-22 01:37:28.017601 INFO  driver [tid 2147483648] [C:3] - past";
    const std::string text = kHead + std::string("[A:1] - first\n") + huge + "\n" + past + "\n" +
                             "2026-12-22 01:37:28.017602 INFO  driver [tid 2147483647] [D:4] - last\n";
    const std::vector<ledctl::LogRecord> r = RecordsOf(text);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].message, "[A:1] - first\n" + huge + "\n" + past);
    EXPECT_EQ(r[1].thread, 2147483647);
    EXPECT_EQ(r[1].message, "[D:4] - last");
}

// A head's time stamp, byte by byte: any byte of it changed for one that
// does not fit its shape (a digit for a separator, a separator, a letter or
// a byte past ASCII for a digit) and the line begins no record.
TEST(LogRecords, EveryByteOfTheTimeStampCounts) {
    const std::string good = kHead + std::string("[A:1] - x");
    ASSERT_TRUE(ledctl::ReadRecordHead(good, *std::make_unique<ledctl::LogRecord>()));
    for (size_t at = 0; at < 26; ++at) {
        const bool digit = good[at] >= '0' && good[at] <= '9';
        for (const char c : digit ? std::string("/:a\xb0 .") : std::string("0A\xad_")) {
            std::string line = good;
            line[at] = c;
            ledctl::LogRecord r;
            EXPECT_FALSE(ledctl::ReadRecordHead(line, r)) << "byte " << at << " as " << static_cast<int>(c);
        }
    }
}

TEST(LogRecords, AMessageIsKeptUpToItsBound) {
    const std::string longLine(3 * 1024 * 1024, 'x');  // longer than the reader's buffer
    const std::string text = kHead + ("[Dump:1] - " + longLine) + "\n" + longLine + "\n" + kHead + "[Next:2] - after\n";
    const std::vector<ledctl::LogRecord> r = RecordsOf(text);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(r[0].cut);
    EXPECT_EQ(r[0].message.size(), ledctl::kMessageMax);
    EXPECT_EQ(r[1].message, "[Next:2] - after");
}

TEST(LogTimes, AsTheWindowTakesThem) {
    struct Case {
        const char* text;
        bool good;
        const char* normal;
    };
    const Case cases[] = {
        {"2026-12-22", true, "2026-12-22"},
        {"2026-12-22T01:37", true, "2026-12-22 01:37"},
        {"2026-12-22 01:37:28", true, "2026-12-22 01:37:28"},
        {"2026-12-22 01:37:28.5", true, "2026-12-22 01:37:28.5"},
        {"2026-12-22 01:37:28.017509", true, "2026-12-22 01:37:28.017509"},
        {"2026-13-22", false, ""},
        {"2026-12-22 25:00", false, ""},
        {"2026-12-22 01", false, ""},
        {"yesterday", false, ""},
    };
    for (const Case& c : cases) {
        std::string normal;
        EXPECT_EQ(ledctl::ReadLogTime(c.text, normal), c.good) << c.text;
        if (c.good) {
            EXPECT_EQ(normal, c.normal);
        }
    }
    EXPECT_EQ(ledctl::LogTimeSeconds("1970-01-02 00:00:01.000000"), 86401);
}

// Times compare by what they say: the same instant in each form, and the
// log's own.
TEST(LogTimes, ComparedAsInstants) {
    struct Case {
        const char* text;
        int64_t micros;
    };
    const int64_t day = 86400LL * 1000000;
    const Case cases[] = {
        {"1970-01-02", day},
        {"1970-01-02T00:00", day},
        {"1970-01-02 00:00", day},
        {"1970-01-02T00:01:02", day + 62000000},
        {"1970-01-02 00:01:02.5", day + 62500000},
        {"1970-01-02 00:01:02.000007", day + 62000007},
    };
    for (const Case& c : cases) {
        std::string normal;
        ASSERT_TRUE(ledctl::ReadLogTime(c.text, normal)) << c.text;
        EXPECT_EQ(ledctl::LogTimeMicros(normal), c.micros) << c.text;
    }
}

TEST(PluginLines, WhatEachLineSays) {
    using ledctl::PluginEvent;
    struct Case {
        const char* message;
        PluginEvent event;
        const char* address;
        const char* text;
        long number;
    };
    const Case cases[] = {
        {"[SetRemoteConfig:35] - [DEBUG] Device[127.0.0.1] SetRemoteConfig data is[{\"a\":\n1}]", PluginEvent::Received,
         "127.0.0.1", "{\"a\":\n1}", 0},
        {"[ParseConfig:214] - Zemble Device[] current show text is [AB\nC][AB\nC]", PluginEvent::LineText, "", "AB\nC",
         0},
        {"[CalcXYPoint:81] - [WARN] Device[] param is err. iFontSize[0] < 2", PluginEvent::DeviceWarning, "",
         "param is err. iFontSize[0] < 2", 0},
        {"[ParseConfig:39] [0x0190003e] - [errorcode=0x04335385] ", PluginEvent::ParserCode, "", "0x04335385", 0},
        {"[SetRemoteConfig:24] [0x0190003e] - [errorcode=0x82000007] bad format, xml:null", PluginEvent::ErrorCode, "",
         "0x82000007", 0},
        {"[SetRemoteConfig:41] [0x0190003e] - ParseConfigXml fail! ConfigXml = [ x ]", PluginEvent::Refused, "", "", 0},
        {"[SetRemoteConfig:52] - Device[127.0.0.1] current showText buffer size = [0][3]", PluginEvent::Queued,
         "127.0.0.1", "", 3},
        {"[SetRemoteConfig:52] - Device[127.0.0.1] current showText buffer size = [0][99999999999999999999999]",
         PluginEvent::Queued, "127.0.0.1", "", LONG_MAX},
        {"[Connect:79] - Device[127.0.0.2] add suc.", PluginEvent::Connected, "127.0.0.2", "", 0},
        {"[Connect:66] - Current connect url = [CONNECT=TCP/IP;tarGET=127.0.0.4;Port=10000;] ", PluginEvent::Connecting,
         "127.0.0.4", "CONNECT=TCP/IP;tarGET=127.0.0.4;Port=10000;", 0},
        {"[Connect:66] - Current connect url = [CONNECT=TCP/IP] ", PluginEvent::Connecting, "", "CONNECT=TCP/IP", 0},
        {"[AddDevice:56] - Device[key] add suc.", PluginEvent::Other, "key", "", 0},
        {"[SendTextToLedByNetV6:213] - Device[127.0.0.1] start V6 to send text[size=2] to led by net.",
         PluginEvent::SendStart, "127.0.0.1", "V6", 2},
        {"[SendTextToLedByNetV5:17] - Send v5 Data[0x55, 0xAA, ].", PluginEvent::FrameDump, "", "0x55, 0xAA, ", 0},
        {"[SendTextToLedByNetV6:42] - Send v6 Data[0x55, ] orinal Date is [55] ProTotalLength is[1].",
         PluginEvent::FrameDump, "", "0x55, ", 0},
        {"[SendTextToLedByNetV6:169] - [WARN] Device[127.0.0.1] param is err.", PluginEvent::NotLaidOut, "127.0.0.1",
         "param is err.", 0},
        {"[Connect:109] [0x0190003e] - connect time out. error:Operation now in progress.", PluginEvent::TransportNote,
         "", "connect time out. error:Operation now in progress.", 0},
        {"[SendByNetwork:33] [0x0190003e] - Connect[127.0.0.3:10000] fail.", PluginEvent::StepFailed, "127.0.0.3",
         "Connect", 0},
        {"[SendByNetwork:54] [0x0190003e] - RecvData[127.0.0.3:10000] fail.", PluginEvent::StepFailed, "127.0.0.3",
         "RecvData", 0},
        {"[SendByNetwork:51] - RecvData info is [55AA00].", PluginEvent::AnswerDump, "", "55AA00", 0},
        {"[SendTextToLedByNetV6:245] - send led 127.0.0.1success", PluginEvent::SendSucceeded, "127.0.0.1", "", 0},
        {"[SendTextToLedByNetV5:247] [0x0190003e] - send led 127.0.0.1 failed", PluginEvent::SendFailed, "127.0.0.1",
         "", 0},
        {"[SendTextToLedByNetV5:247] [0x0190003e] - send led 127.0.0.1 failed\nmore", PluginEvent::SendFailed,
         "127.0.0.1", "", 0},
        {"[FlushLedThreadproc:33] [0x0190003e] - Device[127.0.0.1] batch dropped: out of memory.",
         PluginEvent::BatchDropped, "127.0.0.1", "", 0},
        {"[FlushLedThreadproc:40] - Device[127.0.0.1] Flush led thread end.", PluginEvent::ThreadEnd, "127.0.0.1", "",
         0},
        {"[Connect:74] - ip = 127.0.0.1", PluginEvent::Other, "", "", 0},
        {"no prefix at all", PluginEvent::Other, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ledctl::PluginLine l = ledctl::ReadPluginLine(c.message);
        EXPECT_EQ(static_cast<int>(l.event), static_cast<int>(c.event));
        if (c.event == PluginEvent::Other) continue;
        EXPECT_EQ(l.address, c.address);
        EXPECT_EQ(l.text, c.text);
        EXPECT_EQ(l.number, c.number);
    }
}

// Records as the logging library writes them: time, thread, message.
struct Line {
    const char* time;
    long thread;
    const char* message;
};

// Each line as a record of its own, in order.
void Feed(ledctl::ScreenJourneys& journeys, const std::vector<Line>& lines) {
    for (const Line& l : lines) {
        ledctl::LogRecord r;
        r.time = std::string("2026-12-22 01:00:") + l.time;
        r.thread = l.thread;
        r.message = l.message;
        journeys.Take(r);
    }
}

std::vector<ledctl::Journey> JourneysOf(const std::vector<Line>& lines) {
    std::vector<ledctl::Journey> out;
    ledctl::ScreenJourneys journeys(ledctl::JourneyOptions(), [&](const ledctl::Journey& j) { out.push_back(j); });
    Feed(journeys, lines);
    journeys.End();
    return out;
}

// The host thread (7) hands a document over before Connect, then connects,
// and the device's flush thread (9) starts before Connect's last line; then
// the flush thread takes a document before the intake has written its queue
// line.
TEST(ScreenJourneys, TiedToTheirScreenByAddressAndThread) {
    const std::vector<ledctl::Journey> j = JourneysOf({
        {"00.000001", 7, "[SetRemoteConfig:35] - [DEBUG] Device[] SetRemoteConfig data is[{}]"},
        {"00.000002", 7, "[ParseConfig:214] - Zemble Device[] current show text is [AB][AB]"},
        {"00.000003", 7, "[SetRemoteConfig:52] - Device[] current showText buffer size = [0][1]"},
        {"00.000004", 7, "[Connect:66] - Current connect url = [CONNECT=TCP/IP;Target=127.0.0.5;Port=10000;] "},
        {"00.000004", 9, "[SendTextToLedByNetV6:213] - Device[127.0.0.5] start V6 to send text[size=1] to led by net."},
        {"00.000004", 7, "[Connect:79] - Device[127.0.0.5] add suc."},
        {"00.000005", 7, "[SetRemoteConfig:35] - [DEBUG] Device[127.0.0.5] SetRemoteConfig data is[{}]"},
        {"00.000006", 7, "[ParseConfig:214] - Zemble Device[127.0.0.5] current show text is [CD][CD]"},
        {"00.000008", 9, "[SendTextToLedByNetV6:245] - send led 127.0.0.5success"},
        {"00.000009", 9, "[SendTextToLedByNetV6:213] - Device[127.0.0.5] start V6 to send text[size=1] to led by net."},
        {"00.000010", 7, "[SetRemoteConfig:52] - Device[127.0.0.5] current showText buffer size = [0][0]"},
        {"00.000011", 9, "[SendByNetwork:33] [0x0190003e] - Connect[127.0.0.5:10000] fail."},
        {"00.000012", 9, "[SendTextToLedByNetV6:247] [0x0190003e] - send led 127.0.0.5 failed"},
    });
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].screen, "127.0.0.5");
    EXPECT_EQ(j[0].outcome, ledctl::JourneyOutcome::Shown);
    ASSERT_EQ(j[0].lines.size(), 1u);
    EXPECT_EQ(j[0].lines[0], "AB");
    EXPECT_EQ(j[1].outcome, ledctl::JourneyOutcome::Failed);
    ASSERT_EQ(j[1].lines.size(), 1u);
    EXPECT_EQ(j[1].lines[0], "CD") << "the send that began before the queue line is that document's";
    EXPECT_EQ(j[1].failedStep, "Connect");
    EXPECT_EQ(j[1].queuedAt, "2026-12-22 01:00:00.000010");
}

// The lines of n screens, each shown one document (a frame and its answer),
// on a host thread and a flush thread of its own.
std::vector<Line> ShownOnScreens(size_t n, std::vector<std::string>& keep) {
    std::vector<Line> lines;
    for (size_t i = 0; i < n; ++i) {
        char addr[32];
        snprintf(addr, sizeof addr, "127.%zu.%zu.%zu", i >> 16 & 255, i >> 8 & 255, i & 255);
        const long host = 100000 + static_cast<long>(i), flush = 300000 + static_cast<long>(i);
        const std::string a = addr;
        for (const std::string& m :
             {"[SetRemoteConfig:35] - [DEBUG] Device[" + a + "] SetRemoteConfig data is[{}]",
              "[ParseConfig:214] - Zemble Device[" + a + "] current show text is [AB][AB]",
              "[SetRemoteConfig:52] - Device[" + a + "] current showText buffer size = [0][1]",
              "[SendTextToLedByNetV6:213] - Device[" + a + "] start V6 to send text[size=1] to led by net.",
              std::string("[SendTextToLedByNetV6:42] - Send v6 Data[0x55, 0xAA, 0x00, 0x00] orinal Date is [] "
                          "ProTotalLength is[4]."),
              std::string("[SendByNetwork:51] - RecvData info is [55AA0000000100DA00000000000000000D0A]."),
              "[SendTextToLedByNetV6:245] - send led " + a + "success"}) {
            keep.push_back(m);
        }
        const size_t from = keep.size() - 7;
        for (size_t k = 0; k < 7; ++k) lines.push_back({"00.000001", k < 3 ? host : flush, nullptr});
        for (size_t k = 0; k < 7; ++k) lines[lines.size() - 7 + k].message = keep[from + k].c_str();
    }
    return lines;
}

// Heap bytes in use now.
size_t HeapInUse() { return mallinfo2().uordblks; }

size_t HeapAfter(const std::vector<Line>& lines, size_t& told) {
    const size_t before = HeapInUse();
    told = 0;
    ledctl::ScreenJourneys journeys(ledctl::JourneyOptions(), [&](const ledctl::Journey&) { ++told; });
    Feed(journeys, lines);
    const size_t after = HeapInUse();
    return after > before ? after - before : 0;
}

// Memory: a fixed cost per screen followed (its summary, its last answer
// and the last frame shown, here of 4 bytes), nothing per journey ended.
TEST(ScreenJourneys, AFixedCostPerScreenAndNothingPerJourney) {
    std::vector<std::string> keep;
    keep.reserve(7 * 20000);
    const std::vector<Line> screens = ShownOnScreens(20000, keep);
    size_t told = 0;
    const size_t perScreen = HeapAfter(screens, told) / 20000;
    EXPECT_EQ(told, 20000u);
    EXPECT_LT(perScreen, 1024u) << "bytes per screen; docs/field.md gives the figure";
    RecordProperty("bytesPerScreen", std::to_string(perScreen));
    std::printf("heap per screen followed: %zu bytes\n", perScreen);

    // One screen, 20000 documents shown on it one after the other.
    std::vector<std::string> same;
    same.reserve(7 * 20000);
    std::vector<Line> one = ShownOnScreens(1, same);
    for (size_t i = 1; i < 20000; ++i) one.insert(one.end(), one.begin(), one.begin() + 7);
    const size_t grown = HeapAfter(one, told);
    EXPECT_EQ(told, 20000u);
    EXPECT_LT(grown, 16u * 1024) << "bytes kept after 20000 journeys on one screen";
}

// Past kScreensKept screens, the lines of further screens are passed over
// and counted, with their documents.
TEST(ScreenJourneys, ScreensPastTheBoundArePassedOverAndCounted) {
    std::vector<std::string> keep;
    const size_t extra = 3;
    keep.reserve(7 * (ledctl::kScreensKept + extra));
    const std::vector<Line> lines = ShownOnScreens(ledctl::kScreensKept + extra, keep);
    size_t told = 0;
    ledctl::ScreenJourneys journeys(ledctl::JourneyOptions(), [&](const ledctl::Journey&) { ++told; });
    Feed(journeys, lines);
    journeys.End();
    EXPECT_EQ(told, ledctl::kScreensKept);
    EXPECT_EQ(journeys.Summaries().size(), ledctl::kScreensKept);
    const ledctl::PastBound& p = journeys.Passed();
    EXPECT_EQ(p.documents, extra);
    EXPECT_GE(p.lines, extra);
    EXPECT_EQ(p.first, "127.1.0.0");
}

}  // namespace
