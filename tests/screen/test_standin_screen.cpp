// The stand-in screen over loopback: how much it reads per connection, what
// it keeps, how it answers, and how long a sender that is slow or does not
// close may hold it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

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

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

int Connect(const char* ip) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(StandinScreen::kDefaultPort);
    inet_pton(AF_INET, ip, &a.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads until the screen closes the connection or timeoutMs pass; the bytes
// read, and whether it closed.
bool ReadUntilClosed(int fd, int timeoutMs, Bytes& got) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    uint8_t buf[64];
    for (;;) {
        const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd p = {fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) != 1) return false;
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return true;
        got.insert(got.end(), buf, buf + n);
    }
}

// Up to `want` reply bytes: returns once they are in, or the screen closed,
// or kWait passed without a piece.
Bytes ReadAnswer(int fd, size_t want) {
    Bytes reply;
    uint8_t buf[64];
    const int waitMs = static_cast<int>(std::chrono::milliseconds(kWait).count());
    while (reply.size() < want) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, waitMs) != 1) break;
        ssize_t n = recv(fd, buf, std::min(sizeof buf, want - reply.size()), 0);
        if (n <= 0) break;
        reply.insert(reply.end(), buf, buf + n);
    }
    return reply;
}

// A raw client: connects, sends, reads up to `want` reply bytes (see
// ReadAnswer) and closes.
Bytes Exchange(const char* ip, const Bytes& send, size_t want) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(StandinScreen::kDefaultPort);
    inet_pton(AF_INET, ip, &a.sin_addr);
    Bytes reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::send(fd, send.data(), send.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(send.size())) {
        reply = ReadAnswer(fd, want);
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

// A raw client that stays: connects, sends, and reads until the screen
// closes the connection, so that it has all the screen ever sent. False when
// the screen had not closed it after kWait.
bool ExchangeUntilClosed(const char* ip, const Bytes& send, Bytes& reply) {
    const int fd = Connect(ip);
    if (fd < 0) return false;
    // A screen that closes at once may refuse the frame: what it answers is
    // all that counts.
    ::send(fd, send.data(), send.size(), MSG_NOSIGNAL);
    const bool closed = ReadUntilClosed(fd, static_cast<int>(std::chrono::milliseconds(kWait).count()), reply);
    close(fd);
    return closed;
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
        b.holdMs = 200;  // then the screen closes a connection it keeps silent
        screen.SetBehaviour(b);
        screen.Clear();
        Bytes reply;
        EXPECT_TRUE(ExchangeUntilClosed("127.0.5.103", WorkedV6Frame(), reply)) << "the screen never closed";
        EXPECT_EQ(reply.size(), c.replyBytes);
        ASSERT_TRUE(screen.WaitForConnections(1, kWait));
        EXPECT_EQ(screen.Frames().size(), c.keepsFrame ? 1u : 0u);
        ++connections;
    }
    EXPECT_EQ(connections, 3u);
}

