// Sixteen host threads call one device at once, against a screen whose
// accept queue is full (every connection attempt waits out its 2 s), while
// the device's own thread is busy with a backlog for that screen: every call
// stays within the bound it has when it is the only one, whatever the others
// do. Before, the calls queued behind each other's probes and exchanges.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host_calls.h"
#include "log_capture.h"
#include "plugin_fixture.h"
#include "run_together.h"
#include "standin_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const char kFullScreen[] = "127.0.50.10";

// A listener on address:10000 whose accept queue is full: a connection to it
// completes only when the test ends.
class FullAcceptQueue {
public:
    explicit FullAcceptQueue(const char* address) {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a = Address(address);
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_listener, 0) != 0) return;
        // Connections the listener never accepts, until one no longer completes.
        for (int k = 0; k < 64; ++k) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            m_fillers.push_back(fd);
            if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) continue;
            pollfd p = {fd, POLLOUT, 0};
            if (poll(&p, 1, 300) != 1) {
                m_full = true;
                return;
            }
        }
    }
    ~FullAcceptQueue() {
        for (int fd : m_fillers) close(fd);
        if (m_listener >= 0) close(m_listener);
    }
    bool Full() const { return m_full; }

private:
    static sockaddr_in Address(const char* ip) {
        sockaddr_in a;
        memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_port = htons(10000);
        inet_pton(AF_INET, ip, &a.sin_addr);
        return a;
    }
    int m_listener = -1;
    std::vector<int> m_fillers;
    bool m_full = false;
};

// What a call may take, whatever else runs on the device: its bound when it
// is alone, with room for a loaded machine. A probe or an exchange with this
// screen waits out the 2 s connect; DisConnect waits at most for the exchange
// in progress; the other calls wait for no probe and no exchange, so even one
// probe's 2 s would be too long. Calls that queued behind each other took
// multiples of 2 s (up to 22 s).
milliseconds BoundOf(Op op) {
    switch (op) {
        case Op::GetStatus:
            return milliseconds(5000);
        case Op::DisConnect:
            return milliseconds(7000);
        default:
            return milliseconds(1900);
    }
}

using Contention = InitialisedPlugin<>;

TEST_F(Contention, EveryCallOnOneDeviceKeepsItsOwnBound) {
    FullAcceptQueue screen(kFullScreen);
    ASSERT_TRUE(screen.Full()) << "the accept queue of " << kFullScreen << " could not be filled";
    host::HostedDevice dev(plugin);
    ASSERT_NE(dev.handle, nullptr);
    // A backlog for the flush thread: every exchange waits out its connect.
    for (int k = 0; k < 3; ++k) ASSERT_EQ(Call(Op::SetRemoteConfig, dev, dev.handle, kFullScreen).code, 0);
    ASSERT_EQ(dev.Connect(UrlFor(kFullScreen)), 0);

    // Each thread makes two calls; the mix puts probes, connects and
    // disconnects of several threads at the same moment.
    const std::vector<Op> mix = {Op::GetStatus,       Op::GetStatus,  Op::Connect, Op::DisConnect,
                                 Op::SetRemoteConfig, Op::GetStatus,  Op::Connect, Op::GetConnectStatus,
                                 Op::GetStatus,       Op::DisConnect, Op::Connect, Op::GetStatus};
    struct Timed {
        Op op;
        milliseconds took;
    };
    std::mutex lock;
    std::vector<Timed> timed;
    std::vector<std::function<void()>> threads;
    for (size_t t = 0; t < 16; ++t) {
        threads.push_back([&, t] {
            for (size_t k = 0; k < 2; ++k) {
                const Op op = mix[(t + 5 * k) % mix.size()];
                const Clock::time_point start = Clock::now();
                const CallResult r = Call(op, dev, dev.handle, kFullScreen);
                const milliseconds took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
                EXPECT_EQ(r.code, 0) << OpName(op);
                if (op == Op::GetStatus) {
                    EXPECT_EQ(r.reply, kUnreachable);
                }
                std::lock_guard<std::mutex> guard(lock);
                timed.push_back(Timed{op, took});
            }
        });
    }
    RunTogether("sixteen threads on one device", threads, std::chrono::seconds(60));
    EXPECT_EQ(dev.DisConnect(), 0);

    ASSERT_EQ(timed.size(), 32u);
    std::string all;
    for (const Timed& t : timed) all += std::string(" ") + OpName(t.op) + " " + std::to_string(t.took.count());
    for (const Timed& t : timed) {
        EXPECT_LT(t.took, BoundOf(t.op)) << OpName(t.op) << " took " << t.took.count() << " ms; all (ms):" << all;
    }
}

