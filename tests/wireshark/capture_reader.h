// The TCP connections to the screens' port in a capture file, as ledctl
// decode reads them: for each connection, in the order its first packet
// appears (as tshark numbers its tcp.stream when the capture holds only that
// port), the bytes each side sent, put in sequence order.
#ifndef TESTS_WIRESHARK_CAPTURE_READER_H
#define TESTS_WIRESHARK_CAPTURE_READER_H

#include <cstdint>
#include <string>
#include <vector>

namespace wiretest {

struct TcpConnection {
    std::string clientAddress;  // the side that opened it, or else the one sending to the screens' port
    uint16_t clientPort = 0;
    std::string screenAddress;
    uint16_t screenPort = 0;
    std::vector<uint8_t> toScreen;    // everything the client sent
    std::vector<uint8_t> fromScreen;  // everything the screen sent
    size_t toScreenSegments = 0;      // segments that carried bytes to the screen
};

// False, with the reason in error, when the file cannot be read or has a
// link type other than Ethernet, Linux cooked, BSD loopback or raw IP.
bool ReadTcpConnections(const std::string& path, uint16_t screenPort, std::vector<TcpConnection>& connections,
                        std::string& error);

}  // namespace wiretest

#endif
