/*
 * Plays a screen on a TCP port, with one thread serving all open connections. Loop polls the
 * wake-up pipe, the listener and the connections, and drives each connection through Advance: read
 * the frame, answer, hold until the peer closes or a deadline passes. EndFrame picks what follows
 * a whole frame, Finish closes the socket and files the record under its turn, and HandOver
 * releases records in turn order. Connections and turns belong to that thread alone; behaviour,
 * kept frames and the connection total are shared under m_lock.
 */
#include "standin_screen.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "connection_judge.h"

namespace screen {
namespace {

using Clock = std::chrono::steady_clock;

// Rounded up, so that a wake-up never comes before the deadline.
int MsLeft(Clock::time_point now, Clock::time_point deadline) {
    // 1500 microseconds left give 2 ms; a deadline reached or passed gives 0, so that poll returns
    // at once.
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
    return us > 0 ? static_cast<int>((us + 999) / 1000) : 0;
}

Clock::time_point After(Clock::time_point from, int ms) { return from + std::chrono::milliseconds(std::max(ms, 0)); }

// Returns the count sent, which is below len when the socket's buffer is full or the peer is gone.
// MSG_DONTWAIT keeps one slow peer from stalling the thread for the others, and MSG_NOSIGNAL keeps
// a closed one from raising SIGPIPE.
size_t SendBytes(int fd, const uint8_t* data, size_t len) {
    size_t sent = 0;
    while (sent < len) {
        ssize_t n = send(fd, data + sent, len - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    return sent;
}

}  // namespace

std::vector<uint8_t> DefaultReply() {
    // Head, receiver 0, source 1, the command echoed, zeros, tail.
    return {0x55, 0xAA, 0x00, 0x00, 0x00, 0x01, 0x00, 0xDA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x0A};
}

// One accepted connection, from Accept to Finish. It holds its own copy of the behaviour, so a
// later SetBehaviour leaves it alone, and one deadline whose meaning depends on the phase.
struct StandinScreen::Connection {
    enum class Phase {
        Reading,    // the frame; deadline: the frame deadline
        Answering,  // deadline: when the next piece of the answer goes
        Holding,    // waiting for the peer to close; deadline: when the screen closes
    };
    int fd = -1;
    Behaviour b;
    ReceivedFrame rec;
    Phase phase = Phase::Reading;
    Clock::time_point deadline;
    size_t want = kFrameHeaderBytes;  // bytes to read before the answer, known once the header is in
    bool headerSeen = false;
    size_t beyond = 0;   // bytes after the first 536, counted but not kept: no transfer is longer
    size_t replyAt = 0;  // the next answer byte to send
    bool hasTurn = false;
    uint64_t turn = 0;  // its place in the order of hand-over
};

StandinScreen::StandinScreen(std::string address, uint16_t port, Behaviour behaviour)
    : m_address(std::move(address)), m_port(port), m_behaviour(std::move(behaviour)) {}

StandinScreen::~StandinScreen() { Stop(); }

bool StandinScreen::Start() {
    if (m_thread.joinable()) return true;
    struct sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(m_port);
    if (inet_pton(AF_INET, m_address.c_str(), &addr.sin_addr) != 1) {
        m_lastError = "not an IPv4 address: " + m_address;
        return false;
    }
    if (pipe2(m_wake, O_CLOEXEC) != 0) {
        m_lastError = std::string("pipe: ") + strerror(errno);
        return false;
    }
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    if (m_listenFd < 0 || setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(m_listenFd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) != 0 || listen(m_listenFd, 16) != 0) {
        // The message is built before Stop, whose close calls may change errno.
        m_lastError = "listen on " + m_address + ":" + std::to_string(m_port) + ": " + strerror(errno);
        Stop();
        return false;
    }
    socklen_t len = sizeof addr;
    if (getsockname(m_listenFd, reinterpret_cast<struct sockaddr*>(&addr), &len) == 0) {
        m_port = ntohs(addr.sin_port);
    }
    m_thread = std::thread(&StandinScreen::Loop, this);
    return true;
}

// The byte in the pipe ends the wait in Loop, and the descriptors are closed only after the join,
// so the thread never polls a closed one. Back at -1, they make a second Stop do nothing and a new
// Start possible. Not to be called from the connection handler, which runs on the very thread
// joined here.
void StandinScreen::Stop() {
    if (m_wake[1] >= 0) {
        char c = 1;
        ssize_t r = write(m_wake[1], &c, 1);
        (void)r;
    }
    if (m_thread.joinable()) m_thread.join();
    for (int* fd : {&m_listenFd, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

void StandinScreen::SetBehaviour(const Behaviour& behaviour) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_behaviour = behaviour;
}

std::vector<ReceivedFrame> StandinScreen::Frames() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_frames;
}

bool StandinScreen::WaitForFrames(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] { return m_frames.size() >= n; });
}

size_t StandinScreen::Connections() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_connections;
}

bool StandinScreen::WaitForConnections(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] { return m_connections >= n; });
}

