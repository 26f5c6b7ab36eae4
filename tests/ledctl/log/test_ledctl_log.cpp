// ledctl log on logs the plugin wrote: ledctl show, with the plugin logging
// at INFO into a file, hands documents to a screen that answers, one that
// never answers and an address where nothing listens, and a refused document
// among them; ledctl log then tells each document's journey per screen and a
// summary per screen, follows the windows and screens asked for, passes over
// lines it does not know, and draws what each screen last showed. The log is
// made once (its making takes the 2 s of a screen that never answers) and
// every check reads it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "json_lines.h"
#include "ledctl_fixtures.h"
#include "run_command.h"
#include "standin_screen.h"

namespace {

const char kAnswering[] = "127.0.65.40";
const char kSilent[] = "127.0.65.41";
const char kNobody[] = "127.0.65.42";

using tooltest::ReadFile;

// Changes the first match only, and returns the text as it was when there is none.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

// One host's log for every check: ctest runs each test in a process of its
// own, and the screens' addresses are one test's.
class HostLog {
public:
    HostLog() {
        s_folder = new tooltest::TempFolder();
        s_log = s_folder->Path() + "/host.log";
        const std::string v6 = s_folder->Write("v6.json", tooltest::Document("AB"));
        const std::string v5 = s_folder->Write("v5.json", Replaced(tooltest::Document("CD"), "trt8", "T1"));
        // No font size: the line cannot be laid out, and the plugin refuses the document.
        const std::string bad = s_folder->Write("bad.json", Replaced(tooltest::Document("EF"), ",\"size\":16", ""));
        s_answering = new screen::StandinScreen(kAnswering);
        screen::Behaviour silent;
        silent.mode = screen::Behaviour::Mode::NeverAnswer;
        silent.holdMs = 3000;
        s_silent = new screen::StandinScreen(kSilent, 10000, silent);
        // Returning here leaves s_show empty, so Made() is false and the test stops before its
        // checks.
        if (!s_answering->Start() || !s_silent->Start()) return;
        // Set through env, the variable reaches only the ledctl processes; both runs name the same
        // file, as the checks look for all three screens in one log.
        const std::string env = "VXLOG_FILE=" + s_log;
        s_show.push_back(tooltest::RunSplit(
            "env", {env, LEDCTL_PATH, "show", "--target", kAnswering, "--target", kNobody, v6, v5, bad}));
        s_show.push_back(tooltest::RunSplit("env", {env, LEDCTL_PATH, "show", "--target", kSilent, v6}));
    }
    // The folder goes last, since its destructor removes the log and the documents. All three
    // pointers are owned here.
    ~HostLog() {
        delete s_answering;
        delete s_silent;
        delete s_folder;
    }
    bool Made() const { return s_show.size() == 2 && !ReadFile(s_log).empty(); }

    // Runs ledctl log --json with args after the two fixed words and gives back one value per JSON
    // line. Pass status to get the exit code, or leave it null. With a redirect such as "< file"
    // and no file among args, the log is read from standard input.
    std::vector<Json::Value> Records(const std::vector<std::string>& args, int* status = nullptr,
                                     const std::string& redirect = std::string()) {
        std::vector<std::string> all = {"log", "--json"};
        all.insert(all.end(), args.begin(), args.end());
        const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, all, redirect);
        if (status != nullptr) *status = r.status;
        return tooltest::JsonLines(r.out);
    }

    void EachDocumentsJourneyPerScreen();
    void TheLinesTellTheJourneysToo();
    void OnlyTheScreensAndTheWindowAskedFor();
    void LinesItDoesNotKnowArePassedOver();
    void DrawsWhatEachScreenLastShowed();
    void DecodesADumpCopiedFromIt();

    tooltest::TempFolder* s_folder = nullptr;
    std::string s_log;
    screen::StandinScreen* s_answering = nullptr;
    screen::StandinScreen* s_silent = nullptr;
    std::vector<tooltest::SplitResult> s_show;
};

