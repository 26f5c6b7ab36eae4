/*
 * Opens an IPv4 TCP socket that listens but never accepts, and stays not Ok() when socket,
 * address, bind or listen fails.
 */
#include "loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackListener::LoopbackListener(const std::string& addr, uint16_t port, int backlog) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (inet_pton(AF_INET, addr.c_str(), &sa.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, backlog) != 0) {
        // m_fd is not set yet, so the destructor would not close this socket.
        close(fd);
        return;
    }
    socklen_t len = sizeof sa;
    // For port 0, reads back the port the kernel picked.
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    m_port = ntohs(sa.sin_port);
    m_fd = fd;
}

LoopbackListener::~LoopbackListener() {
    if (m_fd >= 0) close(m_fd);
}
