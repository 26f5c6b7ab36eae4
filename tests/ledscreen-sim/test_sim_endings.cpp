// How the emulator ends where it cannot go on: its standard output piped to
// a reader that goes away (as "ledscreen-sim | head -1" does) ends it at once
// and quietly, its port free again; no font to draw with ends it with the
// font's own status; -q ends its reports.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "frame_client.h"
#include "run_command.h"
#include "wire_bytes.h"

namespace {

constexpr char kAddress[] = "127.0.120.1";

// Waits up to timeout for the child; its wait status, or -1 while it runs on.
int WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// One try at a connection to addr:10000.
bool Listening(const char* addr) {
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(10000);
    inet_pton(AF_INET, addr, &sa.sin_addr);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const bool connected = fd >= 0 && connect(fd, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa) == 0;
    if (fd >= 0) close(fd);
    return connected;
}

TEST(SimClosedPipe, EndsQuietlyWhenItsReaderGoes) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    char errName[] = "/tmp/sim-stderr-XXXXXX";
    const int err = mkstemp(errName);
    ASSERT_GE(err, 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err, 2);
        close(out[0]);
        close(out[1]);
        execl(SIM_PATH, SIM_PATH, "--bind", kAddress, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    // The first line, then the reader goes.
    std::string first;
    char c;
    while (first.find('\n') == std::string::npos && read(out[0], &c, 1) == 1) first += c;
    EXPECT_NE(first.find("listening on"), std::string::npos) << first;
    close(out[0]);

    // A frame makes the emulator write its report.
    const int fd = tooltest::ConnectWhenListening(kAddress);
    ASSERT_GE(fd, 0);
    const Bytes frame = WorkedV6Frame();
    EXPECT_EQ(send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    tooltest::ReadReply(fd, 2000);
    close(fd);

    const int status = WaitForExit(pid, std::chrono::seconds(10));
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::string said;
    lseek(err, 0, SEEK_SET);
    char buf[512];
    ssize_t n;
    while ((n = read(err, buf, sizeof buf)) > 0) said.append(buf, static_cast<size_t>(n));
    close(err);
    remove(errName);
    ASSERT_NE(status, -1) << "still running after its reader went";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status;
    EXPECT_EQ(said, "") << "ended quietly";
    EXPECT_FALSE(Listening(kAddress)) << "its port is closed";
}

// -q: the frame is taken and answered, and nothing is reported.
TEST(SimQuiet, ReportsNothing) {
    tooltest::SpawnedCommand sim(SIM_PATH, {"--bind", "127.0.120.3", "-q", "--once"});
    ASSERT_TRUE(sim.Started());
    const int fd = tooltest::ConnectWhenListening("127.0.120.3");
    ASSERT_GE(fd, 0);
    const Bytes frame = WorkedV6Frame();
    EXPECT_EQ(send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    EXPECT_EQ(tooltest::ReadReply(fd, 2000).size(), 18u) << "answered";
    close(fd);
    EXPECT_EQ(sim.Finish(), 0);
    EXPECT_EQ(sim.Output(), "");
}

TEST(SimNoFont, EndsWithTheFontsOwnStatus) {
    const tooltest::SplitResult r =
        tooltest::RunSplit(SIM_PATH, {"--bind", "127.0.120.2", "--font", "/nonexistent/font.ttf"});
    EXPECT_EQ(r.status, 8) << r.err;
    EXPECT_EQ(r.err, "ledscreen-sim: cannot open the font /nonexistent/font.ttf\n");
}

}  // namespace
