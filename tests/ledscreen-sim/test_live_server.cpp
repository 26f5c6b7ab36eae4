// The live page's server answers only requests that name it in their Host
// header, so that a page of another site cannot read the screens through a
// host name of its own that points at this address; and clients that send
// without end, send slowly, hold event streams or connections cannot take it
// from the others.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bounded_http_server.h"
#include "live_server.h"
#include "live_state.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

int ConnectTo(const std::string& address, uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

bool SendAll(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// What the server sends until it closes the connection (closed true), until
// the text holds `until` (when given), or until timeoutMs pass.
std::string Receive(int fd, int timeoutMs, bool& closed, const std::string& until = std::string()) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string got;
    closed = false;
    char buf[4096];
    while (until.empty() || got.find(until) == std::string::npos) {
        const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p = {fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) != 1) break;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            closed = true;
            break;
        }
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A live server on address, on a free port, with the limits given.
struct RunningServer {
    RunningServer(const std::string& address, const ledsim::LiveLimits& limits = ledsim::LiveLimits())
        : state({}), server(state, limits), address(address) {
        std::string error;
        started = server.Start(address, 0, error);
        EXPECT_TRUE(started) << error;
    }
    ~RunningServer() { server.Stop(); }
    std::string HostLine() const { return "Host: " + address + ":" + std::to_string(server.Port()) + "\r\n"; }
    int Status(const std::string& path) {
        httplib::Client client(address, server.Port());
        client.set_connection_timeout(2);
        client.set_read_timeout(2);
        httplib::Result r = client.Get(path.c_str());
        return r ? r->status : -1;
    }

    ledsim::LiveState state;
    ledsim::LiveServer server;
    std::string address;
    bool started = false;
};

TEST(LiveHost, OnlyTheServersOwnNamesAreServed) {
    struct Case {
        const char* host;
        bool ours;
    } cases[] = {
        {"127.0.17.50:8123", true},
        {"localhost:8123", true},
        {"127.0.17.50:8124", false},
        {"127.0.17.51:8123", false},
        {"127.0.17.50", false},
        {"attacker.example:8123", false},
        {"", false},
        {"localhost", false},
        {"127.0.17.50:08123", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ledsim::LiveHostIsOurs(c.host, "127.0.17.50", 8123), c.ours) << c.host;
    }
    EXPECT_TRUE(ledsim::LiveHostIsOurs("127.0.17.50", "127.0.17.50", 80));
}

TEST(LiveHost, AForeignHostHeaderIsRefusedWith421) {
    ledsim::LiveState state({});
    ledsim::LiveServer server(state);
    std::string error;
    ASSERT_TRUE(server.Start("127.0.17.50", 0, error)) << error;
    const std::string url = server.Url();
    const int port = std::stoi(url.substr(url.rfind(':') + 1));

    httplib::Client client("127.0.17.50", port);
    httplib::Result own = client.Get("/state");
    ASSERT_TRUE(own) << "no answer from " << url;
    EXPECT_EQ(own->status, 200);

    httplib::Result foreign = client.Get("/state", {{"Host", "rebound.example:" + std::to_string(port)}});
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 421);
    EXPECT_EQ(foreign->body.find("screens"), std::string::npos);
    server.Stop();
}

// A request head of `lines` header lines (the Host line among them) and
// `total` bytes in all, its end included.
std::string Head(const std::string& hostLine, size_t lines, size_t total) {
    std::string head = "GET /state HTTP/1.1\r\n" + hostLine;
    const size_t fillers = lines - 1;
    const size_t room = total - head.size() - 2;
    for (size_t i = 0; i < fillers; ++i) {
        const size_t length = room / fillers + (i < room % fillers ? 1 : 0);
        char name[16];
        snprintf(name, sizeof name, "X-L%03zu: ", i % 1000);
        head += name + std::string(length - strlen(name) - 2, 'a') + "\r\n";
    }
    head += "\r\n";
    EXPECT_EQ(head.size(), total);
    return head;
}

