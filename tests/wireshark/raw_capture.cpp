/*
 * Builds a whole pcap file in memory and writes it out in one go. The pcap headers are appended
 * low byte first with Le32, while the IPv4 and TCP headers are filled in place, high byte first,
 * with Be. A map keyed by client port holds the next sequence number of both directions, so the
 * order of the segments decides their sequence and acknowledgement numbers.
 */
#include "raw_capture.h"

#include <fstream>
#include <map>
#include <utility>

namespace wiretest {
namespace {

void Le32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Overwrites bytes that must already exist, since it does not grow the vector. Be(p, 2, 45, 2)
// stores 00 2D at offsets 2 and 3.
void Be(std::vector<uint8_t>& out, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}

}  // namespace

bool WriteRawCapture(const std::string& path, const std::vector<RawSegment>& segments, std::string& error) {
    const uint32_t client = 0x7F003D02, screen = 0x7F003D01;  // 127.0.61.2, 127.0.61.1
    const uint16_t screenPort = 10000;
    std::vector<uint8_t> out;
    Le32(out, 0xA1B2C3D4);
    out.push_back(2);  // version 2.4
    out.push_back(0);
    out.push_back(4);
    out.push_back(0);
    Le32(out, 0);
    Le32(out, 0);
    Le32(out, 65535);
    Le32(out, 101);                                          // raw IP
    std::map<uint16_t, std::pair<uint32_t, uint32_t>> seqs;  // client port -> next sequence numbers each way
    uint32_t micro = 0;
    for (const RawSegment& s : segments) {
        const uint16_t clientPort = s.clientPort;
        // emplace leaves an existing entry alone, so 1000 and 5000 are used just for the first
        // segment of a client port and later ones run on from there.
        auto known = seqs.emplace(clientPort, std::make_pair(1000u, 5000u)).first;
        uint32_t& seqToScreen = known->second.first;
        uint32_t& seqFromScreen = known->second.second;
        // 20 bytes of IPv4 header and 20 of TCP header; whatever is not set below, the checksums
        // among it, stays zero.
        std::vector<uint8_t> p(40, 0);
        const size_t total = p.size() + s.bytes.size();
        p[0] = 0x45;
        Be(p, 2, static_cast<uint32_t>(total), 2);
        p[8] = 64;
        p[9] = 6;  // TCP
        Be(p, 12, s.toScreen ? client : screen, 4);
        Be(p, 16, s.toScreen ? screen : client, 4);
        Be(p, 20, s.toScreen ? clientPort : screenPort, 2);
        Be(p, 22, s.toScreen ? screenPort : clientPort, 2);
        uint32_t& seq = s.toScreen ? seqToScreen : seqFromScreen;
        Be(p, 24, seq, 4);
        Be(p, 28, s.toScreen ? seqFromScreen : seqToScreen, 4);
        p[32] = 0x50;  // 20-byte header
        p[33] = s.flags;
        Be(p, 34, 65535, 2);  // window
        p.insert(p.end(), s.bytes.begin(), s.bytes.end());
        // A FIN takes up one sequence number of its own: 5 bytes sent with FIN at 1000 make the
        // next number 1006.
        seq += static_cast<uint32_t>(s.bytes.size()) + ((s.flags & kTcpFin) ? 1 : 0);
        Le32(out, 1700000000);
        Le32(out, micro);
        micro += 1000;
        // With captured at 10 and 100 bytes of data, 50 bytes are stored and the packet's length
        // is still given as 140. Zero, or a value not below the data's size, keeps the whole
        // packet.
        const size_t kept = s.captured > 0 && s.captured < s.bytes.size() ? 40 + s.captured : p.size();
        Le32(out, static_cast<uint32_t>(kept));
        Le32(out, static_cast<uint32_t>(p.size()));
        out.insert(out.end(), p.begin(), p.begin() + static_cast<long>(kept));
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers both opening
    // and writing.
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace wiretest