// Several probes of one device at once each take one probe's time, not the
// sum of those before them.
TEST_F(Contention, ProbesOfOneDeviceRunSideBySide) {
    FullAcceptQueue screen("127.0.50.11");
    ASSERT_TRUE(screen.Full());
    host::HostedDevice dev(plugin);
    ASSERT_NE(dev.handle, nullptr);
    ASSERT_EQ(dev.Connect(UrlFor("127.0.50.11")), 0);
    std::vector<std::function<void()>> probes;
    for (int k = 0; k < 8; ++k) {
        probes.push_back([&] { EXPECT_EQ(Call(Op::GetStatus, dev, dev.handle, "127.0.50.11").reply, kUnreachable); });
    }
    const Clock::time_point start = Clock::now();
    RunTogether("eight probes", probes);
    EXPECT_LT(Clock::now() - start, BoundOf(Op::GetStatus));
    EXPECT_EQ(dev.DisConnect(), 0);
}

// A DisConnect returns at once to a Connect made while it waits for the
// batch in progress; the new thread starts, but documents still reach the
// screen one after the other in queue order, never two at once.
TEST_F(Contention, AConnectDuringADisConnectKeepsTheQueueInOrder) {
    screen::Behaviour slow;
    slow.answerDelayMs = 300;
    screen::StandinScreen s("127.0.50.15", screen::StandinScreen::kDefaultPort, slow);
    ASSERT_TRUE(s.Start()) << s.LastError();
    host::HostedDevice dev(plugin);
    ASSERT_NE(dev.handle, nullptr);
    host::LogCapture log;
    const std::vector<std::string> texts = {"ONE", "TWO", "THREE", "FOUR"};
    for (const std::string& t : texts) ASSERT_EQ(dev.SetRemoteConfig(Document("T1", {LineJson(t)})), 0);
    ASSERT_EQ(dev.Connect(UrlFor("127.0.50.15")), 0);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (s.Connections() == 0 && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(1));
    ASSERT_GT(s.Connections(), 0u);

    milliseconds connectTook(0);
    RunTogether("DisConnect and Connect", {[&] { EXPECT_EQ(dev.DisConnect(), 0); },
                                           [&] {
                                               std::this_thread::sleep_for(milliseconds(20));
                                               const Clock::time_point start = Clock::now();
                                               EXPECT_EQ(dev.Connect(UrlFor("127.0.50.15")), 0);
                                               connectTook =
                                                   std::chrono::duration_cast<milliseconds>(Clock::now() - start);
                                           }});
    EXPECT_LT(connectTook, BoundOf(Op::Connect));
    ASSERT_TRUE(s.WaitForFrames(texts.size(), std::chrono::seconds(10)));
    const std::vector<screen::ReceivedFrame> frames = s.Frames();
    ASSERT_EQ(frames.size(), texts.size());
    for (size_t k = 0; k < texts.size(); ++k) {
        ASSERT_EQ(frames[k].decoded.frame.program.sections.size(), 1u);
        EXPECT_EQ(frames[k].decoded.frame.program.sections[0].text, texts[k]) << "frame " << k;
    }
    EXPECT_EQ(dev.DisConnect(), 0);
    // One send after the other: each ends before the next begins.
    std::string sends;
    for (const host::LogLine& line : log.Lines()) {
        if (line.text.find("start V5 to send text") != std::string::npos) sends += "[";
        if (line.text.find("send led 127.0.50.15") != std::string::npos) sends += "]";
    }
    EXPECT_EQ(sends, "[][][][]");
}