// The journeys of each screen, in the order they were told.
std::map<std::string, std::vector<Json::Value>> Journeys(const std::vector<Json::Value>& records) {
    std::map<std::string, std::vector<Json::Value>> by;
    for (const Json::Value& r : records) {
        // An entry is made only when a journey is found, so the map's size is the number of
        // screens with at least one journey.
        if (r["record"].asString() == "journey") by[r["screen"].asString()].push_back(r);
    }
    return by;
}

// Keeps one summary per screen, a later one replacing an earlier one, so the map's size counts
// distinct screens. A record without a "record" member reads as an empty string and is skipped.
std::map<std::string, Json::Value> Summaries(const std::vector<Json::Value>& records) {
    std::map<std::string, Json::Value> by;
    for (const Json::Value& r : records) {
        if (r["record"].asString() == "screen") by[r["screen"].asString()] = r;
    }
    return by;
}

void HostLog::EachDocumentsJourneyPerScreen() {
    int status = -1;
    const std::vector<Json::Value> records = Records({s_log}, &status);
    EXPECT_EQ(status, 6) << "a document did not reach its screen";
    std::map<std::string, std::vector<Json::Value>> journeys = Journeys(records);
    // On a failure, the journeys as the lines tell them, and the log itself.
    const std::string told = tooltest::RunSplit(LEDCTL_PATH, {"log", s_log}).out;
    SCOPED_TRACE("ledctl log said:\n" + told + "\nof the log:\n" + ReadFile(s_log));

    const std::vector<Json::Value>& a = journeys[kAnswering];
    ASSERT_EQ(a.size(), 3u) << records.size();
    std::map<std::string, Json::Value> byOutcome;
    // The key joins outcome and generation, as in "shownV6". The refused document has nothing
    // sent, so its generation reads as an empty string and the key is just "refused".
    for (const Json::Value& j : a) byOutcome[j["outcome"].asString() + j["sent"]["generation"].asString()] = j;
    ASSERT_EQ(byOutcome.count("shownV6"), 1u);
    ASSERT_EQ(byOutcome.count("shownV5"), 1u);
    ASSERT_EQ(byOutcome.count("refused"), 1u);
    // The frames decoded from their dumps are those the screen received.
    const std::vector<std::string> received = tooltest::FrameTexts(*s_answering);
    // FrameTexts keeps the order of arrival, and the V6 document was handed over first, so index 0
    // is V6 and index 1 is V5.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(byOutcome["shownV6"]["sent"]["frame"]["sections"][0]["text"].asString(), received[0]);
    EXPECT_EQ(byOutcome["shownV5"]["sent"]["frame"]["sections"][0]["text"].asString(), received[1]);
    for (const char* shown : {"shownV6", "shownV5"}) {
        const Json::Value& j = byOutcome[shown];
        EXPECT_TRUE(j["received"]["time"].isString()) << j;
        EXPECT_EQ(j["received"]["lines"][0].asString(), j["sent"]["frame"]["sections"][0]["text"].asString());
        EXPECT_TRUE(j["queued"]["time"].isString()) << j;
        EXPECT_TRUE(j["sent"]["frame"]["ok"].asBool()) << j["sent"]["frame"];
        EXPECT_TRUE(j["answer"]["ok"].asBool()) << j["answer"];
        EXPECT_EQ(j["answer"]["hex"].asString(), "55 AA 00 00 00 01 00 DA 00 00 00 00 00 00 00 00 0D 0A");
        // The times are compared as text, which gives the order in time only while they are
        // written year first and at a fixed width.
        EXPECT_LE(j["received"]["time"].asString(), j["sent"]["time"].asString());
        EXPECT_LE(j["sent"]["time"].asString(), j["finished"].asString());
    }
    // The V5 frame is 77 bytes in a dump of 536, which leaves 536 - 77 = 459;
    // DecodesADumpCopiedFromIt expects the same numbers.
    EXPECT_EQ(byOutcome["shownV5"]["sent"]["frame"]["paddingBytes"].asInt(), 459);
    const Json::Value& refused = byOutcome["refused"];
    EXPECT_EQ(refused["refusal"]["code"].asString(), "0x04335385");
    ASSERT_GE(refused["refusal"]["why"].size(), 1u) << refused;
    EXPECT_NE(refused["refusal"]["why"][0].asString().find("param is err"), std::string::npos) << refused;
    EXPECT_TRUE(refused["sent"].isNull());

    // Each screen's device refuses the bad document on its own.
    const std::vector<Json::Value>& c = journeys[kNobody];
    ASSERT_EQ(c.size(), 3u);
    for (const Json::Value& j : c) {
        // One of the three journeys is the refusal; the other two have to fail at the connection.
        if (j["outcome"].asString() == "refused") continue;
        EXPECT_EQ(j["outcome"].asString(), "failed");
        EXPECT_EQ(j["failure"]["step"].asString(), "Connect");
        EXPECT_EQ(j["failure"]["line"].asString(), std::string("Connect[") + kNobody + ":10000] fail.");
        EXPECT_TRUE(j["sent"]["frame"]["ok"].asBool()) << "the frame was built and dumped before the connection";
    }
    const std::vector<Json::Value>& b = journeys[kSilent];
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0]["failure"]["step"].asString(), "RecvData");
    ASSERT_GE(b[0]["failure"]["notes"].size(), 1u) << b[0];
    // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
    // rest of the note open.
    EXPECT_EQ(b[0]["failure"]["notes"][0].asString().rfind("RecvData select fail.", 0), 0u) << b[0];
    EXPECT_TRUE(b[0]["answer"].isNull());

    std::map<std::string, Json::Value> summaries = Summaries(records);
    ASSERT_EQ(summaries.size(), 3u);
    EXPECT_EQ(summaries[kAnswering]["documents"].asInt(), 3);
    EXPECT_EQ(summaries[kAnswering]["shown"].asInt(), 2);
    EXPECT_EQ(summaries[kAnswering]["refused"].asInt(), 1);
    // V5 was sent after V6, and the refused document that followed it does not count as shown.
    EXPECT_EQ(summaries[kAnswering]["lastShown"]["frame"]["generation"].asString(), "V5");
    EXPECT_TRUE(summaries[kAnswering]["lastAnswer"]["ok"].asBool());
    EXPECT_EQ(summaries[kNobody]["failed"].asInt(), 2);
    EXPECT_EQ(summaries[kNobody]["refused"].asInt(), 1);
    EXPECT_EQ(summaries[kSilent]["failed"].asInt(), 1);
    EXPECT_TRUE(summaries[kSilent]["lastAnswer"].isNull());
}

