/*
 * Collects frames from many loopback listeners and records when each one was complete. Start deals
 * the listeners out to the workers by index and then starts a thread for each worker. Serve is
 * that thread's epoll loop: it gathers a connection's bytes until the length worked out from the
 * header is reached, takes the time, replies and appends an Arrival. A worker's maps are used
 * without a lock, since other threads touch them only before its thread starts or after Stop has
 * joined it. The arrivals are shared by all threads and guarded by m_lock.
 */
#include "fast_screen.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "frame_decoder.h"
#include "standin_screen.h"

namespace bench {

namespace {

const uint16_t kScreenPort = 10000;

// One accepted connection: the frame read so far and whether it was answered.
struct Conn {
    size_t screen = 0;
    std::vector<uint8_t> bytes;
    size_t want = 0;  // 0 until the header tells
    bool answered = false;
};

// Returns a listening descriptor, or -1 with error set and nothing left open. It must be
// nonblocking: Serve accepts until accept4 fails, and a blocking listener would hold up the
// worker's other connections there.
int Listen(const std::string& address, std::string& error) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + strerror(errno);
        return -1;
    }
    int one = 1;
    // Lets bind succeed while connections of an earlier run on this port are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(kScreenPort);
    if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 128) != 0) {
        error = address + ": " + strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Owns its descriptors; -1 marks one not opened, so Stop can also clean up a worker that Start
// left half built.
struct FastScreen::Worker {
    int epoll = -1;
    int wake = -1;
    std::map<int, size_t> listeners;  // descriptor to screen index
    std::map<int, Conn> conns;
    std::thread thread;
};

FastScreen::FastScreen(std::vector<std::string> addresses, bool keepBytes, size_t threads)
    : m_addresses(std::move(addresses)), m_keepBytes(keepBytes), m_threadCount(std::max<size_t>(1, threads)) {}

FastScreen::~FastScreen() { Stop(); }

bool FastScreen::Start() {
    // No worker goes without a listener: 2 addresses with 4 threads make 2 workers. With 10
    // addresses and 4 workers, worker 0 gets indexes 0, 4 and 8.
    const size_t n = std::min(m_threadCount, m_addresses.size());
    for (size_t k = 0; k < n; ++k) {
        Worker* w = new Worker;
        // Listed before its descriptors are opened, so that the Stop on a failure path finds and
        // frees it.
        m_workers.push_back(w);
        w->epoll = epoll_create1(EPOLL_CLOEXEC);
        w->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (w->epoll < 0 || w->wake < 0) {
            m_lastError = std::string("epoll: ") + strerror(errno);
            Stop();
            return false;
        }
        epoll_event ev = {};
        ev.events = EPOLLIN;
        ev.data.fd = w->wake;
        epoll_ctl(w->epoll, EPOLL_CTL_ADD, w->wake, &ev);
    }
    for (size_t i = 0; i < m_addresses.size(); ++i) {
        Worker* w = m_workers[i % n];
        int fd = Listen(m_addresses[i], m_lastError);
        if (fd < 0) {
            Stop();
            return false;
        }
        w->listeners[fd] = i;
        epoll_event ev = {};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        epoll_ctl(w->epoll, EPOLL_CTL_ADD, fd, &ev);
    }
    // Started last, once every map is filled. Clients that connect earlier wait in the listen
    // queue.
    for (Worker* w : m_workers) w->thread = std::thread(&FastScreen::Serve, this, std::ref(*w));
    return true;
}

void FastScreen::Stop() {
    for (Worker* w : m_workers) {
        if (w->thread.joinable()) {
            // An eventfd takes 8-byte writes. Serve never reads the value back, so the descriptor
            // stays readable until the loop sees it.
            uint64_t one = 1;
            (void)!write(w->wake, &one, sizeof one);
            w->thread.join();
        }
        for (const auto& l : w->listeners) close(l.first);
        for (const auto& c : w->conns) close(c.first);
        if (w->epoll >= 0) close(w->epoll);
        if (w->wake >= 0) close(w->wake);
        delete w;
    }
    // With the list empty, a second Stop, such as the destructor's, does nothing.
    m_workers.clear();
}

// Epoll is level-triggered here, so one recv per event is enough: bytes beyond the 2048 of the
// buffer are reported again by the next epoll_wait.
void FastScreen::Serve(Worker& w) {
    const std::vector<uint8_t> reply = screen::DefaultReply();
    epoll_event events[64];
    for (;;) {
        int n = epoll_wait(w.epoll, events, 64, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;
        for (int e = 0; e < n; ++e) {
            const int fd = events[e].data.fd;
            if (fd == w.wake) return;
            auto listener = w.listeners.find(fd);
            if (listener != w.listeners.end()) {
                for (;;) {
                    int c = accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (c < 0) break;
                    Conn& conn = w.conns[c];
                    conn.screen = listener->second;
                    epoll_event ev = {};
                    ev.events = EPOLLIN;
                    ev.data.fd = c;
                    epoll_ctl(w.epoll, EPOLL_CTL_ADD, c, &ev);
                }
                continue;
            }
            auto it = w.conns.find(fd);
            if (it == w.conns.end()) continue;
            Conn& conn = it->second;
            uint8_t buf[2048];
            ssize_t got = recv(fd, buf, sizeof buf, 0);
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (got <= 0) {
                close(fd);
                // The entry must go along with the descriptor: the kernel may reuse the number for
                // the next accept, which would then find the old bytes and answered flag.
                w.conns.erase(it);
                continue;
            }
            if (conn.answered) continue;  // nothing more is expected; wait for the close
            conn.bytes.insert(conn.bytes.end(), buf, buf + got);
            if (conn.want == 0 && conn.bytes.size() >= screen::kFrameHeaderBytes) {
                conn.want = screen::FrameBytesFromHeader(conn.bytes.data(), conn.bytes.size());
                // A V5 frame is complete only at kV5TransferBytes or its header length, whichever
                // is larger. A header that yields 0 gets kV5TransferBytes too, so that such a
                // connection is still answered.
                if (conn.want == 0 ||
                    screen::DetectGeneration(conn.bytes.data(), conn.bytes.size()) == screen::Generation::V5) {
                    conn.want = std::max(conn.want, screen::kV5TransferBytes);
                }
            }
            if (conn.want == 0 || conn.bytes.size() < conn.want) continue;
            Arrival a;
            // Taken before the reply is sent, so that the cost of sending is not counted.
            a.at = Clock::now();
            a.screen = conn.screen;
            (void)!send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            conn.answered = true;
            // Swapping hands the bytes over without a copy; otherwise raw stays empty.
            if (m_keepBytes) a.raw.swap(conn.bytes);
            conn.bytes.clear();
            std::lock_guard<std::mutex> guard(m_lock);
            m_arrivals.push_back(std::move(a));
            m_arrived.notify_all();
        }
    }
}

bool FastScreen::WaitForFrames(size_t n, std::chrono::milliseconds timeout) const {
    // Returns at once when enough frames are already there, and false if the timeout passes with
    // fewer than n.
    std::unique_lock<std::mutex> lock(m_lock);
    return m_arrived.wait_for(lock, timeout, [&] { return m_arrivals.size() >= n; });
}

// Returns a copy, so the caller can walk it while workers go on appending.
std::vector<Arrival> FastScreen::Arrivals() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_arrivals;
}

size_t FastScreen::Count() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_arrivals.size();
}

void FastScreen::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_arrivals.clear();
}

}  // namespace bench
