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
#include <string>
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
// request head the gate read first, then the socket, every wait bounded and
// ended at once when the server stops.
class BoundedStream : public httplib::Stream {
public:
    BoundedStream(int fd, std::string head, Clock::time_point requestDeadline, size_t bodyBytes, int writeMs,
                  int stopFd)
        : m_fd(fd),
          m_head(std::move(head)),
          m_requestDeadline(requestDeadline),
          m_bodyBytes(bodyBytes),
          m_writeMs(writeMs),
          m_stopFd(stopFd) {}

    bool is_readable() const override { return m_at < m_head.size() || WaitFor(POLLIN, m_requestDeadline); }
    // Asked before each piece of a streamed answer: a client that closed its
    // end is found here, before the server waits to write to it.
    bool is_writable() const override { return !PeerClosed() && WaitFor(POLLOUT, After(Clock::now(), m_writeMs)); }

    ssize_t read(char* ptr, size_t size) override {
        if (m_at < m_head.size()) {
            const size_t n = std::min(size, m_head.size() - m_at);
            memcpy(ptr, m_head.data() + m_at, n);
            m_at += n;
            return static_cast<ssize_t>(n);
        }
        // Past the head, a body: within its size and the request's time.
        if (m_bodyRead >= m_bodyBytes) return -1;
        for (;;) {
            if (!WaitFor(POLLIN, m_requestDeadline)) return -1;
            const ssize_t n = recv(m_fd, ptr, std::min(size, m_bodyBytes - m_bodyRead), MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n > 0) m_bodyRead += static_cast<size_t>(n);
            return n;
        }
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
    const std::string m_head;
    size_t m_at = 0;
    const Clock::time_point m_requestDeadline;
    const size_t m_bodyBytes;
    size_t m_bodyRead = 0;
    const int m_writeMs;
    const int m_stopFd;
};

}  // namespace

// Reads every connection's request head on one thread, hands the whole ones
// to the workers and refuses the others.
class BoundedHttpServer::Gate {
public:
    Gate(BoundedHttpServer& server, const HttpLimits& limits) : m_server(server), m_limits(limits) {}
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
        ClosePipe(m_stop);
        ClosePipe(m_notify);
    }

    // From the server's accept loop: never waits.
    void Admit(int fd) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_running || m_open >= m_limits.connections) {
            SendNow(fd, Refusal("503 Service Unavailable", "too many connections at once; try again\n"));
            shutdown(fd, SHUT_RDWR);
            close(fd);
            return;
        }
        ++m_open;
        m_incoming.push_back(fd);
        char c = 1;
        ssize_t r = write(m_notify[1], &c, 1);  // a full pipe has a wake-up pending already
        (void)r;
    }

    size_t Open() const { return m_open; }

private:
    struct Pending {
        int fd = -1;
        std::string head;
        size_t scanned = 0;    // bytes of head looked at for line ends
        size_t lineStart = 0;  // where the line being read starts
        size_t lines = 0;      // whole lines so far, the request line included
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
            m_pending.erase(
                std::remove_if(m_pending.begin(), m_pending.end(), [](const Pending& p) { return p.ended; }),
                m_pending.end());
            if (n > 0 && polled[1].revents != 0) TakeIncoming(now);
        }
        for (Pending& p : m_pending) Close(p.fd);
        m_pending.clear();
    }

    void TakeIncoming(Clock::time_point now) {
        char buf[256];
        while (read(m_notify[0], buf, sizeof buf) > 0) {
        }
        std::vector<int> incoming;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            incoming.swap(m_incoming);
        }
        for (int fd : incoming) {
            Pending p;
            p.fd = fd;
            p.deadline = After(now, m_limits.requestMs);
            m_pending.push_back(std::move(p));
        }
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
            p.head.append(buf, static_cast<size_t>(got));
            Scan(p, now);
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
                HandOver(p);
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

    void Expire(Pending& p, Clock::time_point now) {
        if (p.draining || p.head.empty()) {
            End(p);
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
        p.ended = true;
    }

    void HandOver(Pending& p) {
        const int fd = p.fd;
        const Clock::time_point deadline = p.deadline;
        std::string head;
        head.swap(p.head);
        p.ended = true;
        m_pool->enqueue([this, fd, head = std::move(head), deadline] {
            BoundedStream stream(fd, head, deadline, m_limits.bodyBytes, m_limits.writeMs, m_stop[0]);
            bool closed = false;
            m_server.process_request(stream, true, closed, nullptr);
            Close(fd);
        });
    }

    BoundedHttpServer& m_server;
    const HttpLimits& m_limits;
    int m_stop[2] = {-1, -1};    // written once, when the gate stops; never read
    int m_notify[2] = {-1, -1};  // a byte per admitted connection
    std::thread m_thread;
    std::unique_ptr<httplib::ThreadPool> m_pool;

    std::mutex m_lock;
    bool m_running = false;
    std::vector<int> m_incoming;
    std::atomic<size_t> m_open{0};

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

BoundedHttpServer::BoundedHttpServer(const HttpLimits& limits) : m_limits(limits), m_gate(new Gate(*this, m_limits)) {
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

size_t BoundedHttpServer::OpenConnections() const { return m_gate->Open(); }

bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
    m_gate->Admit(sock);
    return true;
}

}  // namespace ledsim