// Checks the plain text output for whole pieces of it. Each piece is searched from the start, so
// their order is not tested, but the newline at its end means nothing may follow it on the line.
void HostLog::TheLinesTellTheJourneysToo() {
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"log", s_log});
    EXPECT_EQ(r.status, 6) << r.err;
    for (const std::string& line :
         {std::string(kNobody) + " document 1: failed at Connect: refused\n",
          std::string("    Connect[") + kNobody + ":10000] fail.\n",
          std::string(kSilent) + " document 1: failed at RecvData: timed out\n",
          std::string("    RecvData[") + kSilent + ":10000] fail.\n",
          std::string("    frame 1: V6, 107-byte frame, screen 64 x 16 (from the frame), 1 section\n"),
          std::string(kAnswering) + ": 3 documents, 2 shown, 1 refused, 0 failed\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
    // The newline singles out a journey line that ends in "shown"; the summary has "2 shown," and
    // cannot match.
    EXPECT_NE(r.out.find(" shown\n"), std::string::npos) << r.out;
}

void HostLog::OnlyTheScreensAndTheWindowAskedFor() {
    std::vector<Json::Value> records = Records({"--screen", kSilent, s_log});
    EXPECT_EQ(Journeys(records).size(), 1u);
    EXPECT_EQ(Summaries(records).count(kSilent), 1u);
    EXPECT_EQ(Summaries(records).size(), 1u);

    const std::string log = ReadFile(s_log);
    // A timestamp takes 26 characters: 10 for the date, a space, 8 for the time, a dot and 6
    // digits of microseconds. Its first 10 characters serve below as a date alone.
    const std::string first = log.substr(0, 26);
    int status = -1;
    records = Records({"--until", first, s_log}, &status);
    EXPECT_TRUE(Journeys(records).empty()) << "nothing received before the first line";
    // With no document in the window there is none that failed, so the status is 0 and not the 6
    // of the whole log.
    EXPECT_EQ(status, 0);
    records = Records({"--since", "2999-01-01", s_log}, &status);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(status, 0);
    records = Records({"--since", first.substr(0, 10), "--until", "2999-01-01T00:00", s_log});
    EXPECT_EQ(Journeys(records)[kAnswering].size(), 3u);
}

void HostLog::LinesItDoesNotKnowArePassedOver() {
    // Lines before the first record, a record's line cut short, lines of another program.
    std::string log = "garbage before the log\n" + ReadFile(s_log);
    const size_t cut = log.find("[SendByNetwork:");
    ASSERT_NE(cut, std::string::npos);
    // The lines go in right after the first SendByNetwork line, amid the plugin's own records. The
    // first has a timestamp cut to four decimals and no message, the second has bytes that are not
    // valid UTF-8.
    log.insert(log.find('\n', cut) + 1, "2026-12-22 01:37:28.0175 INFO  trunc\n\xFF\xFE binary\n");
    // This line has the form of a record but names another program, so its shape alone must not
    // make it count.
    log += "2026-12-22 01:37:28.017509 INFO  other [tid 7] [Main:1] - not the plugin\n";
    const std::string mixed = s_folder->Write("mixed.log", log);
    int clean = -1, dirty = -1;
    const std::vector<Json::Value> want = Records({s_log}, &clean);
    const std::vector<Json::Value> got = Records({}, &dirty, "< " + mixed);
    EXPECT_EQ(dirty, clean);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // A record that has no outcome gives null on both sides and so compares equal.
        EXPECT_EQ(got[i]["outcome"], want[i]["outcome"]) << i;
        EXPECT_EQ(got[i]["screen"], want[i]["screen"]) << i;
    }
}

