#include "TCPSocket/TCPSocket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "Tarvel/FrameLimits.h"
#include "utils/log.h"
#include "utils/log_lines.h"

namespace {

using FrameLimits::kAnswerWaitMs;
using FrameLimits::kConnectWaitMs;
using FrameLimits::kSendWaitMs;

// True for a multicast address or the broadcast address; the address parser
// also answers 255.255.255.255 for text that is no address.
bool IsUnusableHostOrder(uint32_t addr) {
    uint32_t first = addr >> 24;
    return (first >= 224 && first <= 239) || addr == 0xFFFFFFFFu;
}

int64_t NowMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waits until the monotonic time deadlineMs for the events on fd. Returns what
// poll returns: 1 when the descriptor is ready (an error or hang-up counts as
// ready, as the following call then reports it), 0 on time-out, -1 on error.
// A deadline already past still looks once. A wait cut short by a signal goes
// on for the time that is left. The events that were ready go to *revents
// when it is given.
int WaitUntil(int64_t fd, short events, int64_t deadline, short* revents = nullptr) {
    if (fd < 0 || fd > 0x7FFFFFFF) {
        errno = EBADF;
        return -1;
    }
    struct pollfd p;
    p.fd = static_cast<int>(fd);
    p.events = events;
    for (;;) {
        p.revents = 0;
        int64_t left = deadline - NowMs();
        int n = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0 && (p.revents & POLLNVAL) != 0) {
            errno = EBADF;
            return -1;
        }
        if (revents != nullptr) *revents = p.revents;
        return n;
    }
}

int WaitFor(int64_t fd, short events, int timeoutMs) { return WaitUntil(fd, events, NowMs() + timeoutMs); }

// The errors with which connect() fails at once for a cause of this host
// (memory, buffers, local ports), before anything is sent.
bool IsLocalConnectError(int error) {
    return error == ENOMEM || error == ENOBUFS || error == EADDRNOTAVAIL || error == EAGAIN;
}

}  // namespace

TCPSocket::TCPSocket() : m_socket(kNoSocket), m_bHasBind(0) {}

TCPSocket::~TCPSocket() { DisConnect(); }

bool TCPSocket::IsUsableAddress(const char* ip) {
    if (ip == nullptr) return false;
    return !IsUnusableHostOrder(ntohl(inet_addr(ip)));
}

BOOL TCPSocket::Connect(const char* ip, WORD wPort) {
    bool pending = false;
    if (!Connect(ip, wPort, pending)) return 0;
    return !pending || AwaitConnection();
}

BOOL TCPSocket::Connect(const char* ip, WORD wPort, bool& pending) {
    pending = false;
    const char* text = ip != nullptr ? ip : "";
    LOG_INFO("ip = %s", text);
    in_addr_t net = inet_addr(text);
    uint32_t host = ntohl(net);
    LOG_INFO("ip_addr_change = %llu", static_cast<unsigned long long>(host));
    if (IsUnusableHostOrder(host)) {
        LOG_INFO(LOGLINE_ADDRESS_UNUSABLE);
        return 0;
    }

    if (m_socket != kNoSocket) DisConnect();

    m_iLocalError = 0;
    // Non-blocking from the start and for the whole exchange: every wait is a
    // poll with its deadline, and a call that can go ahead at once is not
    // preceded by one.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        m_iLocalError = errno;
        return 0;
    }
    if (fd == kNoSocket) {
        // This number would read as "no socket": it could never be closed
        // later. Only a process with that many descriptors open gets it.
        close(fd);
        m_iLocalError = EMFILE;
        return 0;
    }
    m_socket = fd;

    struct sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(wPort);
    addr.sin_addr.s_addr = net;
    int rc = connect(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr);
    if (rc == 0) return 1;
    // A connection that failed at once has no pending error to read later.
    // For want of memory or of a local port no packet left this host.
    if (errno != EINPROGRESS && errno != EINTR) {
        if (IsLocalConnectError(errno)) m_iLocalError = errno;
        return 0;
    }
    m_connectDeadline = NowMs() + kConnectWaitMs;
    pending = true;
    return 1;
}

BOOL TCPSocket::AwaitConnection() {
    short revents = 0;
    if (WaitUntil(m_socket, POLLOUT, m_connectDeadline, &revents) <= 0) {
        LOG_ERROR_AS("Connect", LOGLINE_CONNECT_TIMED_OUT, strerror(errno));
        return 0;
    }
    // The connection's outcome, read from the wait itself: a connection that
    // failed (refused, unreachable, reset) has its error pending, which poll
    // reports as POLLERR; one that is up is writable.
    if ((revents & POLLERR) != 0) return 0;
    return 1;
}

namespace {

// An error a connection under way ends with, as a send on it reports it.
bool IsConnectionError(int error) {
    switch (error) {
        case ECONNREFUSED:
        case ECONNRESET:
        case ECONNABORTED:
        case EHOSTUNREACH:
        case ENETUNREACH:
        case EHOSTDOWN:
        case ENETDOWN:
        case ETIMEDOUT:
            return true;
        default:
            return false;
    }
}

}  // namespace

