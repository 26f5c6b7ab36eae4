// ledctl log reads only regular files (and standard input): a device, a
// FIFO or a folder is refused by its kind at once, as decode refuses them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "ledctl_fixtures.h"
#include "run_command.h"

namespace {

TEST(LogInputs, OnlyRegularFilesAreRead) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string fifo = folder.Path() + "/host.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {"/dev/zero", "not a regular file (a character device)"},
        {fifo, "not a regular file (a FIFO)"},
        {folder.Path(), "not a regular file (a directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"log", c.path});
        EXPECT_EQ(r.status, 4) << r.out << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    }
}

}  // namespace
