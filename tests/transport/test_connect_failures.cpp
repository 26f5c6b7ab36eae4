// Connections that fail: a closed port, and no answer to the connection
// request within 2 s.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "Tarvel/TarvelDevice.h"
#include "standin_screen.h"
#include "transport_helpers.h"

using namespace transport_test;

namespace {

TEST(ConnectFailure, ClosedPortFailsWithOnlyTheConnectMessage) {
    char ip[] = "127.0.5.2";  // nothing listens there
    std::vector<uint8_t> frame = SampleFrame();
    host::LogCapture log;
    size_t before = OpenDescriptors();
    EXPECT_FALSE(CTarvelDevice::SendByNetwork(ip, kScreenPort, frame.data(), static_cast<int>(frame.size()), true, 18));
    EXPECT_EQ(OpenDescriptors(), before) << "the socket is closed";
    EXPECT_EQ(CountInfo(log, "Connect", "ip = 127.0.5.2"), 1u);
    EXPECT_EQ(CountInfo(log, "Connect", "ip_addr_change = 2130707714"), 1u);
    EXPECT_EQ(CountError(log, "SendByNetwork", "Connect[127.0.5.2:10000] fail."), 1u);
    EXPECT_EQ(ErrorLines(log), 1u) << "no time-out and no fcntl message";
    EXPECT_FALSE(log.Contains("RecvData"));
}

// With no descriptor left the socket cannot be created, although a screen
// listens at the address.
TEST(ConnectFailure, NoSocketFailsWithOnlyTheConnectMessage) {
    screen::StandinScreen screen("127.0.5.16", kScreenPort);
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    // Let the screen's thread serve a probe first: a sanitizer's first checks
    // on a new thread need a descriptor, and there will be none left.
    int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_TRUE(ConnectWithin(probe, "127.0.5.16", kScreenPort, 2000));
    close(probe);
    ASSERT_TRUE(screen.WaitForConnections(1, std::chrono::seconds(5)));
    screen.Clear();
    int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    std::vector<uint8_t> frame = SampleFrame();
    char ip[] = "127.0.5.16";
    host::LogCapture log;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    bool result = CTarvelDevice::SendByNetwork(ip, kScreenPort, frame.data(), static_cast<int>(frame.size()), true, 18);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_FALSE(result);
    EXPECT_EQ(CountInfo(log, "Connect", "ip = 127.0.5.16"), 1u);
    EXPECT_EQ(CountError(log, "SendByNetwork", "Connect[127.0.5.16:10000] fail."), 1u);
    EXPECT_EQ(ErrorLines(log), 1u);
    EXPECT_FALSE(screen.WaitForConnections(1, std::chrono::milliseconds(100)));
}

// A listener that never accepts, with a backlog of 0, takes one connection
// into its accept queue; the kernel then drops every further connection
// request, so the next connect stays unanswered.
TEST(ConnectFailure, FullAcceptQueueTimesOutAfterTwoSeconds) {
    const char* address = "127.0.5.9";
    int listener = Listen(address, kScreenPort, 0);
    ASSERT_GE(listener, 0) << strerror(errno);
    // Kernels differ in whether a backlog of 0 holds one connection or none;
    // two attempts fill it either way. Whether they complete does not matter.
    std::vector<int> fillers;
    for (int i = 0; i < 2; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ConnectWithin(fd, address, kScreenPort, 300);
        fillers.push_back(fd);
    }

    char ip[] = "127.0.5.9";
    std::vector<uint8_t> frame = SampleFrame();
    TimedLog log;
    size_t before = OpenDescriptors();
    EXPECT_FALSE(CTarvelDevice::SendByNetwork(ip, kScreenPort, frame.data(), static_cast<int>(frame.size()), true, 18));
    EXPECT_EQ(OpenDescriptors(), before) << "the socket is closed";
    // The error text is the connect's (still in progress), not that of the
    // send tried before the wait.
    EXPECT_EQ(CountError(log, "Connect", std::string("connect time out. error:") + strerror(EINPROGRESS) + "."), 1u);
    EXPECT_EQ(CountError(log, "SendByNetwork", "Connect[127.0.5.9:10000] fail."), 1u);
    EXPECT_EQ(ErrorLines(log), 2u);
    // The wait, from the last line before the connection request to the
    // time-out's line, both on the sending thread: what the calls around it
    // cost on a loaded machine is not counted. A wait of 3 s still measures
    // 3 s or more, so the upper bound tells it from 2 s with a little to spare
    // for the thread's wake-up.
    TimedLog::Clock::time_point asked, timedOut;
    ASSERT_TRUE(WrittenAt(log, "Connect", false, "ip_addr_change = *", asked));
    ASSERT_TRUE(WrittenAt(log, "Connect", true, "connect time out. error:*.", timedOut));
    const auto waited = timedOut - asked;
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::milliseconds(2900)) << "the connect waits 2 s, not more";

    for (int fd : fillers) close(fd);
    close(listener);
}

}  // namespace
