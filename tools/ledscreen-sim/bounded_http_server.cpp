#include "bounded_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <strings.h>
#include <thread>
#include <vector>

namespace ledsim {
namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point After(Clock::time_point from, int ms) { return from + std::chrono::milliseconds(std::max(ms, 0)); }

// Rounded up, so that a wake-up never comes before the deadline.
int MsLeft(Clock::time_point now, Clock::time_point deadline) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
    return us > 0 ? static_cast<int>((us + 999) / 1000) : 0;
}

std::string Refusal(const char* status, const std::string& body) {
    return std::string("HTTP/1.1 ") + status +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Sends what the socket takes now; a refusal is short and is not waited for.
void SendNow(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

void Address(const struct sockaddr_storage& a, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (a.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const struct sockaddr_in*>(&a);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const struct sockaddr_in6*>(&a);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// One connection as the server's request handling reads and writes it: the
// whole request, as the gate read it, then the socket for the answer, every
// wait bounded and ended at once when the server stops.
class BoundedStream : public httplib::Stream {
public:
    BoundedStream(int fd, std::string request, int writeMs, int stopFd)
        : m_fd(fd), m_request(std::move(request)), m_writeMs(writeMs), m_stopFd(stopFd) {}

    bool is_readable() const override { return m_at < m_request.size(); }
    // Asked before each piece of a streamed answer: a client that closed its
    // end is found here, before the server waits to write to it.
    bool is_writable() const override { return !PeerClosed() && WaitFor(POLLOUT, After(Clock::now(), m_writeMs)); }

    // Past the request there is nothing more to read: a worker never waits
    // for a client to send.
    ssize_t read(char* ptr, size_t size) override {
        const size_t n = std::min(size, m_request.size() - m_at);
        memcpy(ptr, m_request.data() + m_at, n);
        m_at += n;
        return static_cast<ssize_t>(n);
    }

    // All of it within the write time, or the connection is given up.
    ssize_t write(const char* ptr, size_t size) override {
        const Clock::time_point deadline = After(Clock::now(), m_writeMs);
        size_t sent = 0;
        while (sent < size) {
            const ssize_t n = send(m_fd, ptr + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!WaitFor(POLLOUT, deadline)) return -1;
            } else {
                return -1;
            }
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        struct sockaddr_storage a;
        socklen_t len = sizeof a;
        memset(&a, 0, sizeof a);
        if (getpeername(m_fd, reinterpret_cast<struct sockaddr*>(&a), &len) == 0) Address(a, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        struct sockaddr_storage a;
        socklen_t len = sizeof a;
        memset(&a, 0, sizeof a);
        if (getsockname(m_fd, reinterpret_cast<struct sockaddr*>(&a), &len) == 0) Address(a, ip, port);
    }
    socket_t socket() const override { return m_fd; }

private:
    bool PeerClosed() const {
        char c;
        const ssize_t n = recv(m_fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }

    // False on time-out, or when the server stops.
    bool WaitFor(short events, Clock::time_point deadline) const {
        for (;;) {
            struct pollfd p[2] = {{m_fd, events, 0}, {m_stopFd, POLLIN, 0}};
            const int n = poll(p, 2, MsLeft(Clock::now(), deadline));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || p[1].revents != 0) return false;
            return p[0].revents != 0;
        }
    }

    const int m_fd;
    const std::string m_request;
    size_t m_at = 0;
    const int m_writeMs;
    const int m_stopFd;
};

bool SameLetters(const std::string& a, const char* b) {
    return a.size() == strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

std::string Trimmed(const std::string& text) {
    const size_t from = text.find_first_not_of(" \t\r");
    if (from == std::string::npos) return std::string();
    return text.substr(from, text.find_last_not_of(" \t\r") + 1 - from);
}

// What a request head says of itself and its body.
struct HeadFacts {
    std::string method;
    std::string path;         // the target, its query aside
    bool hasLength = false;   // a Content-Length header
    bool lengthValid = true;  // every Content-Length the same number
    size_t length = 0;
    bool hasEncoding = false;  // a Transfer-Encoding header
    bool continues = false;    // Expect: 100-continue
};

HeadFacts ReadHead(const std::string& head) {
    HeadFacts facts;
    size_t at = 0;
    bool first = true;
    while (at < head.size()) {
        size_t end = head.find('\n', at);
        if (end == std::string::npos) end = head.size();
        const std::string line = Trimmed(head.substr(at, end - at));
        at = end + 1;
        if (first) {
            first = false;
            const size_t space = line.find(' ');
            facts.method = line.substr(0, space);
            if (space == std::string::npos) continue;
            const size_t next = line.find(' ', space + 1);
            const std::string target = line.substr(space + 1, next == std::string::npos ? next : next - space - 1);
            facts.path = target.substr(0, target.find('?'));
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = line.substr(0, colon);
        const std::string value = Trimmed(line.substr(colon + 1));
        if (SameLetters(name, "Expect")) {
            facts.continues = SameLetters(value, "100-continue");
        } else if (SameLetters(name, "Transfer-Encoding")) {
            facts.hasEncoding = true;
        } else if (SameLetters(name, "Content-Length")) {
            size_t length = 0;
            bool valid = !value.empty() && value.size() <= 18;
            for (char c : value) {
                valid = valid && c >= '0' && c <= '9';
                if (valid) length = length * 10 + static_cast<size_t>(c - '0');
            }
            if (!valid || (facts.hasLength && length != facts.length)) facts.lengthValid = false;
            facts.hasLength = true;
            facts.length = length;
        }
    }
    return facts;
}

}  // namespace

// Reads every connection's request head on one thread, hands the whole ones
// to the workers and refuses the others.
class BoundedHttpServer::Gate {
public:
    Gate(BoundedHttpServer& server, const HttpLimits& limits,
         const std::set<std::pair<std::string, std::string>>& bodyRoutes)
        : m_server(server), m_limits(limits), m_bodyRoutes(bodyRoutes) {}
    ~Gate() { Stop(); }

    void Start() {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_running) return;
        if (pipe2(m_stop, O_CLOEXEC) != 0) return;
        if (pipe2(m_notify, O_CLOEXEC | O_NONBLOCK) != 0) {
            ClosePipe(m_stop);
            return;
        }
        m_pool.reset(new httplib::ThreadPool(std::max<size_t>(m_limits.workers, 1)));
        m_thread = std::thread(&Gate::Loop, this);
        m_running = true;
    }

    // Ends the gate, refusing whatever it still reads, and the workers, whose
    // waits end at once.
    void Stop() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_running) return;
            m_running = false;
        }
        char c = 1;
        ssize_t r = write(m_stop[1], &c, 1);
        (void)r;
        m_thread.join();
        m_pool->shutdown();
        m_pool.reset();
        std::vector<int> incoming;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            incoming.swap(m_incoming);
        }
        for (int fd : incoming) Close(fd);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_inGate = 0;
            m_evictions = 0;
        }
        ClosePipe(m_stop);
        ClosePipe(m_notify);
    }

    // From the server's accept loop: never waits. Past the limit a connection
    // still being read makes room, when there is one the gate has not been
    // asked to close already.
    void Admit(int fd) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        std::lock_guard<std::mutex> guard(m_lock);
        const bool full = m_open >= m_limits.connections;
        if (!m_running || (full && m_inGate <= m_evictions)) {
            SendNow(fd, Refusal("503 Service Unavailable", "too many connections at once; try again\n"));
            shutdown(fd, SHUT_RDWR);
            close(fd);
            return;
        }
        if (full) ++m_evictions;
        ++m_open;
        ++m_inGate;
        m_incoming.push_back(fd);
        char c = 1;
        ssize_t r = write(m_notify[1], &c, 1);  // a full pipe has a wake-up pending already
        (void)r;
    }

    size_t Open() const { return m_open; }

