// The summary of show's sends counts the late answers among those shown from
// the first: "(1 late)" for one, nothing for none; a screen that answers
// after --wait is told late as a user runs show.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ledctl_fixtures.h"
#include "run_command.h"
#include "send_report.h"
#include "standin_screen.h"

namespace {

struct LateCase {
    size_t onTime;
    size_t late;
    const char* summary;
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.onTime << " on time, " << c.late << " late"; }

class SendSummaryLate : public ::testing::TestWithParam<LateCase> {};

TEST_P(SendSummaryLate, CountsTheLateAmongTheShown) {
    const LateCase& c = GetParam();
    std::ostringstream out, err;
    ledctl::SendReport report(false, false, 1, out, err);
    for (size_t i = 0; i < c.onTime + c.late; ++i) {
        ledctl::SendRecord rec;
        rec.document = "doc" + std::to_string(i) + ".json";
        rec.target = "127.0.121.62";
        rec.outcome = ledctl::Delivery::Answered;
        rec.late = i >= c.onTime;
        rec.seconds = rec.late ? 1.5 : 0.1;
        report.Add(rec, nullptr);
    }
    report.Summary();
    const std::string text = out.str();
    const size_t last = text.rfind('\n', text.size() - 2);
    EXPECT_EQ(text.substr(last == std::string::npos ? 0 : last + 1), c.summary) << text;
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(report.ExitStatus(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ledctl, SendSummaryLate, ::testing::Values(
    LateCase{1, 0, "1 send: 1 shown\n"},
    LateCase{0, 1, "1 send: 1 shown (1 late)\n"},
    LateCase{2, 1, "3 sends: 3 shown (1 late)\n"},
    LateCase{1, 2, "3 sends: 3 shown (2 late)\n"}));
// clang-format on

// One screen that answers 1.1 s after the frame, with --wait 1: the send is
// late whatever the load (and well within the plugin's 2 s for a reply).
TEST(SendSummaryLate, AScreenAnsweringAfterWaitIsOneLate) {
    const char kLate[] = "127.0.121.61";
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string doc = folder.Write("late.json", tooltest::Document("AB"));
    screen::Behaviour slow;
    slow.answerDelayMs = 1100;
    screen::StandinScreen late(kLate, screen::StandinScreen::kDefaultPort, slow);
    ASSERT_TRUE(late.Start()) << late.LastError();
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"show", "--wait", "1", "--target", kLate, doc});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.rfind(doc + " -> " + kLate + ": answered late, after ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(" (--wait 1)\n1 send: 1 shown (1 late)\n"), std::string::npos) << r.out;
    EXPECT_EQ(tooltest::FrameTexts(late), std::vector<std::string>{"AB"});
}

}  // namespace
