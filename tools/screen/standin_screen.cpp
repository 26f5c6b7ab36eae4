/*
 * Runs a TCP listener on a background thread that plays the receiving end of the display protocol.
 * The accept loop hands a connection to Serve, which reads a frame, decodes it, acts as the
 * current Behaviour asks and then publishes the record. One mutex guards the behaviour, the kept
 * frames and the connection count, and a condition variable wakes the waiting callers. A pipe
 * carries the stop signal: the loops poll it beside their socket, so Stop can interrupt a blocked
 * wait. Start must come first, and Stop joins the thread before it closes the descriptors.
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

namespace screen {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait forever".
int MsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

std::vector<uint8_t> DefaultReply() {
    // Head, receiver 0, source 1, the command echoed, zeros, tail.
    return {0x55, 0xAA, 0x00, 0x00, 0x00, 0x01, 0x00, 0xDA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x0A};
}

StandinScreen::StandinScreen(std::string address, uint16_t port, Behaviour behaviour)
    : m_address(std::move(address)), m_port(port), m_behaviour(std::move(behaviour)) {}

// Destroying a std::thread that is still joinable would terminate the process, so the thread is
// joined first.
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
        // The text is built before Stop, whose close calls may overwrite errno.
        m_lastError = "listen on " + m_address + ":" + std::to_string(m_port) + ": " + strerror(errno);
        Stop();
        return false;
    }
    socklen_t len = sizeof addr;
    // With port 0 the system picks the port, and m_port then keeps that number, so a Start after
    // Stop asks for the same one.
    if (getsockname(m_listenFd, reinterpret_cast<struct sockaddr*>(&addr), &len) == 0) {
        m_port = ntohs(addr.sin_port);
    }
    // Started last: the thread reads the descriptors without the lock, so they must be set by now.
    m_thread = std::thread(&StandinScreen::AcceptLoop, this);
    return true;
}

void StandinScreen::Stop() {
    if (m_wake[1] >= 0) {
        char c = 1;
        // Nobody reads this byte, so the pipe stays readable and one write ends every later poll
        // too, from Pause or ReadUpTo out to AcceptLoop.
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

// The accept index lives in AcceptLoop and is not reset, so later frames go on with the old
// connection numbering.
void StandinScreen::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_frames.clear();
    m_connections = 0;
}

void StandinScreen::AcceptLoop() {
    size_t index = 0;
    for (;;) {
        struct pollfd p[2] = {{m_listenFd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        int n = poll(p, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || p[1].revents != 0) return;
        if ((p[0].revents & POLLIN) == 0) continue;
        int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Behaviour b;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Copied under the lock, so a SetBehaviour during Serve affects only later
            // connections.
            b = m_behaviour;
        }
        Serve(fd, index++, b);
    }
}

bool StandinScreen::Pause(int ms) {
    struct pollfd p = {m_wake[0], POLLIN, 0};
    int n;
    do {
        n = poll(&p, 1, ms);
    } while (n < 0 && errno == EINTR);
    // Only a full timeout gives 0; a readable wake pipe gives 1. An interrupted wait starts again
    // with the whole ms.
    return n == 0;
}

// want is the total size of out, not the number of bytes to add, so a second call continues the
// first. The timeout restarts with every chunk received.
bool StandinScreen::ReadUpTo(int fd, std::vector<uint8_t>& out, size_t want, int timeoutMs) {
    uint8_t buf[1024];
    while (out.size() < want) {
        struct pollfd p[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        int n = poll(p, 2, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || p[1].revents != 0) return true;  // silent or stopping: the connection is still open
        // Never reads past want, so surplus bytes stay in the socket for Serve to count as
        // bytesAfterFrame.
        ssize_t got = recv(fd, buf, std::min(sizeof buf, want - out.size()), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out.insert(out.end(), buf, buf + got);
    }
    return true;
}

size_t StandinScreen::SendBytes(int fd, const uint8_t* data, size_t len) {
    size_t sent = 0;
    while (sent < len) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the process.
        ssize_t n = send(fd, data + sent, len - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    return sent;
}

void StandinScreen::Serve(int fd, size_t index, const Behaviour& b) {
    ReceivedFrame rec;
    rec.connection = index;
    bool open = b.mode != Behaviour::Mode::CloseAtOnce;

    if (open) {
        open = ReadUpTo(fd, rec.raw, kFrameHeaderBytes, b.readTimeoutMs);
        if (open && rec.raw.size() >= kFrameHeaderBytes) {
            size_t want = FrameBytesFromHeader(rec.raw.data(), rec.raw.size());
            if (want == 0) {
                want = kV5TransferBytes;  // unrecognised header: take what comes, up to a whole transfer
            } else if (DetectGeneration(rec.raw.data(), rec.raw.size()) == Generation::V5) {
                // A V5 header announcing 100 content bytes gives 124, raised here to 536; a V6 one
                // stays at 124.
                want = std::max(want, kV5TransferBytes);  // the zero padding behind a V5 frame
            }
            open = ReadUpTo(fd, rec.raw, want, b.readTimeoutMs);
        }
        rec.decoded = DecodeFrame(rec.raw);
    }

    if (open) {
        const std::vector<uint8_t>& reply = b.reply;
        switch (b.mode) {
            case Behaviour::Mode::Answer:
                if (Pause(b.answerDelayMs)) {
                    // With 18 reply bytes and pieceBytes 5, the pieces are 5, 5, 5 and 3, with
                    // three gaps between them.
                    size_t piece = b.pieceBytes == 0 ? reply.size() : b.pieceBytes;
                    for (size_t at = 0; at < reply.size(); at += piece) {
                        if (at > 0 && !Pause(b.pieceGapMs)) break;
                        size_t n = std::min(piece, reply.size() - at);
                        size_t sent = SendBytes(fd, reply.data() + at, n);
                        rec.replyBytesSent += sent;
                        if (sent < n) break;
                    }
                }
                break;
            case Behaviour::Mode::AnswerPartly:
                rec.replyBytesSent = SendBytes(fd, reply.data(), std::min(b.partialBytes, reply.size()));
                break;
            default:
                break;
        }
        // Hold the connection until the peer closes, counting what else it sends.
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(b.holdMs);
        uint8_t buf[1024];
        for (;;) {
            struct pollfd p[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            // One deadline covers the whole hold, so further bytes from the peer do not extend it.
            int n = poll(p, 2, MsLeft(deadline));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || p[1].revents != 0) break;
            ssize_t got = recv(fd, buf, sizeof buf, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                rec.peerClosed = true;
                break;
            }
            rec.bytesAfterFrame += static_cast<size_t>(got);
        }
    } else {
        // Not open means either that this side closes at once or that ReadUpTo saw the peer go;
        // only the second counts as peerClosed.
        rec.peerClosed = b.mode != Behaviour::Mode::CloseAtOnce;
    }
    close(fd);

    const bool keep = !m_onConnection && !rec.raw.empty();
    // Called without the lock, so the handler can use Frames or SetBehaviour without deadlock.
    if (m_onConnection) m_onConnection(rec);
    std::lock_guard<std::mutex> guard(m_lock);
    if (keep) m_frames.push_back(std::move(rec));
    // Raised under the same lock as the push, so whoever sees the new count also finds the frame.
    // Connections that sent nothing count too.
    ++m_connections;
    m_changed.notify_all();
}

}  // namespace screen
