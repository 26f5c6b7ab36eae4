// ledctl show to several screens at once: one that answers, one that takes
// the frame and never answers, one that is switched off and one that answers
// later than --wait. Every screen gets every document, in order; each send is
// reported as a line and, with --json, as an object; the summary counts them.
//
// Whether an answer is late is measured, so the test holds what a busy
// machine cannot change: the late screen answers after more than --wait (and
// well within the plugin's 2 s for a reply), and an answer that comes at once
// is late only when its send took longer than --wait, as a loaded machine may
// make it.
#include <gtest/gtest.h>

#include <json/json.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "json_lines.h"
#include "ledctl_fixtures.h"
#include "run_command.h"
#include "standin_screen.h"

namespace {

const char kAnswers[] = "127.0.16.41";
const char kSilent[] = "127.0.16.42";
const char kOff[] = "127.0.16.43";
const char kLate[] = "127.0.16.44";

screen::Behaviour NeverAnswers() {
    screen::Behaviour b;
    b.mode = screen::Behaviour::Mode::NeverAnswer;
    b.holdMs = 3000;
    return b;
}

screen::Behaviour AnswersAfter(int ms) {
    screen::Behaviour b;
    b.answerDelayMs = ms;
    return b;
}

// The JSON objects of stdout by (document file name, target).
std::map<std::pair<std::string, std::string>, Json::Value> Objects(const std::string& out) {
    std::map<std::pair<std::string, std::string>, Json::Value> objects;
    for (const Json::Value& v : tooltest::JsonLines(out)) {
        const std::string doc = v["document"].asString();
        objects[{doc.substr(doc.rfind('/') + 1), v["target"].asString()}] = v;
    }
    return objects;
}

TEST(LedctlShowMany, EveryScreenGetsEveryDocumentAndEachSendIsReported) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string first = folder.Write("first.json", tooltest::Document("AB"));
    const std::string refused = folder.Write("refused.json", "{\"params\": {\"width\": \"64\"}}");
    const std::string second = folder.Write("second.json", tooltest::Document("CD"));
    const std::string errors = folder.Path() + "/stderr.txt";

    screen::StandinScreen answers(kAnswers);
    screen::StandinScreen silent(kSilent, screen::StandinScreen::kDefaultPort, NeverAnswers());
    screen::StandinScreen late(kLate, screen::StandinScreen::kDefaultPort, AnswersAfter(1100));
    for (screen::StandinScreen* s : {&answers, &silent, &late}) ASSERT_TRUE(s->Start()) << s->LastError();

    tooltest::RunningCommand cmd(
        tooltest::CommandLine(LEDCTL_PATH, {"show", "--json", "--wait", "1", "--target", kAnswers, "--target", kSilent,
                                            "--target", kOff, "--target", kLate, first, refused, second}) +
        " 2>" + tooltest::ShellQuote(errors));
    std::string out;
    EXPECT_EQ(cmd.Finish(out), 6) << "a send that did not reach its screen outranks a refused document";
    std::ifstream errIn(errors);
    const std::string err((std::istreambuf_iterator<char>(errIn)), std::istreambuf_iterator<char>());

    // One object per send on standard output.
    const auto objects = Objects(out);
    EXPECT_EQ(objects.size(), 12u) << out;
    size_t lateSends = 0;
    for (const auto& o : objects) lateSends += o.second["late"].asBool() ? 1 : 0;

    // The report goes to standard error, a line per send and the summary.
    EXPECT_NE(err.find("12 sends: 4 shown (" + std::to_string(lateSends) +
                       " late), 4 refused, 2 reached the screen but no answer, 2 did not reach the screen\n"),
              std::string::npos)
        << err;
    for (const std::string& line :
         {first + " -> " + kAnswers + ": answered",
          first + " -> " + kSilent + ": reached the screen but no answer (RecvData[" + kSilent + ":10000] fail.)\n",
          first + " -> " + kOff + ": did not reach the screen (Connect[" + kOff + ":10000] fail.)\n",
          first + " -> " + kLate + ": answered late, after ",
          refused + " -> " + kAnswers +
              ": refused (SetRemoteConfig returned -1, code 0x04335385): params.width, "
              "line 1 column 13: must be an integer, not a string (\"64\")\n"}) {
        EXPECT_NE(err.find(line), std::string::npos) << "missing: " << line << "\n" << err;
    }

    // late: the send is late whatever the load; onTime: it is when it took no longer than --wait.
    struct Expected {
        const char* target;
        const char* outcome;
        bool delivered, answered, late, onTime;
    } sent[] = {
        {kAnswers, "answered", true, true, false, true},
        {kSilent, "no answer", true, false, false, false},
        {kOff, "not reached", false, false, false, false},
        {kLate, "answered", true, true, true, false},
    };
    for (const Expected& e : sent) {
        for (const char* doc : {"first.json", "second.json"}) {
            SCOPED_TRACE(std::string(doc) + " -> " + e.target);
            const auto it = objects.find({doc, e.target});
            ASSERT_NE(it, objects.end());
            const Json::Value& v = it->second;
            EXPECT_TRUE(v["accepted"].asBool());
            EXPECT_TRUE(v["refusal"].isNull());
            EXPECT_EQ(v["outcome"].asString(), e.outcome);
            EXPECT_EQ(v["delivered"].asBool(), e.delivered);
            EXPECT_EQ(v["answered"].asBool(), e.answered);
            EXPECT_TRUE(v["seconds"].isNumeric());
            if (e.late) {
                EXPECT_TRUE(v["late"].asBool());
                EXPECT_GT(v["seconds"].asDouble(), 1.0);
            } else if (e.onTime && v["late"].asBool()) {
                EXPECT_GE(v["seconds"].asDouble(), 1.0);  // the seconds are given to 3 places
            } else if (e.onTime) {
                EXPECT_LE(v["seconds"].asDouble(), 1.0);
            } else {
                EXPECT_FALSE(v["late"].asBool());
            }
        }
        SCOPED_TRACE(std::string("refused.json -> ") + e.target);
        const auto it = objects.find({"refused.json", e.target});
        ASSERT_NE(it, objects.end());
        const Json::Value& v = it->second;
        EXPECT_FALSE(v["accepted"].asBool());
        EXPECT_EQ(v["outcome"].asString(), "refused");
        EXPECT_EQ(v["refusal"]["stage"].asString(), "intake");
        EXPECT_EQ(v["refusal"]["code"].asString(), "0x04335385");
        EXPECT_EQ(v["refusal"]["path"].asString(), "params.width");
        EXPECT_EQ(v["refusal"]["line"].asInt(), 1);
        EXPECT_EQ(v["refusal"]["column"].asInt(), 13);
        EXPECT_FALSE(v["delivered"].asBool());
        EXPECT_TRUE(v["seconds"].isNull());
    }

    // Each screen that listens got the two documents with text, in their order.
    const std::vector<std::string> inOrder = {"AB", "CD"};
    for (screen::StandinScreen* s : {&answers, &silent, &late}) {
        EXPECT_TRUE(s->WaitForFrames(2, std::chrono::seconds(5))) << s->Address();
        for (const screen::ReceivedFrame& f : s->Frames()) EXPECT_TRUE(f.decoded.ok) << f.decoded.error;
        EXPECT_EQ(tooltest::FrameTexts(*s), inOrder) << s->Address();
    }
}

}  // namespace
