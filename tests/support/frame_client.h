// A peer that sends frames to an emulated screen over loopback TCP, as the
// plugin does, and reads what the screen answers.
#ifndef TESTS_TOOLS_FRAME_CLIENT_H
#define TESTS_TOOLS_FRAME_CLIENT_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace tooltest {

// Connects to addr:10000, retrying for up to 5 s while the emulator starts.
inline int ConnectWhenListening(const std::string& addr) {
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(10000);
    inet_pton(AF_INET, addr.c_str(), &sa.sin_addr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa) == 0) return fd;
        if (fd >= 0) close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// Everything the peer sends until it closes, has sent 18 bytes or is silent for silenceMs.
inline std::vector<uint8_t> ReadReply(int fd, int silenceMs) {
    std::vector<uint8_t> got;
    uint8_t buf[64];
    for (;;) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, silenceMs) != 1) break;
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.insert(got.end(), buf, buf + n);
        if (got.size() >= 18) break;
    }
    return got;
}

// Reads until the peer closes the connection (true) or timeoutMs pass
// (false); what it sent meanwhile goes to got.
inline bool ReadUntilClosed(int fd, int timeoutMs, std::vector<uint8_t>& got) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    uint8_t buf[256];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        struct pollfd p = {fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) != 1) return false;
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return true;
        got.insert(got.end(), buf, buf + n);
    }
}

// Sends one frame on a connection of its own and returns the answer; the
// connection is closed after the answer, or after silenceMs without one.
inline std::vector<uint8_t> SendFrame(const std::string& addr, const std::vector<uint8_t>& frame, int silenceMs) {
    const int fd = ConnectWhenListening(addr);
    if (fd < 0) return {};
    ssize_t sent = send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    (void)sent;
    std::vector<uint8_t> reply = ReadReply(fd, silenceMs);
    close(fd);
    return reply;
}

}  // namespace tooltest

#endif