void HostLog::DrawsWhatEachScreenLastShowed() {
    const tooltest::TempFolder pictures;
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"log", "--png", pictures.Path(), s_log});
    const std::string picture = pictures.Path() + "/" + kAnswering + ".png";
    // A PNG file starts with byte 0x89 and the letters PNG. ReadFile gives an empty string for a
    // file that does not exist, so a missing picture fails here, and the same result below shows
    // that none was drawn for kNobody.
    EXPECT_EQ(ReadFile(picture).substr(0, 4), "\x89PNG") << r.out << r.err;
    EXPECT_NE(r.out.find("  picture: " + picture + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(pictures.Path() + "/" + kNobody + ".png"), "") << "a screen that showed nothing";
}

// The V5 frame's dump, as an integrator copies it out of the log, for ledctl decode.
void HostLog::DecodesADumpCopiedFromIt() {
    const std::string log = ReadFile(s_log);
    const size_t from = log.find("Send v5 Data[");
    ASSERT_NE(from, std::string::npos);
    const size_t to = log.find("].", from);
    // 13 is the length of "Send v5 Data[", so the copy starts at the first digit of the dump and
    // stops before the closing bracket.
    const std::string dump = s_folder->Write("dump.txt", log.substr(from + 13, to - from - 13));
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"decode", dump});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(": hexadecimal text, 536 bytes\nframe 1: V5, 77-byte frame + 459 zero bytes of padding"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("2 text bytes: \"CD\""), std::string::npos) << r.out;
}

TEST(LedctlLog, ReadsBackTheLogOfAHost) {
    // A failed ASSERT inside a check leaves only that check, so the ones after it still run on the
    // same log.
    HostLog log;
    ASSERT_TRUE(log.Made()) << "the stand-in screens did not start, or the plugin wrote no log";
    log.EachDocumentsJourneyPerScreen();
    log.TheLinesTellTheJourneysToo();
    log.OnlyTheScreensAndTheWindowAskedFor();
    log.LinesItDoesNotKnowArePassedOver();
    log.DrawsWhatEachScreenLastShowed();
    log.DecodesADumpCopiedFromIt();
}

}  // namespace
