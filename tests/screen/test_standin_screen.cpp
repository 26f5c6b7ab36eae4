// The stand-in screen over loopback: how much it reads per connection, what
// it keeps, and how it answers.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "standin_screen.h"
#include "wire_bytes.h"

using screen::Behaviour;
using screen::StandinScreen;

namespace {

// Runs a StandinScreen on a loopback address and talks to it with a plain socket client, Exchange,
// which sends one frame per connection and collects the reply. The tests then compare two views of
// the same exchange: what the client got back, and what the screen recorded through Frames and its
// counters. The two sides do not finish together, so a test waits for the frame or connection
// before it reads the record. Each test has its own address, as they share one port number.
const std::chrono::seconds kWait(5);

// A raw client: connects, sends, reads up to `want` reply bytes (waiting at
// most 300 ms for each piece) and closes.
Bytes Exchange(const char* ip, const Bytes& send, size_t want) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(StandinScreen::kDefaultPort);
    inet_pton(AF_INET, ip, &a.sin_addr);
    Bytes reply;
    // A failed connect or an incomplete send skips the reading and yields an empty reply.
    // MSG_NOSIGNAL matters when the screen closes early: the send then fails with an error instead
    // of a SIGPIPE ending the test program.
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::send(fd, send.data(), send.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(send.size())) {
        uint8_t buf[64];
        // The wanted count just ends the loop. A piece of up to 64 bytes is kept whole, so a reply
        // longer than expected can show up in the size checks.
        while (reply.size() < want) {
            pollfd p = {fd, POLLIN, 0};
            // Anything but 1 means that 300 ms passed in silence or that poll failed. Either way,
            // what has arrived so far is the result.
            if (poll(&p, 1, 300) != 1) break;
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            reply.insert(reply.end(), buf, buf + n);
        }
    }
    close(fd);
    return reply;
}

TEST(StandinScreen, ReadsAV5TransferWithItsPaddingAndAnswers18Bytes) {
    StandinScreen screen("127.0.5.100");
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    EXPECT_EQ(screen.Port(), 10000);
    Bytes v5 = WorkedV5Transfer();
    EXPECT_EQ(Exchange("127.0.5.100", v5, 18), screen::DefaultReply());
    // The client having its reply does not prove that the record is complete, so wait before
    // indexing Frames.
    ASSERT_TRUE(screen.WaitForFrames(1, kWait));
    screen::ReceivedFrame got = screen.Frames()[0];
    EXPECT_EQ(got.raw, v5);
    ASSERT_TRUE(got.decoded.ok) << got.decoded.error;
    // The padding is part of the V5 transfer: 536 - 77 = 459 bytes, kept in raw and not counted as
    // bytes after the frame.
    EXPECT_EQ(got.decoded.frame.paddingBytes, 459u);
    EXPECT_EQ(got.bytesAfterFrame, 0u);
    EXPECT_EQ(got.replyBytesSent, 18u);
    EXPECT_TRUE(got.peerClosed);
}

// A V6 frame ends at 24 + its length; anything sent after it is counted.
TEST(StandinScreen, CountsBytesSentBehindAV6Frame) {
    StandinScreen screen("127.0.5.101");
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    Bytes v6 = WorkedV6Frame();
    Bytes padded = v6;
    // Pads the V6 frame to the V5 transfer size. The screen must stop at 107 bytes and count the
    // other 429 separately.
    padded.resize(536, 0);
    EXPECT_EQ(Exchange("127.0.5.101", padded, 18).size(), 18u);
    ASSERT_TRUE(screen.WaitForFrames(1, kWait));
    screen::ReceivedFrame got = screen.Frames()[0];
    EXPECT_EQ(got.raw, v6);
    EXPECT_TRUE(got.decoded.ok) << got.decoded.error;
    EXPECT_EQ(got.bytesAfterFrame, 536u - 107u);
}

TEST(StandinScreen, KeepsFramesInArrivalOrderAndAnswersMalformedOnes) {
    StandinScreen screen("127.0.5.102");
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    // Nothing has been sent yet, so the wait must run out and say so.
    EXPECT_FALSE(screen.WaitForFrames(1, std::chrono::milliseconds(50)));
    Bytes bad = WorkedV6Frame();
    // Spoils the last tail byte alone. The length fields stay right, so the screen still knows
    // where the frame ends, keeps it and answers.
    bad[106] = 0x0B;
    const Bytes sent[] = {WorkedV6Frame(), bad, WorkedV5Transfer()};
    // The exchanges run one after another, each on a new connection, which is what fixes the order
    // and the connection numbers 0, 1 and 2 checked below.
    for (const Bytes& b : sent) EXPECT_EQ(Exchange("127.0.5.102", b, 18).size(), 18u);
    ASSERT_TRUE(screen.WaitForFrames(3, kWait));
    std::vector<screen::ReceivedFrame> got = screen.Frames();
    ASSERT_EQ(got.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].connection, i);
        EXPECT_EQ(got[i].raw, sent[i]);
    }
    EXPECT_TRUE(got[0].decoded.ok);
    EXPECT_FALSE(got[1].decoded.ok);
    EXPECT_EQ(got[1].decoded.error, "tail is 0x0B0D, expected 0x0A0D (bytes 0D 0A)");
    EXPECT_EQ(got[2].decoded.frame.generation, screen::Generation::V5);
    EXPECT_EQ(screen.Connections(), 3u);
    screen.Clear();
    EXPECT_TRUE(screen.Frames().empty());
}

TEST(StandinScreen, MisbehavesOnRequest) {
    struct Case {
        const char* what;
        Behaviour::Mode mode;
        size_t replyBytes;  // what the client receives
        bool keepsFrame;
    };
    const Case cases[] = {
        {"close at once", Behaviour::Mode::CloseAtOnce, 0, false},
        {"answer partly", Behaviour::Mode::AnswerPartly, 5, true},
        {"never answer", Behaviour::Mode::NeverAnswer, 0, true},
    };
    StandinScreen screen("127.0.5.103");
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    size_t connections = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Behaviour b;
        b.mode = c.mode;
        screen.SetBehaviour(b);
        // Drops the frame of the previous case, which would otherwise add to this one's count.
        screen.Clear();
        // The client waits 300 ms for more than the screen will send.
        EXPECT_EQ(Exchange("127.0.5.103", WorkedV6Frame(), 18).size(), c.replyBytes);
        // Waits for a connection, not a frame: the case that closes at once keeps no frame, so
        // waiting for one would use up the full five seconds and fail.
        ASSERT_TRUE(screen.WaitForConnections(1, kWait));
        EXPECT_EQ(screen.Frames().size(), c.keepsFrame ? 1u : 0u);
        ++connections;
    }
    EXPECT_EQ(connections, 3u);
}

TEST(StandinScreen, RefusesAnAddressItCannotListenOn) {
    StandinScreen screen("not-an-address");
    // The failure is reported by the return value and LastError, with the rejected text in the
    // message.
    EXPECT_FALSE(screen.Start());
    EXPECT_EQ(screen.LastError(), "not an IPv4 address: not-an-address");
}

}  // namespace