// Sends header lines without end, as fast as the server takes them, until it
// answers (or 16 MB went out); what it answered.
std::string FloodHeaders(int fd, const std::string& hostLine, bool& closed) {
    std::string flood;
    while (flood.size() < 64 * 1024) flood += "X-Flood: " + std::string(90, 'f') + "\r\n";
    EXPECT_TRUE(SendAll(fd, "GET /state HTTP/1.1\r\n" + hostLine));
    size_t sent = 0;
    while (sent < 16u * 1024 * 1024) {
        pollfd p = {fd, POLLIN | POLLOUT, 0};
        if (poll(&p, 1, 3000) != 1 || (p.revents & POLLIN) != 0) break;
        const ssize_t n = send(fd, flood.data(), flood.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    return Receive(fd, 3000, closed);
}

// The request line and headers may take 100 header lines and 32 KiB; a
// request past either limit, or one whose headers never end, is answered 431
// and closed, and the server keeps nothing of it.
TEST(LiveServerLimits, RequestHeadsPastTheLimitsAreRefusedWith431) {
    RunningServer live("127.0.61.30");
    ASSERT_TRUE(live.started);
    const std::string host = live.HostLine();
    struct Case {
        const char* what;
        std::string head;  // empty: header lines without end
        const char* status;
    };
    const Case cases[] = {
        {"100 header lines, 32768 bytes", Head(host, 100, 32768), "HTTP/1.1 200 "},
        {"101 header lines", Head(host, 101, 4000), "HTTP/1.1 431 "},
        {"32769 bytes", Head(host, 100, 32769), "HTTP/1.1 431 "},
        {"one header line of 40000 bytes", Head(host, 2, 40000), "HTTP/1.1 431 "},
        {"header lines without end", "", "HTTP/1.1 431 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = ConnectTo(live.address, live.server.Port());
        ASSERT_GE(fd, 0);
        bool closed = false;
        std::string answer;
        if (c.head.empty()) {
            answer = FloodHeaders(fd, host, closed);
        } else {
            EXPECT_TRUE(SendAll(fd, c.head));
            answer = Receive(fd, 3000, closed);
        }
        close(fd);
        EXPECT_EQ(answer.compare(0, strlen(c.status), c.status), 0) << answer.substr(0, 200);
        EXPECT_TRUE(closed) << "the connection stayed open";
        EXPECT_EQ(live.Status("/state"), 200);
    }
    EXPECT_TRUE(WaitUntil([&] { return live.server.OpenConnections() == 0; }, 3000))
        << live.server.OpenConnections() << " connections still open";
}

// Slow senders, far more of them than there are workers, each sending a byte
// every 200 ms: none holds a worker, the page answers meanwhile, and each is
// answered 408 and closed at the request time-out, however it trickles.
TEST(LiveServerLimits, SlowSendersAreCutOffAtTheRequestTimeOutWhileThePageAnswers) {
    ledsim::LiveLimits limits;
    limits.http.requestMs = 600;
    RunningServer live("127.0.61.31", limits);
    ASSERT_TRUE(live.started);
    const std::string request = "GET / HTTP/1.1\r\n" + live.HostLine() + "\r\n";
    struct Slow {
        int fd;
        Clock::time_point connected;
        size_t sent;
        std::string answer;
        bool closed;
        long long endedMs;  // after the connection opened
    };
    std::vector<Slow> slow;
    const Clock::time_point opened = Clock::now();
    for (int i = 0; i < 40; ++i) {
        const int fd = ConnectTo(live.address, live.server.Port());
        ASSERT_GE(fd, 0);
        slow.push_back({fd, Clock::now(), 0, std::string(), false, -1});
    }
    bool pageChecked = false;
    while (MsSince(opened) < 5000) {
        size_t ended = 0;
        for (Slow& s : slow) {
            if (s.endedMs >= 0) {
                ++ended;
                continue;
            }
            pollfd p = {s.fd, POLLIN, 0};
            if (poll(&p, 1, 0) == 1) {
                s.answer = Receive(s.fd, 2000, s.closed);
                s.endedMs = MsSince(s.connected);
            } else if (s.sent + 2 < request.size() && (send(s.fd, &request[s.sent], 1, MSG_NOSIGNAL) == 1)) {
                ++s.sent;  // never the last two bytes, which would end the request
            }
        }
        if (ended == slow.size()) break;
        if (!pageChecked && MsSince(opened) >= 200) {
            const Clock::time_point asked = Clock::now();
            EXPECT_EQ(live.Status("/"), 200);
            EXPECT_EQ(live.Status("/state"), 200);
            EXPECT_LT(MsSince(asked), 400) << "the page waited for the slow senders";
            pageChecked = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    for (size_t i = 0; i < slow.size(); ++i) {
        const Slow& s = slow[i];
        close(s.fd);
        EXPECT_EQ(s.answer.compare(0, 13, "HTTP/1.1 408 "), 0) << "sender " << i << ": " << s.answer;
        EXPECT_TRUE(s.closed) << "sender " << i;
        EXPECT_GE(s.endedMs, 550) << "sender " << i;
        EXPECT_LT(s.endedMs, 3000) << "sender " << i;
        EXPECT_GT(s.sent, 1u) << "sender " << i;
    }
}

// Event streams up to the limit are served, one more is answered 503; the
// page and /state answer all the while; a stream that ends makes room.
TEST(LiveServerLimits, EventStreamsPastTheLimitAreRefusedAndThePageStillAnswers) {
    ledsim::LiveLimits limits;
    limits.eventClients = 3;
    RunningServer live("127.0.61.32", limits);
    ASSERT_TRUE(live.started);
    const std::string request = "GET /events HTTP/1.1\r\n" + live.HostLine() + "\r\n";
    auto openStream = [&](std::string& answer, bool& closed) {
        const int fd = ConnectTo(live.address, live.server.Port());
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(SendAll(fd, request));
        answer = Receive(fd, 3000, closed, "event: state\n");
        return fd;
    };
    std::vector<int> streams;
    for (int i = 0; i < 3; ++i) {
        std::string answer;
        bool closed = false;
        streams.push_back(openStream(answer, closed));
        EXPECT_EQ(answer.compare(0, 13, "HTTP/1.1 200 "), 0) << "stream " << i << ": " << answer.substr(0, 200);
        EXPECT_NE(answer.find("event: state\n"), std::string::npos) << "stream " << i;
        EXPECT_FALSE(closed) << "stream " << i;
    }
    std::string refused;
    bool closed = false;
    close(openStream(refused, closed));
    EXPECT_EQ(refused.compare(0, 13, "HTTP/1.1 503 "), 0) << refused.substr(0, 200);
    EXPECT_NE(refused.find("at most 3"), std::string::npos) << refused;
    EXPECT_TRUE(closed);

    for (int i = 0; i < 3 * static_cast<int>(ledsim::LiveServer::kSpareWorkers); ++i) {
        EXPECT_EQ(live.Status(i % 2 == 0 ? "/" : "/state"), 200) << "request " << i;
    }

    close(streams[0]);
    // The server finds the stream gone at its next write, within a second or so.
    std::string again;
    EXPECT_TRUE(WaitUntil(
        [&] {
            bool ended = false;
            close(openStream(again, ended));
            return again.compare(0, 13, "HTTP/1.1 200 ") == 0;
        },
        5000))
        << again.substr(0, 200);
    for (size_t i = 1; i < streams.size(); ++i) close(streams[i]);
}

// Past the limit of open connections a new one takes the place of the one
// that has waited longest for its request, which is answered 408 and closed;
// when every open connection is past its request (event streams), a new one
// is answered 503 at once and closed. Nothing is kept.
TEST(LiveServerLimits, ConnectionsPastTheLimitTakeTheOldestWaitingPlaceOrAreRefusedAtOnce) {
    ledsim::LiveLimits limits;
    limits.http.connections = 4;
    limits.eventClients = 4;
    RunningServer live("127.0.61.33", limits);
    ASSERT_TRUE(live.started);
    std::vector<int> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(ConnectTo(live.address, live.server.Port()));
        ASSERT_GE(idle.back(), 0);
        ASSERT_TRUE(SendAll(idle.back(), "GET / HTTP/1.1\r\n"));
        ASSERT_TRUE(WaitUntil([&] { return live.server.OpenConnections() == idle.size(); }, 3000))
            << live.server.OpenConnections();
    }
    EXPECT_EQ(live.Status("/state"), 200);
    bool closed = false;
    const std::string evicted = Receive(idle[0], 2000, closed);
    EXPECT_EQ(evicted.compare(0, 13, "HTTP/1.1 408 "), 0) << evicted;
    EXPECT_TRUE(closed);
    for (size_t i = 1; i < idle.size(); ++i) {
        pollfd p = {idle[i], POLLIN, 0};
        EXPECT_EQ(poll(&p, 1, 0), 0) << "connection " << i << " was not the oldest";
    }
    for (int fd : idle) close(fd);
    ASSERT_TRUE(WaitUntil([&] { return live.server.OpenConnections() == 0; }, 3000)) << live.server.OpenConnections();

    std::vector<int> streams;
    for (int i = 0; i < 4; ++i) {
        streams.push_back(ConnectTo(live.address, live.server.Port()));
        ASSERT_GE(streams.back(), 0);
        ASSERT_TRUE(SendAll(streams.back(), "GET /events HTTP/1.1\r\n" + live.HostLine() + "\r\n"));
        const std::string first = Receive(streams.back(), 3000, closed, "event: state\n");
        ASSERT_NE(first.find("event: state\n"), std::string::npos) << first.substr(0, 200);
    }
    const int extra = ConnectTo(live.address, live.server.Port());
    ASSERT_GE(extra, 0);
    const Clock::time_point asked = Clock::now();
    const std::string refused = Receive(extra, 2000, closed);
    EXPECT_LT(MsSince(asked), 500);
    close(extra);
    EXPECT_EQ(refused.compare(0, 13, "HTTP/1.1 503 "), 0) << refused;
    EXPECT_TRUE(closed);
    for (int fd : streams) close(fd);
    EXPECT_TRUE(WaitUntil([&] { return live.server.OpenConnections() == 0; }, 3000)) << live.server.OpenConnections();
    EXPECT_EQ(live.Status("/state"), 200);
}

// 128 hostile connections at once, of every kind that holds a connection
// without finishing a request: the event streams the server allows, request
// heads that never end, and heads that promise a body that never comes. The
// page and /state still answer, each within a second.
TEST(LiveServerLimits, ThePageAndStateAnswerWithinASecondWhatever128OtherClientsDo) {
    const ledsim::LiveLimits limits;
    RunningServer live("127.0.61.34", limits);
    ASSERT_TRUE(live.started);
    const std::string host = live.HostLine();
    std::vector<int> hostile;
    for (size_t i = 0; i < limits.eventClients; ++i) {
        const int fd = ConnectTo(live.address, live.server.Port());
        ASSERT_GE(fd, 0);
        hostile.push_back(fd);
        ASSERT_TRUE(SendAll(fd, "GET /events HTTP/1.1\r\n" + host + "\r\n"));
        bool closed = false;
        const std::string first = Receive(fd, 3000, closed, "event: state\n");
        ASSERT_NE(first.find("event: state\n"), std::string::npos) << "stream " << i << ": " << first.substr(0, 200);
    }
    const std::string slowHead = "GET / HTTP/1.1\r\n" + host + "X-Slow: ";
    const std::string slowBody =
        "POST / HTTP/1.1\r\n" + host + "Content-Type: text/plain\r\nContent-Length: 1000\r\n\r\n";
    for (size_t i = hostile.size(); i < limits.http.connections; ++i) {
        const int fd = ConnectTo(live.address, live.server.Port());
        ASSERT_GE(fd, 0);
        hostile.push_back(fd);
        ASSERT_TRUE(SendAll(fd, i % 2 == 0 ? slowHead : slowBody));
    }
    ASSERT_TRUE(WaitUntil([&] { return live.server.OpenConnections() == limits.http.connections; }, 900))
        << live.server.OpenConnections() << " connections open";

    for (const char* path : {"/", "/state", "/", "/state"}) {
        const Clock::time_point asked = Clock::now();
        httplib::Client client(live.address, live.server.Port());
        client.set_connection_timeout(1);
        client.set_read_timeout(1);
        httplib::Result r = client.Get(path);
        const long long ms = MsSince(asked);
        EXPECT_TRUE(r && r->status == 200) << path << ": " << (r ? std::to_string(r->status) : "no answer");
        EXPECT_LT(ms, 1000) << path;
    }
    for (int fd : hostile) close(fd);
}

// No route of the live server takes a body: a request that announces one is
// answered 413 at once, its body unread, and closed.
TEST(LiveServerLimits, ARequestBodyIsRefusedWith413AtOnce) {
    RunningServer live("127.0.61.35");
    ASSERT_TRUE(live.started);
    const std::string host = live.HostLine();
    const std::string cases[] = {
        "POST / HTTP/1.1\r\n" + host + "Content-Length: 1000\r\n\r\n",
        "POST /state HTTP/1.1\r\n" + host + "Content-Length: 10\r\n\r\n0123",
        "GET /state HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n",
        "GET / HTTP/1.1\r\n" + host + "content-length: 1\r\n\r\n",
    };
    for (const std::string& request : cases) {
        SCOPED_TRACE(request);
        const int fd = ConnectTo(live.address, live.server.Port());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(SendAll(fd, request));
        const Clock::time_point asked = Clock::now();
        bool closed = false;
        const std::string answer = Receive(fd, 3000, closed, "takes no request body");
        EXPECT_LT(MsSince(asked), 500);
        EXPECT_EQ(answer.compare(0, 13, "HTTP/1.1 413 "), 0) << answer;
        EXPECT_NE(answer.find("takes no request body"), std::string::npos) << answer;
        Receive(fd, 3000, closed);
        EXPECT_TRUE(closed);
        close(fd);
    }
    const int fd = ConnectTo(live.address, live.server.Port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendAll(fd, "GET /state HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n"));
    bool closed = false;
    const std::string answer = Receive(fd, 3000, closed);
    close(fd);
    EXPECT_EQ(answer.compare(0, 13, "HTTP/1.1 200 "), 0) << answer.substr(0, 200);
}

// On a route that takes a body, the body is read by the server's reading
// thread, not a worker, within its size and its own time: the one worker
// answers others while a body trickles in.
TEST(BoundedHttp, ABodyIsReadWithinItsSizeAndTimeWithoutAWorker) {
    ledsim::HttpLimits limits;
    limits.bodyBytes = 1024;
    limits.bodyMsFloor = 300;
    limits.bodyMsPerKiB = 200;
    limits.workers = 1;
    ledsim::BoundedHttpServer server(limits);
    server.AcceptBody("POST", "/echo");
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("got " + std::to_string(req.body.size()) + " bytes", "text/plain");
    });
    server.Get("/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
    const std::string address = "127.0.61.36";
    const int port = server.bind_to_any_port(address);
    ASSERT_GT(port, 0);
    server.WidenListenQueue();
    std::thread serving([&] { server.listen_after_bind(); });
    auto ask = [&](const std::string& request, int timeoutMs, bool& closed) {
        const int fd = ConnectTo(address, static_cast<uint16_t>(port));
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(SendAll(fd, request));
        const std::string answer = Receive(fd, timeoutMs, closed);
        close(fd);
        return answer;
    };
    auto post = [](size_t length, const std::string& body) {
        return "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" + body;
    };
    bool closed = false;
    std::string answer = ask(post(1024, std::string(1024, 'b')), 3000, closed);
    EXPECT_EQ(answer.compare(0, 13, "HTTP/1.1 200 "), 0) << answer;
    EXPECT_NE(answer.find("got 1024 bytes"), std::string::npos) << answer;

    Clock::time_point asked = Clock::now();
    answer = ask(post(1025, ""), 3000, closed);
    EXPECT_EQ(answer.compare(0, 13, "HTTP/1.1 413 "), 0) << answer;
    EXPECT_NE(answer.find("at most 1024 bytes"), std::string::npos) << answer;
    EXPECT_LT(MsSince(asked), 1500);  // the answer at once, then the close after drainMs

    answer = ask("POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", 3000, closed);
    EXPECT_EQ(answer.compare(0, 13, "HTTP/1.1 411 "), 0) << answer;
    answer = ask("POST /ping HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nping", 3000, closed);
    EXPECT_EQ(answer.compare(0, 13, "HTTP/1.1 413 "), 0) << answer;

    const int slow = ConnectTo(address, static_cast<uint16_t>(port));
    ASSERT_GE(slow, 0);
    asked = Clock::now();
    ASSERT_TRUE(SendAll(slow, post(1000, "0123456789")));
    answer = ask("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n", 3000, closed);
    EXPECT_NE(answer.find("pong"), std::string::npos) << answer;
    EXPECT_LT(MsSince(asked), 250) << "the worker waited for the body";
    answer = Receive(slow, 3000, closed, "\r\n\r\n");
    const long long ms = MsSince(asked);
    close(slow);
    EXPECT_EQ(answer.compare(0, 13, "HTTP/1.1 408 "), 0) << answer;
    EXPECT_GE(ms, 280);
    EXPECT_LT(ms, 2000);

    server.stop();
    serving.join();
}

}  // namespace
