#include "capture_replay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "Tarvel/FrameLimits.h"

namespace ledctl {
namespace {

using Clock = std::chrono::steady_clock;

// The longest pause kept between two segments: a site's capture may hold
// minutes between them, and the stand-in or the emulator has its own
// deadlines for a frame to be whole.
constexpr int kPauseCapMs = 2000;

int MsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

std::string Where(const std::string& address, uint16_t port) { return address + ":" + std::to_string(port); }

class Link {
public:
    ~Link() {
        if (m_fd >= 0) close(m_fd);
    }

    // A non-blocking connection within the wait; false, with why in error.
    bool Connect(const std::string& address, uint16_t port, int waitMs, std::string& error) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) {
            error = address + " is no IPv4 address";
            return false;
        }
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0) {
            error = std::string("no socket: ") + strerror(errno);
            return false;
        }
        // Each segment goes out as it is written, not held back to be joined with the next.
        const int one = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const std::string where = Where(address, port);
        if (connect(m_fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return true;
        if (errno != EINPROGRESS) {
            error = "connecting to " + where + " failed: " + strerror(errno);
            return false;
        }
        pollfd p{m_fd, POLLOUT, 0};
        const int ready = poll(&p, 1, waitMs);
        if (ready == 0) {
            error = "connecting to " + where + " failed: no connection within " + std::to_string(waitMs / 1000) + " s";
            return false;
        }
        int soError = 0;
        socklen_t len = sizeof soError;
        if (ready < 0 || getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
            error = "connecting to " + where + " failed: " +
                    strerror(ready < 0      ? errno
                             : soError != 0 ? soError
                                            : errno);
            return false;
        }
        return true;
    }

    // Reads what has arrived until the deadline, or until the answer has
    // enough bytes (with enough 0: only until the deadline). False once the
    // target has closed or the connection failed.
    bool ReadUntil(Clock::time_point deadline, size_t enough, std::vector<uint8_t>& answer) {
        while (m_open) {
            if (enough > 0 && answer.size() >= enough) return true;
            pollfd p{m_fd, POLLIN, 0};
            const int ready = poll(&p, 1, MsUntil(deadline));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return ready == 0;
            TakeArrived(answer);
        }
        return false;
    }

    // Writes bytes within the wait, reading what arrives meanwhile; false,
    // with why in error, when the socket did not take them all.
    bool Send(const uint8_t* data, size_t n, int waitMs, const std::string& where, std::vector<uint8_t>& answer,
              size_t& taken, std::string& error) {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
        taken = 0;
        while (taken < n) {
            const ssize_t sent = send(m_fd, data + taken, n - taken, MSG_NOSIGNAL);
            if (sent > 0) {
                taken += static_cast<size_t>(sent);
                continue;
            }
            if (sent < 0 && errno == EINTR) continue;
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                error = "sending to " + where + " failed: " + strerror(errno);
                return false;
            }
            pollfd p{m_fd, POLLOUT | POLLIN, 0};
            const int ready = poll(&p, 1, MsUntil(deadline));
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) {
                error = "sending to " + where + " failed: the socket took no more within " +
                        std::to_string(waitMs / 1000) + " s";
                return false;
            }
            if ((p.revents & POLLIN) != 0) TakeArrived(answer);
        }
        return true;
    }

private:
    void TakeArrived(std::vector<uint8_t>& answer) {
        uint8_t buf[4096];
        const ssize_t got = recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
        if (got > 0) {
            answer.insert(answer.end(), buf, buf + got);
        } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            m_open = false;  // closed or reset: nothing more comes
        }
    }

    int m_fd = -1;
    bool m_open = true;
};

}  // namespace

ReplayWaits PluginWaits() {
    ReplayWaits w;
    w.connectMs = FrameLimits::kConnectWaitMs;
    w.sendMs = FrameLimits::kSendWaitMs;
    w.answerMs = FrameLimits::kAnswerWaitMs;
    w.pauseCapMs = kPauseCapMs;
    return w;
}

std::vector<SegmentSpan> SegmentsOf(const CapturedSide& side) {
    std::vector<SegmentSpan> spans;
    for (size_t i = 0; i < side.pieces.size(); ++i) {
        const size_t end = i + 1 < side.pieces.size() ? side.pieces[i + 1].offset : side.bytes.size();
        if (end > side.pieces[i].offset) spans.push_back(SegmentSpan{side.pieces[i].offset, end, side.pieces[i].time});
    }
    return spans;
}

ReplayOutcome ReplayConnection(const CapturedSide& toScreen, size_t answerBytes, const std::string& address,
                               uint16_t port, const ReplayWaits& waits) {
    ReplayOutcome out;
    Link link;
    if (!link.Connect(address, port, waits.connectMs, out.failure)) return out;
    out.connected = true;
    const std::string where = Where(address, port);
    const std::vector<SegmentSpan> spans = SegmentsOf(toScreen);
    for (size_t i = 0; i < spans.size(); ++i) {
        if (i > 0) {
            // A retransmission may be captured before the segment it follows in the stream: no pause.
            const CaptureTime pause = std::max<CaptureTime>(0, spans[i].time - spans[i - 1].time);
            int waitMs = static_cast<int>(std::min<CaptureTime>(pause / 1000, waits.pauseCapMs));
            if (pause > static_cast<CaptureTime>(waits.pauseCapMs) * 1000) {
                waitMs = waits.pauseCapMs;
                out.cut.push_back(CutPause{i, pause, waitMs});
            }
            link.ReadUntil(Clock::now() + std::chrono::milliseconds(waitMs), 0, out.answer);
        }
        size_t taken = 0;
        const bool whole = link.Send(toScreen.bytes.data() + spans[i].begin, spans[i].end - spans[i].begin,
                                     waits.sendMs, where, out.answer, taken, out.failure);
        out.bytesSent += taken;
        if (!whole) break;
        ++out.segmentsSent;
    }
    // The answer: as many bytes as asked for, or whatever came until the target closed or the wait passed.
    link.ReadUntil(Clock::now() + std::chrono::milliseconds(waits.answerMs), answerBytes, out.answer);
    return out;
}

}  // namespace ledctl
