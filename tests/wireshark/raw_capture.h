// A capture file written byte by byte, for what text2pcap cannot write: TCP
// flags of one's choosing (a segment that carries FIN or RST with its data),
// a segment the capture keeps only the start of.
// One connection between a client and a screen over raw IPv4, each segment a
// packet one millisecond after the one before, the sequence numbers running
// on in each direction.
#ifndef TESTS_WIRESHARK_RAW_CAPTURE_H
#define TESTS_WIRESHARK_RAW_CAPTURE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wiretest {

constexpr uint8_t kTcpFin = 0x01;
constexpr uint8_t kTcpPsh = 0x08;
constexpr uint8_t kTcpAck = 0x10;

struct RawSegment {
    bool toScreen = true;  // false: the screen sent it
    std::vector<uint8_t> bytes;
    uint8_t flags = kTcpPsh | kTcpAck;
    uint16_t clientPort = 40001;  // a connection of its own for each client port
    size_t captured = 0;          // > 0: the capture keeps only this many of the bytes (a snap length)
};

// Writes the pcap file at path (client 127.0.61.2, screen 127.0.61.1:10000);
// false, with the reason in error, when it cannot.
bool WriteRawCapture(const std::string& path, const std::vector<RawSegment>& segments, std::string& error);

}  // namespace wiretest

#endif
