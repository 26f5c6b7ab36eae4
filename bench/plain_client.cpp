/*
 * Runs one blocking exchange on a connection of its own: connect, send the whole frame, read the
 * 18-byte reply, close. SendAll and ReadExactly loop because a single send or recv on a stream may
 * move only part of the bytes.
 */
#include "plain_client.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace bench {

namespace {

bool SendAll(int fd, const uint8_t* data, size_t len) {
    size_t sent = 0;
    while (sent < len) {
        // With MSG_NOSIGNAL a connection closed by the peer gives an error here instead of a
        // SIGPIPE that would end the process.
        ssize_t n = send(fd, data + sent, len - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool ReadExactly(int fd, uint8_t* out, size_t len) {
    size_t got = 0;
    while (got < len) {
        ssize_t n = recv(fd, out + got, len - got, 0);
        // 0 means the peer closed before len bytes came, which counts as failure.
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

sockaddr_in ScreenAddress(const std::string& address) {
    sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(10000);
    inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
    return addr;
}

bool PlainExchange(const sockaddr_in& addr, const std::vector<uint8_t>& frame, bool bLinger) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    uint8_t reply[18];
    bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
              SendAll(fd, frame.data(), frame.size()) && ReadExactly(fd, reply, sizeof reply);
    // Also runs after a failed exchange; ok is already settled and does not change.
    if (bLinger) {
        struct linger lg;
        lg.l_onoff = 1;
        lg.l_linger = 5;
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
        shutdown(fd, SHUT_RDWR);
    }
    close(fd);
    return ok;
}

}  // namespace bench
