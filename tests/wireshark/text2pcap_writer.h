// A capture file made from known bytes with Wireshark's text2pcap: one TCP
// connection between a client and a screen, each segment a packet, the
// sequence numbers running on in each direction as on a real connection.
#ifndef TESTS_WIRESHARK_TEXT2PCAP_WRITER_H
#define TESTS_WIRESHARK_TEXT2PCAP_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace wiretest {

struct CaptureSegment {
    bool toScreen = true;  // false: the screen sent it
    std::vector<uint8_t> bytes;
};

struct CaptureEnds {
    std::string client = "127.0.60.2";
    uint16_t clientPort = 40000;
    std::string screen = "127.0.60.1";
    uint16_t screenPort = 10000;
};

// Writes a pcap file at path; false, with text2pcap's complaint in error, when it fails.
bool WriteCapture(const std::string& path, const std::vector<CaptureSegment>& segments, const CaptureEnds& ends,
                  std::string& error);

// Each piece of bytes a segment of its own, all sent to the screen.
std::vector<CaptureSegment> InPieces(const std::vector<uint8_t>& bytes, const std::vector<size_t>& cuts);

}  // namespace wiretest

#endif