TCPSocket::Opened TCPSocket::ConnectAndSend(const char* ip, WORD wPort, const char* pBuff, int nDataLen) {
    bool pending = false;
    if (!Connect(ip, wPort, pending)) return Opened::kConnectFailed;
    if (pending && pBuff != nullptr && nDataLen > 0) {
        // Tried before the connection is waited for: on loopback, and to a
        // screen that answers at once, the connection is up by now.
        const int before = errno;
        const ssize_t sent =
            send(static_cast<int>(m_socket), pBuff, static_cast<size_t>(nDataLen), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            if (sent == nDataLen) return Opened::kSent;
            return SendData(pBuff + sent, nDataLen - static_cast<int>(sent)) ? Opened::kSent : Opened::kSendFailed;
        }
        // The send gives the connection's own error (refused, reset,
        // unreachable), the one the wait reports as POLLERR, and takes it:
        // the connection failed. A connection still being made (EAGAIN), or
        // a send that fails whatever the connection (a closed socket, a bad
        // buffer, no memory for the data), goes on as a connect and a send
        // would, each with its own wait and message; the error number the
        // wait reports is the connect's, not the send's.
        if (sent < 0 && IsConnectionError(errno)) return Opened::kConnectFailed;
        errno = before;
    }
    if (pending && !AwaitConnection()) return Opened::kConnectFailed;
    return SendData(pBuff, nDataLen) ? Opened::kSent : Opened::kSendFailed;
}

void TCPSocket::DisConnect() {
    if (m_socket == kNoSocket) return;
    int fd = static_cast<int>(m_socket);
    struct linger lg;
    lg.l_onoff = 1;
    lg.l_linger = FrameLimits::kCloseLingerSeconds;
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    shutdown(fd, SHUT_RDWR);
    close(fd);
    m_socket = kNoSocket;
    m_bHasBind = 0;
}

BOOL TCPSocket::SendData(char* pBuff, int nDataLen) { return SendData(static_cast<const char*>(pBuff), nDataLen); }

BOOL TCPSocket::SendData(const char* pBuff, int nDataLen) {
    if (nDataLen < 0 || (pBuff == nullptr && nDataLen > 0)) {
        // Nothing can be sent; the socket is still waited for, so that a
        // socket that is not there is reported as it always was.
        if (WaitFor(m_socket, POLLOUT, kSendWaitMs) <= 0) {
            LOG_ERROR(LOGLINE_SEND_WAIT_FAILED, strerror(errno));
            return 0;
        }
        LOG_ERROR(LOGLINE_SEND_CALL_FAILED, strerror(EINVAL));
        return 0;
    }
    if (m_socket < 0 || m_socket > 0x7FFFFFFF) {
        LOG_ERROR(LOGLINE_SEND_WAIT_FAILED, strerror(EBADF));
        return 0;
    }
    const int fd = static_cast<int>(m_socket);
    const char* pos = pBuff;
    size_t left = static_cast<size_t>(nDataLen);
    bool waited = false;
    int64_t deadline = 0;
    for (;;) {
        // The send is tried first: a socket just connected takes a frame at
        // once, and only a full send buffer is waited for. The error number
        // of a send that could not go ahead is not what a failed wait reports.
        const int before = errno;
        const ssize_t sent = send(fd, pos, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            pos += sent;
            left -= static_cast<size_t>(sent);
            if (left == 0) return 1;
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EBADF) {
            // No such descriptor: the wait would have said so.
            LOG_ERROR(LOGLINE_SEND_WAIT_FAILED, strerror(errno));
            return 0;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            LOG_ERROR(LOGLINE_SEND_CALL_FAILED, strerror(errno));
            return 0;
        }
        errno = before;
        // One 2 s wait for the whole frame, however many times the buffer fills.
        if (!waited) {
            waited = true;
            deadline = NowMs() + kSendWaitMs;
        }
        if (WaitUntil(fd, POLLOUT, deadline) <= 0) {
            LOG_ERROR(LOGLINE_SEND_WAIT_FAILED, strerror(errno));
            return 0;
        }
    }
}

BOOL TCPSocket::RecvData(char* pBuff, int nDataLen) {
    int remaining = nDataLen;
    char* pos = pBuff;
    if (pBuff == nullptr && remaining > 0) return 0;
    // One deadline for the whole reply: a peer that sends it a byte at a time
    // gets no fresh wait for each byte. The answer is waited for before it is
    // read: the screen needs longer to answer than this thread needs to get
    // here from the send, so a read tried first would almost always find
    // nothing and cost a call.
    const int64_t deadline = NowMs() + kAnswerWaitMs;
    while (remaining > 0) {
        if (WaitUntil(m_socket, POLLIN, deadline) <= 0) {
            LOG_ERROR(LOGLINE_RECV_WAIT_FAILED, strerror(errno), "select timeout");
            return 0;
        }
        const int before = errno;
        ssize_t got = recv(static_cast<int>(m_socket), pos, static_cast<size_t>(remaining), MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Readable, yet nothing to read: wait again, as a blocking read would.
            errno = before;
            continue;
        }
        if (got <= 0) {
            LOG_ERROR(LOGLINE_RECV_CALL_FAILED, strerror(errno));
            return 0;
        }
        remaining -= static_cast<int>(got);
        pos += got;
    }
    return remaining == 0;
}
