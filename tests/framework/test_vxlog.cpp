// The logging stand-in: whole lines from many threads, threshold and
// destination from the environment, and no harm from a broken destination.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "vxlog.h"
#include "vxlog_hook.h"

namespace {

// The process id at the end keeps test processes running side by side out of each other's files.
std::string TempPath(const char* name) { return std::string(::testing::TempDir()) + name + std::to_string(getpid()); }

// A file that does not exist reads as no lines, the same as an empty one.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Sends the log to a file of its own. SetUp only sets the environment; each test calls
// vxlog_reconfigure() itself, once any threshold it needs is set too.
class VxlogFile : public ::testing::Test {
protected:
    void SetUp() override {
        path = TempPath("vxlog");
        unlink(path.c_str());
        setenv("VXLOG_FILE", path.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("VXLOG_FILE");
        unsetenv("VXLOG_LEVEL");
        // Comes after both unsetenv calls, so the settings of this test do not carry over into the
        // next one.
        vxlog_reconfigure();
        unlink(path.c_str());
    }
    std::string path;
};

TEST_F(VxlogFile, LinesFromManyThreadsStayWhole) {
    vxlog_reconfigure();
    const int kThreads = 8, kLines = 500;
    std::string padding(300, 'x');  // long enough that a torn write would show
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                vxlog_format(VXLOG_LEVEL_INFO, "driver", "[%s:%d] - t%d n%d %s end", "Worker", 1, t, i,
                             padding.c_str());
        });
    }
    for (std::thread& th : threads) th.join();

    std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    // With exactly 8 * 500 = 4000 lines in the file, finding every pair marked also proves that no
    // line was written twice.
    std::vector<std::vector<bool>> seen(kThreads, std::vector<bool>(kLines, false));
    const std::string body = "] [Worker:1] - t";
    const std::string end = " " + padding + " end";
    for (const std::string& line : lines) {
        // "YYYY-MM-DD hh:mm:ss.uuuuuu INFO  driver [tid N] [Worker:1] - tT nI xxx... end"
        int y, mo, d, h, mi, sec, us, tid, t, i, used = 0;
        // %n stores how many characters were consumed but is not counted in the result, so a full
        // match gives 8: seven parts of the time and the thread id.
        ASSERT_EQ(sscanf(line.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%6d INFO  driver [tid %d%n", &y, &mo, &d, &h, &mi, &sec,
                         &us, &tid, &used),
                  8)
            << line;
        std::string rest = line.substr(static_cast<size_t>(used));
        ASSERT_EQ(rest.compare(0, body.size(), body), 0) << line;
        ASSERT_EQ(sscanf(rest.c_str() + body.size(), "%d n%d", &t, &i), 2) << line;
        ASSERT_GE(rest.size(), end.size());
        ASSERT_EQ(rest.substr(rest.size() - end.size()), end) << line;
        // Checked before the numbers are used as indexes into seen.
        ASSERT_TRUE(t >= 0 && t < kThreads && i >= 0 && i < kLines) << line;
        seen[t][i] = true;
    }
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kLines; ++i) EXPECT_TRUE(seen[t][i]) << t << " " << i;
}

// Lines of every length around the size of the buffer a line is built in come
// out whole, in the file and at the hook.
TEST_F(VxlogFile, LinesAroundTheBufferSizeStayWhole) {
    vxlog_reconfigure();
    std::vector<std::string> hooked;
    // The lambda captures nothing, as a plain function pointer requires; the vector reaches it
    // through the user pointer.
    vxlog_set_hook([](VXLOG_LEVEL, const char*, const char* message,
                      void* user) { static_cast<std::vector<std::string>*>(user)->push_back(message); },
                   &hooked);
    std::vector<std::string> sent;
    for (size_t len = 8000; len <= 8200; ++len) {
        // The letter changes with the length, so neighbouring lines cannot be mistaken for each
        // other: 8000 % 26 is 18, giving 's', and 8001 gives 't'. The closing '|' shows that the
        // last character was not cut off.
        std::string text(len, static_cast<char>('a' + len % 26));
        text.back() = '|';
        sent.push_back(text);
        vxlog_format(VXLOG_LEVEL_INFO, "driver", "%s", text.c_str());
    }
    // The hook holds a pointer to the local vector, so it is removed before that goes out of
    // scope.
    vxlog_set_hook(nullptr, nullptr);
    EXPECT_EQ(hooked, sent);
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), sent.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string prefix = " INFO  driver [tid ";
        ASSERT_NE(lines[i].find(prefix), std::string::npos) << i;
        // The search for the closing bracket starts at the prefix, and the 2 steps over the
        // bracket and its space to the first character of the message.
        const size_t at = lines[i].find("] ", lines[i].find(prefix)) + 2;
        EXPECT_EQ(lines[i].substr(at), sent[i]) << "length " << sent[i].size();
    }
}