private:
    struct Pending {
        int fd = -1;
        std::string head;      // the head, then its body after it
        size_t scanned = 0;    // bytes of head looked at for line ends
        size_t lineStart = 0;  // where the line being read starts
        size_t lines = 0;      // whole lines so far, the request line included
        size_t headEnd = 0;    // the head's length once it is whole: its body is read
        size_t wanted = 0;     // then the length of head and body together
        int bodyMs = 0;        // the time the body has
        Clock::time_point accepted;
        Clock::time_point deadline;
        bool draining = false;  // refused: what still comes is dropped until the deadline
        bool ended = false;     // left the gate
    };

    static void ClosePipe(int (&fds)[2]) {
        for (int& fd : fds) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
    }

    void Close(int fd) {
        shutdown(fd, SHUT_RDWR);
        close(fd);
        --m_open;
    }

    void LeaveGate() {
        std::lock_guard<std::mutex> guard(m_lock);
        --m_inGate;
    }

    void Loop() {
        std::vector<struct pollfd> polled;
        for (;;) {
            polled.clear();
            polled.push_back({m_stop[0], POLLIN, 0});
            polled.push_back({m_notify[0], POLLIN, 0});
            Clock::time_point now = Clock::now();
            int timeout = -1;
            for (const Pending& p : m_pending) {
                polled.push_back({p.fd, POLLIN, 0});
                const int left = MsLeft(now, p.deadline);
                if (timeout < 0 || left < timeout) timeout = left;
            }
            const int n = poll(polled.data(), polled.size(), timeout);
            if (n < 0 && errno != EINTR) break;
            if (n > 0 && polled[0].revents != 0) break;
            now = Clock::now();
            for (size_t i = 0; i < m_pending.size(); ++i) {
                Pending& p = m_pending[i];
                if (n > 0 && polled[i + 2].revents != 0) Read(p, now);
                if (!p.ended && now >= p.deadline) Expire(p, now);
            }
            if (n > 0 && polled[1].revents != 0) TakeIncoming(now);
            m_pending.erase(
                std::remove_if(m_pending.begin(), m_pending.end(), [](const Pending& p) { return p.ended; }),
                m_pending.end());
        }
        for (Pending& p : m_pending) {
            if (!p.ended) End(p);
        }
        m_pending.clear();
    }

    void TakeIncoming(Clock::time_point now) {
        char buf[256];
        while (read(m_notify[0], buf, sizeof buf) > 0) {
        }
        std::vector<int> incoming;
        size_t evictions = 0;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            incoming.swap(m_incoming);
            std::swap(evictions, m_evictions);
        }
        for (int fd : incoming) {
            Pending p;
            p.fd = fd;
            p.accepted = now;
            p.deadline = After(now, m_limits.requestMs);
            m_pending.push_back(std::move(p));
        }
        for (; evictions > 0; --evictions) Evict();
    }

    // Closes a connection to make room for a new one: one already refused,
    // else the one that has been read longest. The newest are last, so that
    // one of them goes only when the others left the gate meanwhile.
    void Evict() {
        Pending* victim = nullptr;
        for (Pending& p : m_pending) {
            if (p.ended) continue;
            if (victim == nullptr || (p.draining && !victim->draining) ||
                (p.draining == victim->draining && p.accepted < victim->accepted)) {
                victim = &p;
            }
        }
        if (victim == nullptr) return;
        if (victim->draining) {
            // refused already
        } else if (victim->head.empty()) {
            SendNow(victim->fd, Refusal("503 Service Unavailable", "too many connections at once; try again\n"));
        } else {
            SendNow(victim->fd, Refusal("408 Request Timeout",
                                        "the request was not whole when its place was needed for another\n"));
        }
        End(*victim);
    }

    void Read(Pending& p, Clock::time_point now) {
        char buf[4096];
        // A bounded share of the thread per wake-up, however fast the client sends.
        for (int round = 0; round < 16 && !p.ended; ++round) {
            const ssize_t got = recv(p.fd, buf, sizeof buf, MSG_DONTWAIT);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (got <= 0) {
                End(p);  // the client closed (or failed) before its request was whole
                return;
            }
            if (p.draining) continue;
            if (p.headEnd == 0) {
                p.head.append(buf, static_cast<size_t>(got));
                Scan(p, now);
            } else {
                p.head.append(buf, std::min(static_cast<size_t>(got), p.wanted - p.head.size()));
                if (p.head.size() == p.wanted) HandOver(p);
            }
        }
    }

    // Finds the end of the head (an empty line), counting lines as they come.
    void Scan(Pending& p, Clock::time_point now) {
        bool tooLarge = false;
        for (; p.scanned < p.head.size() && !tooLarge; ++p.scanned) {
            tooLarge = p.scanned >= m_limits.headBytes;  // this byte is one too many
            if (tooLarge || p.head[p.scanned] != '\n') continue;
            const size_t length = p.scanned + 1 - p.lineStart;
            const bool empty = length == 1 || (length == 2 && p.head[p.lineStart] == '\r');
            if (empty && p.lines > 0) {
                HeadRead(p, p.scanned + 1, now);
                return;
            }
            ++p.lines;
            p.lineStart = p.scanned + 1;
            tooLarge = p.lines > m_limits.headerLines + 1;  // the request line, then the headers
        }
        if (tooLarge) {
            Refuse(p,
                   Refusal("431 Request Header Fields Too Large",
                           "a request may have at most " + std::to_string(m_limits.headerLines) + " header lines and " +
                               std::to_string(m_limits.headBytes) + " bytes of request line and headers\n"),
                   now);
        }
    }

    // A whole head: on to its body, if it announces one the route takes.
    void HeadRead(Pending& p, size_t headEnd, Clock::time_point now) {
        const HeadFacts facts = ReadHead(p.head.substr(0, headEnd));
        const bool announced = facts.hasEncoding || (facts.hasLength && facts.length > 0) || !facts.lengthValid;
        if (!announced) {
            p.head.resize(headEnd);
            HandOver(p);
            return;
        }
        if (m_bodyRoutes.count({facts.method, facts.path}) == 0) {
            Refuse(p,
                   Refusal("413 Payload Too Large", "this route takes no request body; send the request without one\n"),
                   now);
        } else if (!facts.lengthValid) {
            Refuse(p, Refusal("400 Bad Request", "the request's Content-Length is not one number\n"), now);
        } else if (facts.hasEncoding) {
            Refuse(p, Refusal("411 Length Required", "send the body with a Content-Length, not a Transfer-Encoding\n"),
                   now);
        } else if (facts.length > m_limits.bodyBytes) {
            Refuse(p,
                   Refusal("413 Payload Too Large",
                           "a request body may have at most " + std::to_string(m_limits.bodyBytes) + " bytes\n"),
                   now);
        } else {
            // The body has a time of its own, from now, by the size it announces.
            const long long kib = static_cast<long long>((facts.length + 1023) / 1024);
            p.bodyMs = static_cast<int>(std::max<long long>(m_limits.bodyMsFloor, kib * m_limits.bodyMsPerKiB));
            p.headEnd = headEnd;
            p.wanted = headEnd + facts.length;
            p.deadline = After(now, p.bodyMs);
            // A client that waits for leave to send its body gets it now; the
            // request handling may send another 100 later, which clients skip
            // like any interim answer.
            if (facts.continues) SendNow(p.fd, "HTTP/1.1 100 Continue\r\n\r\n");
            if (p.head.size() >= p.wanted) {
                p.head.resize(p.wanted);
                HandOver(p);
            }
        }
    }

    void Expire(Pending& p, Clock::time_point now) {
        if (p.draining || p.head.empty()) {
            End(p);
            return;
        }
        if (p.headEnd > 0) {
            Refuse(p,
                   Refusal("408 Request Timeout",
                           "the request's body did not arrive whole within " + std::to_string(p.bodyMs) + " ms\n"),
                   now);
            return;
        }
        Refuse(p,
               Refusal("408 Request Timeout",
                       "the request did not arrive whole within " + std::to_string(m_limits.requestMs) + " ms\n"),
               now);
    }

    void Refuse(Pending& p, const std::string& answer, Clock::time_point now) {
        SendNow(p.fd, answer);
        shutdown(p.fd, SHUT_WR);
        std::string().swap(p.head);
        p.draining = true;
        p.deadline = After(now, m_limits.drainMs);
    }

    void End(Pending& p) {
        Close(p.fd);
        LeaveGate();
        p.ended = true;
    }

    void HandOver(Pending& p) {
        const int fd = p.fd;
        std::string request;
        request.swap(p.head);
        p.ended = true;
        LeaveGate();
        m_pool->enqueue([this, fd, request = std::move(request)] {
            BoundedStream stream(fd, request, m_limits.writeMs, m_stop[0]);
            bool closed = false;
            m_server.process_request(stream, true, closed, nullptr);
            Close(fd);
        });
    }

    BoundedHttpServer& m_server;
    const HttpLimits& m_limits;
    const std::set<std::pair<std::string, std::string>>& m_bodyRoutes;  // fixed before the gate starts
    int m_stop[2] = {-1, -1};                                           // written once, when the gate stops; never read
    int m_notify[2] = {-1, -1};                                         // a byte per admitted connection
    std::thread m_thread;
    std::unique_ptr<httplib::ThreadPool> m_pool;

    std::mutex m_lock;
    bool m_running = false;
    std::vector<int> m_incoming;
    std::atomic<size_t> m_open{0};
    size_t m_inGate = 0;     // admitted and not yet handed over or closed
    size_t m_evictions = 0;  // connections the gate is to close for new ones

    std::vector<Pending> m_pending;  // the gate's thread alone
};

