// show -q: only the sends that went wrong are told, and no summary; the exit
// status is the one a full report gives.
#include <gtest/gtest.h>

#include <string>

#include "ledctl_fixtures.h"
#include "run_command.h"
#include "standin_screen.h"

namespace {

constexpr char kAnswers[] = "127.0.120.11";
constexpr char kOff[] = "127.0.120.12";  // nothing listens there

TEST(LedctlShowQuiet, TellsOnlyTheSendsThatWentWrong) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string doc = folder.Write("doc.json", tooltest::Document("AB"));
    // The width is a string where an integer is needed, so this document is refused for both
    // targets, listening or not.
    const std::string refused = folder.Write("refused.json", "{\"params\": {\"width\": \"64\"}}");
    screen::StandinScreen answers(kAnswers);
    ASSERT_TRUE(answers.Start()) << answers.LastError();

    const std::vector<std::string> args = {"show", "--target", kAnswers, "--target", kOff, doc, refused};
    const tooltest::SplitResult full = tooltest::RunSplit(LEDCTL_PATH, args);
    std::vector<std::string> quietArgs = args;
    quietArgs.insert(quietArgs.begin(), "-q");
    const tooltest::SplitResult quiet = tooltest::RunSplit(LEDCTL_PATH, quietArgs);

    EXPECT_EQ(quiet.status, full.status) << full.out;
    // A send that did not reach its screen outranks the refused document.
    EXPECT_EQ(full.status, 6) << full.out;
    ASSERT_NE(full.out.find(doc + " -> " + std::string(kAnswers) + ": answered"), std::string::npos) << full.out;
    ASSERT_NE(full.out.find(" sends: "), std::string::npos) << full.out;
    EXPECT_EQ(quiet.out.find(doc + " -> " + std::string(kAnswers) + ": answered"), std::string::npos) << quiet.out;
    EXPECT_EQ(quiet.out.find(" sends: "), std::string::npos) << "no summary\n" << quiet.out;
    EXPECT_NE(quiet.out.find(doc + " -> " + std::string(kOff) + ": "), std::string::npos) << quiet.out;
    EXPECT_NE(quiet.out.find(refused + " -> " + std::string(kAnswers) + ": refused"), std::string::npos) << quiet.out;
    EXPECT_NE(quiet.out.find(refused + " -> " + std::string(kOff) + ": refused"), std::string::npos) << quiet.out;
}

}  // namespace