// Each line names the thread that wrote it, also in a child of fork().
TEST_F(VxlogFile, ThreadIdIsTheWritersOwn) {
    vxlog_reconfigure();
    auto write = [](const char* who) {
        // Asked of the kernel on each call, so the id inside the message is independent of the one
        // the logger puts in front.
        const long tid = static_cast<long>(syscall(SYS_gettid));
        for (int i = 0; i < 3; ++i) vxlog_format(VXLOG_LEVEL_INFO, "driver", "%s %ld", who, tid);
    };
    write("main");
    std::thread other(write, "other");
    other.join();
    // The child starts with a copy of the parent's memory, so an id remembered from before the
    // fork would show up here as the parent's.
    const pid_t child = fork();
    if (child == 0) {
        write("child");
        // _exit ends the child at once; otherwise it would go on through the checks below and the
        // remaining tests.
        _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Written again after the fork, to see that the parent still logs its own id. Four rounds of
    // three lines make the 12 expected below.
    write("main");

    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 12u);
    std::set<long> tids;
    for (const std::string& line : lines) {
        long tid = 0, own = 0;
        char who[16] = {0};
        const size_t at = line.find("[tid ");
        ASSERT_NE(at, std::string::npos) << line;
        ASSERT_EQ(sscanf(line.c_str() + at, "[tid %ld] %15s %ld", &tid, who, &own), 3) << line;
        EXPECT_EQ(tid, own) << line;
        tids.insert(tid);
    }
    // Main, other and child; both rounds from main share one id.
    EXPECT_EQ(tids.size(), 3u);
}

TEST_F(VxlogFile, ThresholdByNameOrNumber) {
    // Names are accepted in either case and numbers as they are. "7" silences even errors, while
    // an empty or unknown setting lets both lines through.
    struct Case {
        const char* setting;
        bool infoShown;
        bool errorShown;
    } cases[] = {{"ERROR", false, true}, {"warn", false, true}, {"3", true, true},
                 {"7", false, false},    {"", true, true},      {"bogus", true, true}};
    for (const Case& c : cases) {
        // Starting each case without a file means the count covers that case alone: "3" gives 1 +
        // 1 = 2 lines, "7" gives none.
        unlink(path.c_str());
        setenv("VXLOG_LEVEL", c.setting, 1);
        vxlog_reconfigure();
        vxlog_format(VXLOG_LEVEL_INFO, "driver", "info line");
        vxlog_format(VXLOG_LEVEL_ERROR, "driver_error", "error line");
        std::vector<std::string> lines = ReadLines(path);
        size_t expected = (c.infoShown ? 1 : 0) + (c.errorShown ? 1 : 0);
        ASSERT_EQ(lines.size(), expected) << c.setting;
        if (c.errorShown) {
            EXPECT_NE(lines.back().find("ERROR driver_error [tid"), std::string::npos) << lines.back();
        }
    }
}

TEST(Vxlog, ClosedOrFullPipeNeitherKillsNorBlocks) {
    int saved = dup(STDERR_FILENO);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Fill the pipe, then close its reader after one round.
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    char chunk[4096] = {};
    // The descriptor is non-blocking here, so write fails once the pipe is full and ends the loop.
    while (write(fds[1], chunk, sizeof chunk) > 0) {
    }
    // Blocking mode is put back so that an ordinary write to the full pipe would hang, which is
    // what the logger has to avoid.
    fcntl(fds[1], F_SETFL, 0);
    dup2(fds[1], STDERR_FILENO);
    vxlog_reconfigure();
    int full = vxlog_format(VXLOG_LEVEL_ERROR, "driver_error", "into a full pipe");  // must not block
    // With its only reader gone, a write to the pipe raises SIGPIPE, whose default action ends the
    // process.
    close(fds[0]);
    int closed = vxlog_format(VXLOG_LEVEL_ERROR, "driver_error", "into a closed pipe");  // no SIGPIPE death
    // The results are kept in variables and checked only after stderr is back in place.
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(fds[1]);
    vxlog_reconfigure();
    EXPECT_EQ(full, -1);  // dropped
    EXPECT_EQ(closed, -1);
    int fine = vxlog_format(VXLOG_LEVEL_ERROR, "driver_error", "back on the terminal");
    EXPECT_GT(fine, 0);
}

TEST(Vxlog, HookSeesTheFormattedMessage) {
    struct Seen {
        std::string module, text;
        VXLOG_LEVEL level = VXLOG_LEVEL_ALL;
    } seen;
    vxlog_set_hook(
        [](VXLOG_LEVEL level, const char* module, const char* message, void* user) {
            Seen* s = static_cast<Seen*>(user);
            s->level = level;
            s->module = module;
            // The hook copies the strings, so the checks do not depend on how long the logger's
            // pointers stay valid.
            s->text = message;
        },
        &seen);
    std::string big(20000, 'y');  // longer than the stack buffer
    vxlog_format(VXLOG_LEVEL_INFO, "driver", "[%s:%d] - %s", "F", 2, big.c_str());
    vxlog_set_hook(nullptr, nullptr);
    EXPECT_EQ(seen.level, VXLOG_LEVEL_INFO);
    EXPECT_EQ(seen.module, "driver");
    EXPECT_EQ(seen.text, "[F:2] - " + big);
}

}  // namespace