// Connection numbers and turns run on: they belong to the screen's thread, and HandOver needs
// turns without gaps.
void StandinScreen::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_frames.clear();
    m_connections = 0;
}

void StandinScreen::Loop() {
    std::vector<struct pollfd> polled;
    for (;;) {
        // The listener while there is room, the wake-up, and every connection
        // that waits for the peer; the earliest deadline bounds the wait.
        polled.clear();
        // poll skips an entry whose fd is -1. At the limit newcomers thus stay in the listen
        // queue, and a connection being answered cannot wake the loop with bytes it does not read
        // yet.
        const bool room = m_open.size() < kMaxConnections;
        polled.push_back({m_wake[0], POLLIN, 0});
        polled.push_back({room ? m_listenFd : -1, POLLIN, 0});
        Clock::time_point now = Clock::now();
        int timeout = -1;
        for (const std::unique_ptr<Connection>& c : m_open) {
            const bool reads = c->phase != Connection::Phase::Answering;
            polled.push_back({reads ? c->fd : -1, POLLIN, 0});
            const int left = MsLeft(now, c->deadline);
            if (timeout < 0 || left < timeout) timeout = left;
        }
        int n = poll(polled.data(), polled.size(), timeout);
        if (n < 0 && errno != EINTR) break;
        if (n > 0 && polled[0].revents != 0) break;
        // Runs after a timeout or EINTR too, with readable false, so that deadlines are acted on.
        // Connection i has its entry at i + 2, behind the wake-up and the listener.
        for (size_t i = 0; i < m_open.size();) {
            const bool readable = n > 0 && polled[i + 2].revents != 0;
            if (Advance(*m_open[i], readable)) {
                // polled keeps its order: the ended connection's entry goes too.
                m_open.erase(m_open.begin() + static_cast<long>(i));
                polled.erase(polled.begin() + static_cast<long>(i) + 2);
            } else {
                ++i;
            }
        }
        // Accepting comes after the loop above, since a connection added earlier would have no
        // entry in polled.
        if (n > 0 && (polled[1].revents & POLLIN) != 0) Accept();
        HandOver();
    }
    // Stopping: every connection ends as it stands, in accept order.
    for (std::unique_ptr<Connection>& c : m_open) Finish(*c);
    m_open.clear();
    HandOver();
}

void StandinScreen::Accept() {
    int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::unique_ptr<Connection> c(new Connection());
    c->fd = fd;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        c->b = m_behaviour;
    }
    c->rec.connection = m_accepted++;
    c->deadline = After(Clock::now(), c->b.frameDeadlineMs);
    if (c->b.mode == Behaviour::Mode::CloseAtOnce) {
        Finish(*c);
        return;
    }
    if (!Advance(*c, false)) m_open.push_back(std::move(c));
}