namespace {

// The server's accept loop runs each accepted socket's task at once, which
// hands the socket to the gate; the loop's end stops the gate.
class GateQueue : public httplib::TaskQueue {
public:
    explicit GateQueue(std::function<void()> stop) : m_stop(std::move(stop)) {}
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override { m_stop(); }

private:
    std::function<void()> m_stop;
};

}  // namespace

BoundedHttpServer::BoundedHttpServer(const HttpLimits& limits)
    : m_limits(limits), m_gate(new Gate(*this, m_limits, m_bodyRoutes)) {
    set_payload_max_length(m_limits.bodyBytes);
    new_task_queue = [this] {
        m_gate->Start();
        return new GateQueue([this] { m_gate->Stop(); });
    };
}

BoundedHttpServer::~BoundedHttpServer() { m_gate->Stop(); }

void BoundedHttpServer::WidenListenQueue() {
    const socket_t sock = svr_sock_;
    if (sock != INVALID_SOCKET) ::listen(sock, static_cast<int>(std::min<size_t>(m_limits.connections, SOMAXCONN)));
}

void BoundedHttpServer::AcceptBody(const std::string& method, const std::string& path) {
    m_bodyRoutes.insert({method, path});
}

size_t BoundedHttpServer::OpenConnections() const { return m_gate->Open(); }

bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
    m_gate->Admit(sock);
    return true;
}

}  // namespace ledsim
