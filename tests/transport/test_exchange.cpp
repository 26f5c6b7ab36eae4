// Whole exchanges with the stand-in screen: the reply arrives, arrives in
// pieces, late, short, not at all, or with more bytes than asked for.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "TCPSocket/TCPSocket.h"
#include "Tarvel/TarvelDevice.h"
#include "standin_screen.h"
#include "transport_helpers.h"

using namespace transport_test;
using screen::Behaviour;
using screen::StandinScreen;

namespace {

struct ExpectedError {
    const char* func;
    std::string text;  // '*' stands for any run of characters
};

struct ExchangeCase {
    const char* name;
    const char* ip;
    Behaviour behaviour;
    int recvFlag;
    int recvlen;
    bool result;
    bool dumped;                        // the reply dump line is written
    std::vector<uint8_t> dumpBytes;     // received bytes the dump shows
    bool unpacked;                      // the UnpacketData line is written
    std::vector<ExpectedError> errors;  // every error line, in order
    int minMs;                          // the exchange takes at least this long
    int maxMs;                          // and less than this: no wait lasts longer than it should
};

// Upper bounds, with room for a loaded machine: an exchange that waits for
// nothing, one that waits less than a time-out, one whose 2-second wait runs out.
const int kNoWait = 1500;
const int kWithinTheWait = 1900;
const int kOneWait = 2800;

Behaviour With(Behaviour::Mode mode) {
    Behaviour b;
    b.mode = mode;
    return b;
}

// n must not exceed v.size(), or the end iterator would lie past the vector.
std::vector<uint8_t> Prefix(const std::vector<uint8_t>& v, size_t n) {
    return std::vector<uint8_t>(v.begin(), v.begin() + static_cast<long>(n));
}

std::string RecvFail(const char* ip) { return "RecvData[" + std::string(ip) + ":10000] fail."; }

std::vector<ExchangeCase> Cases() {
    const std::vector<uint8_t> reply = screen::DefaultReply();
    std::vector<ExchangeCase> cases;

    cases.push_back({"Answer", "127.0.5.1", Behaviour(), 1, 18, true, true, reply, true, {}, 0, kNoWait});

    Behaviour pieces;
    pieces.pieceBytes = 4;
    pieces.pieceGapMs = 50;
    cases.push_back({"ReplyInPieces", "127.0.5.3", pieces, 1, 18, true, true, reply, true, {}, 0, kNoWait});

    Behaviour late;
    late.answerDelayMs = 600;
    cases.push_back(
        {"LateReplyWithinTheWait", "127.0.5.15", late, 1, 18, true, true, reply, true, {}, 500, kWithinTheWait});

    Behaviour stall = With(Behaviour::Mode::AnswerPartly);
    stall.partialBytes = 5;
    cases.push_back(
        {"ShortReplyStalls",
         "127.0.5.4",
         stall,
         1,
         18,
         false,
         true,
         Prefix(reply, 5),
         false,
         {{"RecvData", "RecvData select fail. err:* Message:select timeout"}, {"SendByNetwork", RecvFail("127.0.5.4")}},
         1900,
         kOneWait});

    Behaviour closes = stall;
    closes.holdMs = 0;  // close right after the few bytes
    cases.push_back({"PeerClosesBeforeTheWholeReply",
                     "127.0.5.5",
                     closes,
                     1,
                     18,
                     false,
                     true,
                     Prefix(reply, 5),
                     false,
                     {{"RecvData", "recv fail. err:*  nRetSelect <= 0"}, {"SendByNetwork", RecvFail("127.0.5.5")}},
                     0,
                     kNoWait});

    cases.push_back({"NoReplyWanted",
                     "127.0.5.6",
                     With(Behaviour::Mode::NeverAnswer),
                     0,
                     18,
                     true,
                     false,
                     {},
                     false,
                     {},
                     0,
                     kNoWait});

    cases.push_back({"ZeroReplyLength",
                     "127.0.5.7",
                     With(Behaviour::Mode::NeverAnswer),
                     1,
                     0,
                     true,
                     true,
                     {},
                     false,
                     {},
                     0,
                     kNoWait});

    Behaviour extra;
    extra.reply.clear();
    for (int i = 1; i <= 30; ++i) extra.reply.push_back(static_cast<uint8_t>(i));
    cases.push_back({"ExtraReplyBytesAreNotRead",
                     "127.0.5.8",
                     extra,
                     1,
                     18,
                     true,
                     true,
                     Prefix(extra.reply, 18),
                     true,
                     {},
                     0,
                     kNoWait});

    cases.push_back({"ReplyLongerThanTheBuffer",
                     "127.0.5.14",
                     Behaviour(),
                     1,
                     579,
                     false,
                     true,
                     {},
                     false,
                     {{"SendByNetwork", RecvFail("127.0.5.14")}},
                     0,
                     kNoWait});
    return cases;
}

void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.name; }

