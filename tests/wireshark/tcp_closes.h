// How far the TCP connections to the screens' port in a capture file have
// closed: for each connection, the FIN each side sent and the payload bytes
// each side sent. A capture still being written may end inside a packet;
// what is whole before it is read.
#ifndef TESTS_WIRESHARK_TCP_CLOSES_H
#define TESTS_WIRESHARK_TCP_CLOSES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wiretest {

struct TcpClose {
    std::string clientAddress;  // the side that is not on the screens' port
    uint16_t clientPort = 0;
    bool finToScreen = false;  // the client sent its FIN
    bool finFromScreen = false;
    size_t bytesToScreen = 0;  // payload bytes of its segments, retransmissions counted again
    size_t bytesFromScreen = 0;
};

// False, with the reason in error, when the file cannot be read or is not a
// pcap file of Ethernet, Linux cooked (v1 or v2), BSD loopback or raw IP.
bool ReadTcpCloses(const std::string& path, uint16_t screenPort, std::vector<TcpClose>& connections,
                   std::string& error);

}  // namespace wiretest

#endif
