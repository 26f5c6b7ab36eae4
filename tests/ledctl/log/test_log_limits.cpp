// ledctl log at the number of documents it follows while they wait: 4096 per
// screen, and 4096 per host thread handed over before any Connect. The logs
// are written here line by line as the plugin writes them: documents
// received and queued, and no send begun.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "json_lines.h"
#include "ledctl_fixtures.h"
#include "run_command.h"

namespace {

const char kScreen[] = "127.0.71.20";
const char kLateScreen[] = "127.0.71.21";
const size_t kKept = 4096;

// A record as the logging library writes it, the n-th of the log.
std::string Record(size_t n, long thread, const std::string& message) {
    char head[96];
    snprintf(head, sizeof head, "2026-12-22 01:%02zu:%02zu.%06zu INFO  driver [tid %ld] ", n / 60000000 % 60,
             n / 1000000 % 60, n % 1000000, thread);
    return head + message + "\n";
}

// Documents handed to the device of addr (empty: before the host thread's
// Connect names it) on host thread 7, each received and queued.
std::string Handed(size_t documents, const std::string& addr, size_t& n) {
    std::string log;
    for (size_t d = 1; d <= documents; ++d) {
        log += Record(++n, 7, "[SetRemoteConfig:35] - [DEBUG] Device[" + addr + "] SetRemoteConfig data is[{}]");
        log += Record(++n, 7, "[ParseConfig:214] - Zemble Device[" + addr + "] current show text is [AB][AB]");
        log += Record(++n, 7,
                      "[SetRemoteConfig:52] - Device[" + addr + "] current showText buffer size = [0][" +
                          std::to_string(d) + "]");
    }
    return log;
}

std::vector<Json::Value> Records(const tooltest::TempFolder& folder, const std::string& log, int& status) {
    const std::string path = folder.Write("host.log", log);
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"log", "--json", path});
    status = r.status;
    return tooltest::JsonLines(r.out);
}

struct WaitingCase {
    size_t documents;
    bool oldestLetGo;  // the first document is no longer followed
};

void PrintTo(const WaitingCase& c, std::ostream* os) { *os << c.documents << " documents"; }

class LogWaitingLimit : public ::testing::TestWithParam<WaitingCase> {};

// A screen's queue: past 4096, the oldest is told at once as no longer followed.
TEST_P(LogWaitingLimit, PerScreen) {
    const WaitingCase& c = GetParam();
    const tooltest::TempFolder folder;
    size_t n = 0;
    const std::string log = Handed(c.documents, kScreen, n);
    int status = -1;
    const std::vector<Json::Value> records = Records(folder, log, status);
    EXPECT_EQ(status, 6) << "documents never sent: not shown";

    std::vector<Json::Value> journeys;
    std::map<std::string, size_t> stages;
    for (const Json::Value& r : records) {
        if (r["record"].asString() != "journey") continue;
        journeys.push_back(r);
        EXPECT_EQ(r["screen"].asString(), kScreen);
        EXPECT_EQ(r["outcome"].asString(), "unfinished");
        ++stages[r["stage"].asString()];
    }
    ASSERT_EQ(journeys.size(), c.documents);
    const std::string letGo = "queued, no longer followed: too many documents waiting";
    EXPECT_EQ(stages[letGo], c.oldestLetGo ? 1u : 0u);
    EXPECT_EQ(stages["queued"], c.oldestLetGo ? c.documents - 1 : c.documents);
    // Told in order: the one let go first, when it was let go; the rest at the end.
    EXPECT_EQ(journeys[0]["document"].asUInt64(), 1u);
    EXPECT_EQ(journeys[0]["stage"].asString(), c.oldestLetGo ? letGo : "queued");
    if (c.oldestLetGo) {
        EXPECT_EQ(journeys[0]["finished"].asString(), journeys[0]["queued"]["time"].asString()) << journeys[0];
    } else {
        EXPECT_TRUE(journeys[0]["finished"].isNull()) << journeys[0];
    }
    EXPECT_EQ(journeys.back()["document"].asUInt64(), c.documents);
    EXPECT_EQ(journeys.back()["stage"].asString(), "queued");

    const tooltest::SplitResult text = tooltest::RunSplit(LEDCTL_PATH, {"log", folder.Path() + "/host.log"});
    EXPECT_EQ(text.out.find(letGo) != std::string::npos, c.oldestLetGo);
    EXPECT_NE(text.out.find(std::string(kScreen) + ": " + std::to_string(c.documents) + " documents, 0 shown, " +
                            "0 refused, 0 failed, " + std::to_string(c.documents) + " unfinished\n"),
              std::string::npos);
}

// A host thread's documents before any Connect: past 4096, the oldest is told
// at once without a screen; the Connect then gives the rest theirs.
TEST_P(LogWaitingLimit, PerThreadBeforeConnect) {
    const WaitingCase& c = GetParam();
    const tooltest::TempFolder folder;
    size_t n = 0;
    std::string log = Handed(c.documents, "", n);
    log += Record(++n, 7, std::string("[Connect:79] - Device[") + kLateScreen + "] add suc.");
    int status = -1;
    const std::vector<Json::Value> records = Records(folder, log, status);
    EXPECT_EQ(status, 6) << "documents never sent: not shown";

    std::vector<Json::Value> placed, unplaced;
    for (const Json::Value& r : records) {
        if (r["record"].asString() != "journey") continue;
        (r["screen"].isNull() ? unplaced : placed).push_back(r);
    }
    ASSERT_EQ(placed.size() + unplaced.size(), c.documents);
    ASSERT_EQ(unplaced.size(), c.oldestLetGo ? 1u : 0u);
    ASSERT_EQ(placed.size(), kKept);
    for (const Json::Value& j : placed) {
        EXPECT_EQ(j["screen"].asString(), kLateScreen);
        EXPECT_EQ(j["stage"].asString(), "queued");
    }
    // The first placed is the first received that was still followed.
    const std::string firstReceived = "2026-12-22 01:00:00.000001";
    const std::string secondReceived = "2026-12-22 01:00:00.000004";
    EXPECT_EQ(placed.front()["received"]["time"].asString(), c.oldestLetGo ? secondReceived : firstReceived);
    EXPECT_EQ(placed.front()["document"].asUInt64(), 1u);
    EXPECT_EQ(placed.back()["document"].asUInt64(), kKept);
    if (c.oldestLetGo) {
        const Json::Value& j = unplaced[0];
        EXPECT_EQ(j["stage"].asString(), "queued before any Connect");
        EXPECT_EQ(j["outcome"].asString(), "unfinished");
        EXPECT_EQ(j["received"]["time"].asString(), firstReceived);
        EXPECT_EQ(j["finished"].asString(), firstReceived);
    }
}

INSTANTIATE_TEST_SUITE_P(AtAndPastTheLimit, LogWaitingLimit,
                         ::testing::Values(WaitingCase{kKept, false}, WaitingCase{kKept + 1, true}),
                         [](const ::testing::TestParamInfo<WaitingCase>& i) {
                             return std::to_string(i.param.documents) + "Documents";
                         });

}  // namespace