class Exchange : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(Exchange, ResultLogAndScreenSideAgree) {
    const ExchangeCase& c = GetParam();
    StandinScreen screen(c.ip, kScreenPort, c.behaviour);
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    std::vector<uint8_t> frame = SampleFrame();
    std::string ip = c.ip;

    host::LogCapture log;
    auto start = std::chrono::steady_clock::now();
    bool result = CTarvelDevice::SendByNetwork(&ip[0], kScreenPort, frame.data(), static_cast<int>(frame.size()),
                                               c.recvFlag, c.recvlen);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result, c.result);
    EXPECT_GE(waited, std::chrono::milliseconds(c.minMs));
    EXPECT_LT(waited, std::chrono::milliseconds(c.maxMs));

    EXPECT_EQ(CountInfo(log, "Connect", "ip = " + std::string(c.ip)), 1u);
    EXPECT_EQ(CountInfo(log, "SendByNetwork", DumpText(c.dumpBytes)), c.dumped ? 1u : 0u);
    EXPECT_EQ(log.Count("RecvData info is"), c.dumped ? 1u : 0u);
    EXPECT_EQ(CountInfo(log, "SendByNetwork", "[UnpacketData return=-1] send content."), c.unpacked ? 1u : 0u);
    EXPECT_EQ(log.Count("UnpacketData return="), c.unpacked ? 1u : 0u);

    std::vector<host::LogLine> errors;
    for (const host::LogLine& l : log.Lines()) {
        if (l.level == VXLOG_LEVEL_ERROR) errors.push_back(l);
    }
    ASSERT_EQ(errors.size(), c.errors.size());
    for (size_t i = 0; i < errors.size(); ++i) {
        EXPECT_TRUE(IsLine(errors[i], c.errors[i].func, true, c.errors[i].text)) << errors[i].text;
        EXPECT_EQ(errors[i].module, "driver_error");
    }

    // The screen got exactly the frame, and the plugin closed the connection.
    ASSERT_TRUE(screen.WaitForFrames(1, std::chrono::seconds(8)));
    screen::ReceivedFrame got = screen.Frames()[0];
    EXPECT_EQ(got.raw, frame);
    EXPECT_TRUE(got.decoded.ok) << got.decoded.error;
    EXPECT_EQ(got.bytesAfterFrame, 0u);
    if (c.behaviour.holdMs > 0) {
        EXPECT_TRUE(got.peerClosed) << "the plugin closed the connection";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Transport, Exchange, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ExchangeCase>& info) { return info.param.name; });
// clang-format on

// A screen that dribbles its reply, one byte every 1.5 s, gets one 2-second
// deadline for the whole reply, counted from the end of the send; a fresh
// wait per byte would let it hold the exchange for 25 s.
TEST(ExchangeDeadline, DribbledReplyEndsAboutTwoSecondsAfterTheSend) {
    Behaviour dribble;
    dribble.pieceBytes = 1;
    dribble.pieceGapMs = 1500;
    StandinScreen screen("127.0.41.1", kScreenPort, dribble);
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    std::vector<uint8_t> frame = SampleFrame();
    char ip[] = "127.0.41.1";

    host::LogCapture log;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CTarvelDevice::SendByNetwork(ip, kScreenPort, frame.data(), static_cast<int>(frame.size()), 1, 18));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::milliseconds(kOneWait)) << "the reply's deadline is not renewed per byte";
    EXPECT_EQ(CountError(log, "RecvData", "RecvData select fail. err:* Message:select timeout"), 1u);
    EXPECT_EQ(CountError(log, "SendByNetwork", RecvFail("127.0.41.1")), 1u);
    screen.Stop();
}

TEST(ExchangeFailure, SendErrorClosesAndReportsTheSend) {
    StandinScreen screen("127.0.5.11", kScreenPort);
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    char ip[] = "127.0.5.11";
    host::LogCapture log;
    // The connection succeeds, but the kernel cannot read 10 bytes from a null pointer, so send
    // itself fails. The exchange must stop there, without a RecvData line.
    EXPECT_FALSE(CTarvelDevice::SendByNetwork(ip, kScreenPort, nullptr, 10, true, 18));
    EXPECT_EQ(CountError(log, "SendData", "send fail. error:*."), 1u);
    EXPECT_EQ(CountError(log, "SendByNetwork", "SendData[127.0.5.11:10000] fail."), 1u);
    EXPECT_EQ(ErrorLines(log), 2u);
    EXPECT_FALSE(log.Contains("RecvData"));
    // The screen saw the connection, which shows that the failure came after Connect.
    ASSERT_TRUE(screen.WaitForConnections(1, std::chrono::seconds(8)));
    EXPECT_TRUE(screen.Frames().empty()) << "nothing was sent";
}

