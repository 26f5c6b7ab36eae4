// Connections that fail: a closed port, and no answer to the connection
// request within 2 s.
#include <gtest/gtest.h>

#include <chrono>

#include "Tarvel/TarvelDevice.h"
#include "transport_helpers.h"

using namespace transport_test;

namespace {

TEST(ConnectFailure, ClosedPortFailsWithOnlyTheConnectMessage) {
    char ip[] = "127.0.5.2";  // nothing listens there
    std::vector<uint8_t> frame = SampleFrame();
    LogCapture log;
    size_t before = OpenDescriptors();
    EXPECT_FALSE(CTarvelDevice::SendByNetwork(ip, kScreenPort, frame.data(), static_cast<int>(frame.size()), true, 18));
    EXPECT_EQ(OpenDescriptors(), before) << "the socket is closed";
    EXPECT_EQ(CountInfo(log, "Connect", "ip = 127.0.5.2"), 1u);
    EXPECT_EQ(CountInfo(log, "Connect", "ip_addr_change = 2130707714"), 1u);
    EXPECT_EQ(CountError(log, "SendByNetwork", "Connect[127.0.5.2:10000] fail."), 1u);
    EXPECT_EQ(ErrorLines(log), 1u) << "no time-out and no fcntl message";
    EXPECT_FALSE(log.Contains("RecvData"));
}

// A listener that never accepts, with a backlog of 0, takes one connection
// into its accept queue; the kernel then drops every further connection
// request, so the next connect stays unanswered.
TEST(ConnectFailure, FullAcceptQueueTimesOutAfterTwoSeconds) {
    const char* address = "127.0.5.9";
    int listener = Listen(address, kScreenPort, 0);
    ASSERT_GE(listener, 0) << strerror(errno);
    std::vector<int> fillers;
    for (int i = 0; i < 2; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool connected = ConnectWithin(fd, address, kScreenPort, 300);
        fillers.push_back(fd);
        if (i == 0) {
            ASSERT_TRUE(connected) << "the first connection fills the queue";
        }
    }

    char ip[] = "127.0.5.9";
    std::vector<uint8_t> frame = SampleFrame();
    LogCapture log;
    size_t before = OpenDescriptors();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CTarvelDevice::SendByNetwork(ip, kScreenPort, frame.data(), static_cast<int>(frame.size()), true, 18));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(OpenDescriptors(), before) << "the socket is closed";
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_EQ(CountError(log, "Connect", "connect time out. error:*."), 1u);
    EXPECT_EQ(CountError(log, "SendByNetwork", "Connect[127.0.5.9:10000] fail."), 1u);
    EXPECT_EQ(ErrorLines(log), 2u);

    for (int fd : fillers) close(fd);
    close(listener);
}

}  // namespace