// Goes on for as long as one phase leads straight to the next. False means wait for poll or the
// deadline; after true, Finish has moved the record out and the caller must drop the connection.
bool StandinScreen::Advance(Connection& c, bool readable) {
    uint8_t buf[1024];
    for (;;) {
        const Clock::time_point now = Clock::now();
        switch (c.phase) {
            case Connection::Phase::Reading: {
                while (readable && c.rec.raw.size() < c.want) {
                    // Asks for no more than the frame still lacks, so padding stays in the socket
                    // until the Holding phase: with 20 header bytes read and a frame of 100, the
                    // next call takes at most 80.
                    ssize_t got = recv(c.fd, buf, std::min(sizeof buf, c.want - c.rec.raw.size()), MSG_DONTWAIT);
                    if (got < 0 && errno == EINTR) continue;
                    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                    if (got <= 0) {
                        c.rec.peerClosed = true;
                        Finish(c);
                        return true;
                    }
                    c.rec.raw.insert(c.rec.raw.end(), buf, buf + got);
                    if (!c.headerSeen && c.rec.raw.size() >= kFrameHeaderBytes) {
                        // The answer goes once the frame is whole; a V5 frame's padding is read after it.
                        c.headerSeen = true;
                        c.want = BytesBeforeAnswer(c.rec.raw.data(), c.rec.raw.size());
                    }
                }
                // Checked before the deadline, so a frame completed by the bytes just read counts
                // even if its time has run out.
                if (c.rec.raw.size() >= c.want) {
                    EndFrame(c);
                    readable = true;  // whatever followed the frame is read while holding
                    continue;
                }
                if (now < c.deadline) return false;
                c.rec.frameDeadlinePassed = true;
                Finish(c);
                return true;
            }
            case Connection::Phase::Answering: {
                if (now < c.deadline) return false;
                const std::vector<uint8_t>& reply = c.b.reply;
                // A reply of 18 bytes with pieceBytes 5 goes out as 5, 5, 5 and 3.
                const size_t piece = c.b.pieceBytes == 0 ? reply.size() : c.b.pieceBytes;
                const size_t len = std::min(piece, reply.size() - c.replyAt);
                const size_t sent = SendBytes(c.fd, reply.data() + c.replyAt, len);
                c.rec.replyBytesSent += sent;
                c.replyAt += sent;
                if (sent == len && c.replyAt < reply.size()) {
                    c.deadline = After(now, c.b.pieceGapMs);
                    continue;
                }
                c.phase = Connection::Phase::Holding;
                c.deadline = After(now, c.b.closeDeadlineMs);
                // poll did not watch this socket while answering, so a read is tried without its
                // word; MSG_DONTWAIT ends the try if nothing is there.
                readable = true;
                continue;
            }
            case Connection::Phase::Holding: {
                while (readable) {
                    ssize_t got = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
                    if (got < 0 && errno == EINTR) continue;
                    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                    if (got <= 0) {
                        c.rec.peerClosed = true;
                        Finish(c);
                        return true;
                    }
                    // Kept up to a whole transfer (a V5 frame's padding), counted beyond.
                    const size_t keep = std::min(static_cast<size_t>(got),
                                                 kV5TransferBytes - std::min(kV5TransferBytes, c.rec.raw.size()));
                    // With 500 bytes held and 100 read, 36 are kept and 64 only counted. The inner
                    // min stops the unsigned subtraction from wrapping.
                    c.rec.raw.insert(c.rec.raw.end(), buf, buf + keep);
                    c.beyond += static_cast<size_t>(got) - keep;
                }
                if (now < c.deadline) return false;
                c.rec.closeDeadlinePassed = true;
                Finish(c);
                return true;
            }
        }
    }
}

// The turn is taken here, not at the close, so a connection held open for long still comes before
// one whose frame completed later.
void StandinScreen::EndFrame(Connection& c) {
    const Clock::time_point now = Clock::now();
    c.hasTurn = true;
    c.turn = m_nextTurn++;
    switch (c.b.mode) {
        case Behaviour::Mode::Answer:
            c.phase = Connection::Phase::Answering;
            c.deadline = After(now, c.b.answerDelayMs);
            break;
        case Behaviour::Mode::AnswerPartly:
            c.rec.replyBytesSent = SendBytes(c.fd, c.b.reply.data(), std::min(c.b.partialBytes, c.b.reply.size()));
            c.phase = Connection::Phase::Holding;
            c.deadline = After(now, c.b.holdMs);
            break;
        default:
            c.phase = Connection::Phase::Holding;
            c.deadline = After(now, c.b.holdMs);
            break;
    }
}

void StandinScreen::Finish(Connection& c) {
    close(c.fd);
    c.fd = -1;
    // What the connection carried, read as a screen reads it: the frame with
    // its padding, and the bytes after them.
    const ConnectionReading reading = JudgeConnection(c.rec.raw);
    c.rec.decoded = reading.decoded;
    // For a 100-byte V6 frame with 500 bytes behind it, raw holds 536 and beyond is 64; the judge
    // finds 436 after the frame, so 500 are reported and raw is cut to 100.
    c.rec.bytesAfterFrame = reading.afterBytes + c.beyond;
    c.rec.raw.resize(reading.TransferBytes());
    if (!c.hasTurn) {
        c.hasTurn = true;
        c.turn = m_nextTurn++;
    }
    m_ended.emplace(c.turn, std::move(c.rec));
}

// Stops at the first turn whose connection is still open: with turns 1 and 2 ended but 0 holding,
// nothing is handed over until 0 ends.
void StandinScreen::HandOver() {
    for (auto next = m_ended.find(m_handedOver); next != m_ended.end(); next = m_ended.find(m_handedOver)) {
        ReceivedFrame rec = std::move(next->second);
        m_ended.erase(next);
        ++m_handedOver;
        const bool keep = !m_onConnection && !rec.raw.empty();
        // Called without m_lock, so the handler may itself call Frames or Connections. The count
        // rises only after it returns, so WaitForConnections waits for the handler too.
        if (m_onConnection) m_onConnection(rec);
        std::lock_guard<std::mutex> guard(m_lock);
        if (keep) m_frames.push_back(std::move(rec));
        ++m_connections;
        m_changed.notify_all();
    }
}

}  // namespace screen
