// The client socket's send and receive waits on their own.
#include <gtest/gtest.h>

#include <chrono>

#include "TCPSocket/TCPSocket.h"
#include "transport_helpers.h"

using namespace transport_test;

namespace {

TEST(SocketWithoutConnection, CallsFailOrSucceedAsTheirLengthsSay) {
    TCPSocket sock;
    EXPECT_EQ(sock.GetSocket(), TCPSocket::kNoSocket);
    char buf[8] = {};
    host::LogCapture log;
    EXPECT_TRUE(sock.RecvData(buf, 0)) << "nothing to read succeeds at once";
    EXPECT_FALSE(sock.RecvData(buf, -1)) << "a negative length fails at once";
    EXPECT_EQ(ErrorLines(log), 0u);
    EXPECT_FALSE(sock.SendData(buf, 8));
    EXPECT_EQ(CountError(log, "SendData", "SendData select fail. error:*."), 1u);
    sock.DisConnect();
    EXPECT_EQ(sock.GetSocket(), TCPSocket::kNoSocket);
}

// The peer never reads: once the send buffers are full the socket stays
// unwritable and SendData gives up after 2 s.
TEST(SocketWaits, SendWaitsTwoSecondsForWritability) {
    const char* address = "127.0.5.12";
    int listener = Listen(address, kScreenPort, 4, 4096);
    ASSERT_GE(listener, 0) << strerror(errno);
    TCPSocket sock;
    ASSERT_TRUE(sock.Connect(address, kScreenPort));
    int fd = static_cast<int>(sock.GetSocket());
    int small = 4096;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    // Fill until the socket stays unwritable for a while and not one more
    // byte fits: SendData tries its send before it waits, and a socket that
    // poll calls unwritable may still take a few bytes.
    std::vector<char> chunk(65536, 'x');
    bool full = false;
    for (int round = 0; round < 50 && !full; ++round) {
        for (size_t size = chunk.size(); size > 0; size /= 2) {
            while (send(fd, chunk.data(), size, MSG_NOSIGNAL) > 0) {
            }
        }
        pollfd p = {fd, POLLOUT, 0};
        full = poll(&p, 1, 200) == 0 && send(fd, chunk.data(), 1, MSG_NOSIGNAL) < 0;
    }
    ASSERT_TRUE(full) << "the send buffers are full";
    fcntl(fd, F_SETFL, flags);

    host::LogCapture log;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(sock.SendData(chunk.data(), 100));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::milliseconds(2800)) << "the send waits 2 s for writability, not more";
    EXPECT_EQ(CountError(log, "SendData", "SendData select fail. error:*."), 1u);
    EXPECT_EQ(ErrorLines(log), 1u);

    // Reset the connection so that closing does not linger over the unsent data.
    int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    linger reset = {1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(peer);
    sock.DisConnect();
    close(listener);
}

// The peer resets the connection: the send fails with a message instead of
// raising SIGPIPE, which would end this test program.
TEST(SocketWaits, SendToAResetConnectionFailsWithoutSignal) {
    const char* address = "127.0.5.13";
    int listener = Listen(address, kScreenPort, 4);
    ASSERT_GE(listener, 0) << strerror(errno);
    TCPSocket sock;
    ASSERT_TRUE(sock.Connect(address, kScreenPort));
    int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    linger reset = {1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(peer);
    pollfd p = {static_cast<int>(sock.GetSocket()), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1) << "the reset arrived";

    host::LogCapture log;
    char buf[64] = {};
    EXPECT_FALSE(sock.SendData(buf, sizeof buf));
    EXPECT_EQ(CountError(log, "SendData", "send fail. error:*."), 1u);
    EXPECT_EQ(ErrorLines(log), 1u);
    close(listener);
}

}  // namespace