// A sender that dribbles its frame a byte at a time holds only its own
// connection, and that until the frame deadline: the screen then closes it
// unanswered. Meanwhile another sender is answered at once, and its frame,
// which completed first, is kept first. The deadline leaves the other sender
// a second, for a loaded machine, to be answered before the cut.
TEST(StandinScreenDeadlines, ADribbledFrameIsCutOffWhileAnotherSenderIsAnswered) {
    const long long kFrameDeadlineMs = 1000;
    Behaviour b;
    b.frameDeadlineMs = static_cast<int>(kFrameDeadlineMs);
    StandinScreen screen("127.0.61.10", StandinScreen::kDefaultPort, b);
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    const Bytes v6 = WorkedV6Frame();
    const Clock::time_point opened = Clock::now();
    const int slow = Connect("127.0.61.10");
    ASSERT_GE(slow, 0);
    ASSERT_EQ(send(slow, v6.data(), 3, MSG_NOSIGNAL), 3);

    EXPECT_EQ(Exchange("127.0.61.10", v6, 18), screen::DefaultReply()) << "held up by the dribbling sender";
    // The slow connection was accepted after `opened`, so the cut comes later
    // than this: answered before it, the other frame completed first.
    const long long answeredMs = MsSince(opened);
    ASSERT_LT(answeredMs, kFrameDeadlineMs) << "answered only after the dribbling sender's deadline";

    // A byte every 100 ms, until the screen closes the connection.
    size_t sent = 3;
    Bytes answer;
    bool closed = false;
    while (!closed && sent < v6.size() && MsSince(opened) < 5000) {
        closed = ReadUntilClosed(slow, 100, answer);
        if (!closed && send(slow, &v6[sent], 1, MSG_NOSIGNAL) == 1) ++sent;
    }
    const long long heldMs = MsSince(opened);
    close(slow);
    EXPECT_TRUE(closed) << "still open after " << heldMs << " ms and " << sent << " bytes";
    EXPECT_GE(heldMs, kFrameDeadlineMs) << "cut off before its deadline";
    EXPECT_LT(heldMs, 3000) << "held until the default deadline, not its own";
    EXPECT_TRUE(answer.empty()) << "a frame cut off is not answered";

    ASSERT_TRUE(screen.WaitForFrames(2, kWait));
    const std::vector<screen::ReceivedFrame> got = screen.Frames();
    EXPECT_EQ(got[0].raw, v6);
    EXPECT_EQ(got[0].connection, 1u);
    EXPECT_FALSE(got[0].frameDeadlinePassed);
    EXPECT_EQ(got[1].connection, 0u);
    EXPECT_TRUE(got[1].frameDeadlinePassed);
    EXPECT_FALSE(got[1].peerClosed);
    EXPECT_EQ(got[1].replyBytesSent, 0u);
    ASSERT_LT(got[1].raw.size(), v6.size());
    EXPECT_EQ(got[1].raw, Bytes(v6.begin(), v6.begin() + static_cast<long>(got[1].raw.size())));
}

// Ten senders that keep their connection open after the answer are each
// closed by the screen at the close deadline, and delay no other sender. The
// last sender's connection ends first, yet its frame, which completed last,
// is kept last.
TEST(StandinScreenDeadlines, PeersThatStayAfterTheAnswerAreClosedAtTheCloseDeadline) {
    Behaviour b;
    b.closeDeadlineMs = 300;
    StandinScreen screen("127.0.61.11", StandinScreen::kDefaultPort, b);
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    const Bytes v6 = WorkedV6Frame();
    std::vector<int> stay;
    // Taken before each frame goes: the screen answers, and starts the close
    // deadline, only after it, however late the client reads the answer.
    std::vector<Clock::time_point> sentAt;
    for (int i = 0; i < 10; ++i) {
        const int fd = Connect("127.0.61.11");
        ASSERT_GE(fd, 0);
        stay.push_back(fd);
        sentAt.push_back(Clock::now());
        ASSERT_EQ(send(fd, v6.data(), v6.size(), MSG_NOSIGNAL), static_cast<ssize_t>(v6.size()));
        EXPECT_EQ(ReadAnswer(fd, 18), screen::DefaultReply()) << "sender " << i;
    }
    EXPECT_EQ(Exchange("127.0.61.11", v6, 18), screen::DefaultReply());

    for (size_t i = 0; i < stay.size(); ++i) {
        Bytes more;
        EXPECT_TRUE(ReadUntilClosed(stay[i], 3000, more)) << "sender " << i << " still open";
        const long long afterSend = MsSince(sentAt[i]);
        EXPECT_GE(afterSend, 300) << "sender " << i << " closed before the close deadline";
        EXPECT_LT(afterSend, 3000) << "sender " << i;
        close(stay[i]);
    }
    ASSERT_TRUE(screen.WaitForFrames(11, kWait));
    const std::vector<screen::ReceivedFrame> got = screen.Frames();
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(got[i].connection, i);
        EXPECT_TRUE(got[i].closeDeadlinePassed) << i;
        EXPECT_FALSE(got[i].peerClosed) << i;
        EXPECT_EQ(got[i].replyBytesSent, 18u) << i;
    }
    EXPECT_EQ(got[10].connection, 10u);
    EXPECT_TRUE(got[10].peerClosed);
    EXPECT_FALSE(got[10].closeDeadlinePassed);
}

TEST(StandinScreen, RefusesAnAddressItCannotListenOn) {
    StandinScreen screen("not-an-address");
    // The failure is reported by the return value and LastError, with the rejected text in the
    // message.
    EXPECT_FALSE(screen.Start());
    EXPECT_EQ(screen.LastError(), "not an IPv4 address: not-an-address");
}

}  // namespace
