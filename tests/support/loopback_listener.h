// A bare TCP listener on a loopback address, for probes that only need a
// connection to be accepted by the kernel.
#ifndef TESTS_LOOPBACK_LISTENER_H
#define TESTS_LOOPBACK_LISTENER_H

#include <cstdint>
#include <string>

class LoopbackListener {
public:
    // Listens on addr:port (port 0 picks a free one). Check Ok().
    LoopbackListener(const std::string& addr, uint16_t port, int backlog = 16);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool Ok() const { return m_fd >= 0; }
    uint16_t Port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

#endif