// A thread stopped while it waits for its turn to send ends at once, not
// after the exchange in progress: otherwise the threads that later Connects
// start could take the turn before it, again and again, each with an
// exchange of its own, and its DisConnect would wait for all of them.
TEST_F(Contention, AThreadStoppedWhileWaitingToSendEndsAtOnce) {
    screen::Behaviour slow;
    slow.answerDelayMs = 1000;
    screen::StandinScreen s("127.0.50.17", screen::StandinScreen::kDefaultPort, slow);
    ASSERT_TRUE(s.Start()) << s.LastError();
    host::HostedDevice dev(plugin);
    ASSERT_NE(dev.handle, nullptr);
    host::LogCapture log;
    for (int k = 0; k < 3; ++k) ASSERT_EQ(Call(Op::SetRemoteConfig, dev, dev.handle, "127.0.50.17").code, 0);
    ASSERT_EQ(dev.Connect(UrlFor("127.0.50.17")), 0);
    // The first document's exchange over and the second's begun: the first
    // thread has the turn for a second.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (log.Count("ip = 127.0.50.17") < 2 && Clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(1));
    }
    ASSERT_EQ(log.Count("ip = 127.0.50.17"), 2u);

    // The first DisConnect waits for that exchange; the second stops the
    // thread a Connect started in between, which is waiting for the turn.
    RunTogether("two DisConnects", {[&] { EXPECT_EQ(dev.DisConnect(), 0); },
                                    [&] {
                                        std::this_thread::sleep_for(milliseconds(100));
                                        EXPECT_EQ(dev.Connect(UrlFor("127.0.50.17")), 0);
                                        std::this_thread::sleep_for(milliseconds(100));
                                        EXPECT_EQ(dev.DisConnect(), 0);
                                    }});
    const long firstEnd = log.IndexOf("Device[127.0.50.17] Flush led thread end.");
    ASSERT_GE(firstEnd, 0);
    EXPECT_GT(log.IndexOf("send led 127.0.50.17", static_cast<size_t>(firstEnd)), firstEnd)
        << "the waiting thread ended only once the exchange in progress had";
    EXPECT_EQ(log.Count("Device[127.0.50.17] Flush led thread end."), 2u);
}

// Threads that disconnect one device over and over, each connecting it again
// from its own connection-status callback, while its screen is slow to
// answer: DisConnects often wait for threads that others stopped, and a new
// thread starts the moment one is waited for. Every call ends. A DisConnect
// once waited forever for a new thread whose record took the place of a
// freed one.
struct Reconnect {
    host::HostedDevice* dev;
    std::atomic<int> left;
};

void ConnectAgain(DEV_HANDLE, DEV_INT status, DEV_CHAR*, void* user) {
    Reconnect* r = static_cast<Reconnect*>(user);
    if (status == DEV_CONN_CLOSED && r->left-- > 0) {
        EXPECT_EQ(Call(Op::Connect, *r->dev, r->dev->handle, "127.0.50.16").code, 0);
    }
}

TEST_F(Contention, ConnectsAndDisConnectsInTurnAllEnd) {
    screen::Behaviour slow;
    slow.answerDelayMs = 5;
    screen::StandinScreen s("127.0.50.16", screen::StandinScreen::kDefaultPort, slow);
    ASSERT_TRUE(s.Start()) << s.LastError();
    // The moment a wait goes wrong is a matter of scheduling: a few rounds.
    for (int round = 0; round < 5; ++round) {
        host::HostedDevice dev(plugin);
        ASSERT_NE(dev.handle, nullptr);
        // A backlog, so that every thread started has a batch to end.
        for (int k = 0; k < 400; ++k) ASSERT_EQ(Call(Op::SetRemoteConfig, dev, dev.handle, "127.0.50.16").code, 0);
        Reconnect reconnect{&dev, {400}};
        ASSERT_EQ(dev.connect->SetConnStatusCallBack(dev.handle, ConnectAgain, &reconnect), 0);
        ASSERT_EQ(dev.Connect(UrlFor("127.0.50.16")), 0);
        std::vector<std::function<void()>> threads;
        for (int t = 0; t < 8; ++t) {
            threads.push_back([&] {
                for (int k = 0; k < 60; ++k) EXPECT_EQ(dev.connect->DisConnect(dev.handle), 0);
            });
        }
        RunTogether("disconnects that connect again", threads);
        reconnect.left = 0;
        EXPECT_EQ(dev.DisConnect(), 0);
    }
}

}  // namespace
