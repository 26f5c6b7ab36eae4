// Helpers of the transport tests: log line matching, descriptor counting,
// a sample frame and raw loopback sockets.
#ifndef TESTS_TRANSPORT_HELPERS_H
#define TESTS_TRANSPORT_HELPERS_H

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Tarvel/TypeDefine.h"
#include "log_capture.h"
#include "log_hook.h"

namespace transport_test {

const unsigned short kScreenPort = 10000;

// Whole-text match where '*' stands for any run of characters.
inline bool Glob(const std::string& pattern, const std::string& text) {
    size_t p = 0, t = 0, star = std::string::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The full text of a line written under `func`: an information line
// "[func:N] - text" or an error line "[func:N] [0x0190003e] - text".
inline bool IsLine(const host::LogLine& l, const std::string& func, bool error, const std::string& text) {
    bool levelOk = error ? (l.level == VXLOG_LEVEL_ERROR && l.module == "driver_error")
                         : (l.level == VXLOG_LEVEL_INFO && l.module == "driver");
    const std::string head = "[" + func + ":";
    if (!levelOk || l.text.compare(0, head.size(), head) != 0) return false;
    size_t i = head.size();
    size_t digits = i;
    while (i < l.text.size() && isdigit(static_cast<unsigned char>(l.text[i]))) ++i;
    if (i == digits) return false;
    return Glob(std::string("] ") + (error ? "[0x0190003e] - " : "- ") + text, l.text.substr(i));
}

// The plugin's lines, each with the moment it was written, taken on the
// thread that wrote it. A wait the plugin logs before and after is timed
// between those two lines, as the plugin itself times it, whatever the
// machine's load does to the calls around it. Like LogCapture, one at a time.
class TimedLog {
public:
    using Clock = std::chrono::steady_clock;
    struct Line {
        host::LogLine line;
        Clock::time_point at;
    };

    std::vector<host::LogLine> Lines() const {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<host::LogLine> out;
        for (const Line& l : m_lines) out.push_back(l.line);
        return out;
    }
    std::vector<Line> Timed() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }

private:
    mutable std::mutex m_lock;
    std::vector<Line> m_lines;
    // Last: lines arrive only once the rest is built, and stop before it goes.
    host::LogHook m_hook{[this](const host::LogLine& line) {
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> guard(m_lock);
        m_lines.push_back(Line{line, now});
    }};
};

// Lines written under `func` whose text after the prefix matches `text`,
// where '*' stands for any run of characters; `log` is a host::LogCapture or
// a TimedLog.
template <class Log>
std::vector<host::LogLine> LinesOf(const Log& log, const std::string& func, bool error, const std::string& text) {
    std::vector<host::LogLine> out;
    for (const host::LogLine& l : log.Lines()) {
        if (IsLine(l, func, error, text)) out.push_back(l);
    }
    return out;
}

template <class Log>
size_t CountInfo(const Log& log, const std::string& func, const std::string& text) {
    return LinesOf(log, func, false, text).size();
}

template <class Log>
size_t CountError(const Log& log, const std::string& func, const std::string& text) {
    return LinesOf(log, func, true, text).size();
}

template <class Log>
size_t ErrorLines(const Log& log) {
    size_t n = 0;
    for (const host::LogLine& l : log.Lines()) n += l.level == VXLOG_LEVEL_ERROR;
    return n;
}

// When the first line under `func` matching `text` was written; false when none was.
inline bool WrittenAt(const TimedLog& log, const std::string& func, bool error, const std::string& text,
                      TimedLog::Clock::time_point& at) {
    for (const TimedLog::Line& l : log.Timed()) {
        if (IsLine(l.line, func, error, text)) {
            at = l.at;
            return true;
        }
    }
    return false;
}

// The reply dump line's text for the given received bytes: all 578 bytes of
// the buffer, upper-case hex, no separators.
inline std::string DumpText(const std::vector<uint8_t>& received) {
    std::string s;
    char b[3];
    for (size_t i = 0; i < 578; ++i) {
        snprintf(b, sizeof b, "%02X", i < received.size() ? received[i] : 0);
        s += b;
    }
    return "RecvData info is [" + s + "].";
}

inline size_t OpenDescriptors() {
    size_t n = 0;
    DIR* d = opendir("/proc/self/fd");
    if (d == nullptr) return 0;
    while (readdir(d) != nullptr) ++n;
    closedir(d);
    return n;
}

// The one-line V6 frame with the text AB, as the V6 sender packs it.
inline std::vector<uint8_t> SampleFrame() {
    static const UINT8 kAB[] = {0x41, 0x42};
    UINT8 buf[536] = {};
    UINT32 pos = 0;
    _tagDownloadSectionT2 sec(16, 1, 10, 3);
    sec.SetArea(1, 0, 0, 63, 15, 1);
    sec.SetWordContent(kAB, 2);
    sec.PacketData(buf, 487, pos);
    _tagDownloadProgT2 prog(1);
    prog.SetSectionContent(buf, pos);
    memset(buf, 0, sizeof buf);
    int n = prog.PacketData(buf, 512);
    _tagSetParamT2 param(64, 16);
    param.SetProContent(buf, static_cast<UINT32>(n));
    memset(buf, 0, sizeof buf);
    n = param.PacketData(buf, 512);
    _tagSendFrameT2 frame(0xDA00, 1);
    frame.SetFrameContent(buf, static_cast<UINT32>(n));
    memset(buf, 0, sizeof buf);
    n = frame.PacketData(buf, 536);
    return std::vector<uint8_t>(buf, buf + n);
}

inline sockaddr_in Loopback(const char* ip, unsigned short port) {
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

// A listening socket on ip:port with the given backlog, or -1. A receive
// buffer size other than 0 applies to the connections it takes.
inline int Listen(const char* ip, unsigned short port, int backlog, int receiveBuffer = 0) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a = Loopback(ip, port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, backlog) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Starts a non-blocking connection; true when it completed within waitMs.
inline bool ConnectWithin(int fd, const char* ip, unsigned short port, int waitMs) {
    fcntl(fd, F_SETFL, O_NONBLOCK);
    sockaddr_in a = Loopback(ip, port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
    pollfd p = {fd, POLLOUT, 0};
    if (poll(&p, 1, waitMs) != 1) return false;
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    return err == 0;
}

}  // namespace transport_test

#endif
