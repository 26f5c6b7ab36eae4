// decode -q: a well formed frame is not told; a malformed one is, whole; the
// exit status is the one a full report gives.
#include <gtest/gtest.h>

#include <string>

#include "ledctl_fixtures.h"
#include "run_command.h"
#include "wire_bytes.h"

namespace {

TEST(DecodeQuiet, TellsOnlyTheFramesThatAreMalformed) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string good = folder.Write("good.hex", ToHex(WorkedV6Frame()));
    Bytes broken = WorkedV6Frame();
    broken[broken.size() - 1] ^= 0xFF;  // the tail
    const std::string bad = folder.Write("bad.hex", ToHex(broken));

    const tooltest::SplitResult full = tooltest::RunSplit(LEDCTL_PATH, {"decode", good, bad});
    const tooltest::SplitResult quiet = tooltest::RunSplit(LEDCTL_PATH, {"decode", "-q", good, bad});
    EXPECT_EQ(full.status, 5) << full.out;
    EXPECT_EQ(quiet.status, full.status);
    ASSERT_NE(full.out.find("frame 1"), std::string::npos) << full.out;
    ASSERT_NE(full.out.find("frame 2"), std::string::npos) << full.out;
    EXPECT_EQ(quiet.out.find("frame 1"), std::string::npos) << quiet.out;
    EXPECT_EQ(quiet.out.find(good), std::string::npos) << "no file lines\n" << quiet.out;
    // The malformed frame's report as the full run tells it.
    const size_t at = full.out.find("frame 2");
    EXPECT_EQ(quiet.out, full.out.substr(at)) << quiet.out;

    const tooltest::SplitResult clean = tooltest::RunSplit(LEDCTL_PATH, {"-q", "decode", good});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "");
}

}  // namespace