// A frame far larger than the socket's send buffer: its first send takes only
// a part, and the rest follows once the peer has read, every byte once and in
// order. The peer here reads the whole buffer, answers, and waits for the close.
TEST(ExchangeLargeFrame, WhatTheFirstSendLeavesFollowsIt) {
    const char* address = "127.0.43.1";
    const int listener = Listen(address, kScreenPort, 1);
    ASSERT_GE(listener, 0) << strerror(errno);
    std::vector<uint8_t> frame(8u << 20);
    for (size_t k = 0; k < frame.size(); ++k) frame[k] = static_cast<uint8_t>(k * 7 + k / 251);
    std::vector<uint8_t> received;
    std::thread peer([&] {
        pollfd waiting = {listener, POLLIN, 0};
        if (poll(&waiting, 1, 5000) != 1) return;  // no connection came: the exchange's checks fail
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        std::vector<uint8_t> buf(1 << 16);
        while (received.size() < frame.size()) {
            const ssize_t n = recv(fd, buf.data(), std::min(buf.size(), frame.size() - received.size()), 0);
            if (n <= 0) break;
            received.insert(received.end(), buf.begin(), buf.begin() + n);
        }
        const std::vector<uint8_t> reply = screen::DefaultReply();
        if (send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(reply.size())) {
            while (recv(fd, buf.data(), buf.size(), 0) > 0) received.push_back(0);  // bytes past the frame
        }
        close(fd);
    });
    char ip[] = "127.0.43.1";
    host::LogCapture log;
    EXPECT_TRUE(CTarvelDevice::SendByNetwork(ip, kScreenPort, frame.data(), static_cast<int>(frame.size()), 1, 18));
    peer.join();
    close(listener);
    EXPECT_EQ(ErrorLines(log), 0u);
    EXPECT_EQ(received.size(), frame.size()) << "every byte came, once";
    EXPECT_TRUE(received == frame) << "in the order of the frame";
}

// With every descriptor number up to 1100 taken, the exchange's socket gets
// a number no classic descriptor set can hold; the waits must still work.
TEST(ExchangeHighDescriptor, WaitsWorkAboveDescriptor1024) {
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The descriptors up to 1100 need room, plus some for the sockets and the screen. A hard limit
    // below 1300 cannot give it, so the test is skipped.
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 1300) GTEST_SKIP() << "descriptor limit too low";
    rlimit raised = saved;
    // Only raises the soft limit; a higher or unlimited one stays as it is.
    if (raised.rlim_cur != RLIM_INFINITY && raised.rlim_cur < 1300) raised.rlim_cur = 1300;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);

    StandinScreen screen("127.0.5.10", kScreenPort);
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    std::vector<int> taken;
    int base = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(base, 0);
    taken.push_back(base);
    // dup returns the lowest free number, so repeating it fills every gap up to 1100 and the next
    // socket must get a higher one.
    while (taken.back() < 1100) {
        int fd = dup(base);
        ASSERT_GE(fd, 0);
        taken.push_back(fd);
    }

    std::vector<uint8_t> frame = SampleFrame();
    {
        TCPSocket sock;
        ASSERT_TRUE(sock.Connect("127.0.5.10", kScreenPort));
        // An fd_set holds descriptors 0 to 1023, so select could not wait on this one.
        EXPECT_GT(sock.GetSocket(), 1024);
        EXPECT_TRUE(sock.SendData(reinterpret_cast<char*>(frame.data()), static_cast<int>(frame.size())));
        std::vector<uint8_t> reply(18);
        EXPECT_TRUE(sock.RecvData(reinterpret_cast<char*>(reply.data()), 18));
        EXPECT_EQ(reply, screen::DefaultReply());
        sock.DisConnect();
        EXPECT_EQ(sock.GetSocket(), TCPSocket::kNoSocket);
    }
    char ip[] = "127.0.5.10";
    // The same exchange again through the static entry point, which is why the screen must have
    // two frames in the end.
    EXPECT_TRUE(CTarvelDevice::SendByNetwork(ip, kScreenPort, frame.data(), static_cast<int>(frame.size()), true, 18));
    EXPECT_TRUE(screen.WaitForFrames(2, std::chrono::seconds(8)));

    for (int fd : taken) close(fd);
    screen.Stop();
    // The limit belongs to the whole process, so it is put back for the tests that run later.
    setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace
