// log -q: the journeys that did not end shown, and nothing else; the exit
// status is the one a full report gives.
#include <gtest/gtest.h>

#include <string>

#include "ledctl_fixtures.h"
#include "run_command.h"
#include "standin_screen.h"

namespace {

constexpr char kAnswers[] = "127.0.121.70";
constexpr char kOff[] = "127.0.121.71";  // nothing listens there

// What the plugin logs as ledctl show sends doc to target, into path.
void LogASend(const std::string& path, const std::string& target, const std::string& doc) {
    std::string cmd = tooltest::CommandLine(LEDCTL_PATH, {"show", "--target", target, doc});
    // CommandLine's command must begin with exactly this prefix, which unsets both variables; the
    // replace below cuts by its length, so any other beginning would garble the command.
    const std::string bare = "env -u VXLOG_LEVEL -u VXLOG_FILE ";
    ASSERT_EQ(cmd.compare(0, bare.size(), bare), 0) << cmd;
    // The path is quoted because it becomes part of a command line.
    cmd.replace(0, bare.size(), "env VXLOG_LEVEL=INFO VXLOG_FILE=" + tooltest::ShellQuote(path) + " ");
    std::string out;
    tooltest::RunningCommand(cmd).Finish(out);
}

TEST(LogQuiet, TellsOnlyTheJourneysThatWentWrong) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string doc = folder.Write("doc.json", tooltest::Document("AB"));
    // Must be started before the first send, or that send would fail as well and no journey would
    // end shown.
    screen::StandinScreen answers(kAnswers);
    ASSERT_TRUE(answers.Start()) << answers.LastError();
    const std::string shown = folder.Path() + "/shown.log";
    const std::string failed = folder.Path() + "/failed.log";
    LogASend(shown, kAnswers, doc);
    LogASend(failed, kOff, doc);

    const tooltest::SplitResult full = tooltest::RunSplit(LEDCTL_PATH, {"log", shown, failed});
    const tooltest::SplitResult quiet = tooltest::RunSplit(LEDCTL_PATH, {"log", "-q", shown, failed});
    // One failed journey is enough for 6, though the other log's document was shown.
    EXPECT_EQ(full.status, 6) << full.out;
    EXPECT_EQ(quiet.status, full.status);
    // Without this, the absence check on the quiet output could pass for a screen that no report
    // names.
    ASSERT_NE(full.out.find(std::string(kAnswers)), std::string::npos) << full.out;
    EXPECT_EQ(quiet.out.find(std::string(kAnswers)), std::string::npos) << "the shown journey is not told\n"
                                                                        << quiet.out;
    EXPECT_NE(quiet.out.find(std::string(kOff)), std::string::npos) << quiet.out;
    EXPECT_NE(quiet.out.find("failed at Connect"), std::string::npos) << quiet.out;
    EXPECT_LT(quiet.out.size(), full.out.size()) << "no summaries";
}

}  // namespace
