// A pcap capture of IPv4 TCP packets written by hand, for the tests of
// ledctl decode.
#ifndef TESTS_LEDCTL_DECODE_RAW_CAPTURE_H
#define TESTS_LEDCTL_DECODE_RAW_CAPTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "wire_bytes.h"

// A capture of IPv4 packets written by hand: what text2pcap cannot make (a
// SYN, the same address and port at both ends, times in nanoseconds, VLAN
// tags).
struct RawPacket {
    uint32_t src, dst;
    uint16_t sport, dport;
    uint32_t seq;
    uint8_t flags;  // 0x02 SYN, 0x10 ACK, 0x18 PSH ACK
    Bytes data;
};

// How the capture is written: its magic number (0xA1B2C3D4 times in
// microseconds, 0xA1B23C4D in nanoseconds), its link type (101 raw IP, 1
// Ethernet) and, on Ethernet, the tags (their TPIDs, outermost first) before
// each packet's EtherType. Packet k (from 0) is taken at 1 + k s and 250000 +
// k us, and 999 ns more in a capture of nanoseconds. For another link type,
// linkHeader (when not empty) goes before each packet's IPv4 header as it is.
struct CaptureForm {
    uint32_t magic = 0xA1B2C3D4;
    uint32_t linkType = 101;
    std::vector<uint16_t> tags;
};

// One connection from client:40000 to screen:10000: the handshake, the frame
// in one segment and the screen's answer.
inline std::vector<RawPacket> FrameAndAnswer(uint32_t client, uint32_t screen, const Bytes& frame,
                                             const Bytes& answer) {
    return {
        {client, screen, 40000, 10000, 1000, 0x02, {}},
        {screen, client, 10000, 40000, 5000, 0x12, {}},
        {client, screen, 40000, 10000, 1001, 0x18, frame},
        {screen, client, 10000, 40000, 5001, 0x18, answer},
    };
}

// The packet as it goes on the wire: its IPv4 header, its TCP header (no
// options) and its data.
inline Bytes IpTcpBytes(const RawPacket& p) {
    Bytes ip(40, 0);
    const size_t total = ip.size() + p.data.size();
    ip[0] = 0x45;
    ip[2] = static_cast<uint8_t>(total >> 8);
    ip[3] = static_cast<uint8_t>(total);
    ip[8] = 64;
    ip[9] = 6;
    for (int i = 0; i < 4; ++i) {
        ip[12 + i] = static_cast<uint8_t>(p.src >> (24 - 8 * i));
        ip[16 + i] = static_cast<uint8_t>(p.dst >> (24 - 8 * i));
        ip[24 + i] = static_cast<uint8_t>(p.seq >> (24 - 8 * i));
    }
    ip[20] = static_cast<uint8_t>(p.sport >> 8);
    ip[21] = static_cast<uint8_t>(p.sport);
    ip[22] = static_cast<uint8_t>(p.dport >> 8);
    ip[23] = static_cast<uint8_t>(p.dport);
    ip[32] = 0x50;
    ip[33] = p.flags;
    ip.insert(ip.end(), p.data.begin(), p.data.end());
    return ip;
}

inline void WriteRawCapture(const std::string& path, const std::vector<RawPacket>& packets,
                            const CaptureForm& form = CaptureForm(), const Bytes& linkHeader = Bytes()) {
    Bytes out;
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto le16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto be16 = [](Bytes& b, uint16_t v) {
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
    };
    le32(form.magic);
    le16(2);
    le16(4);
    le32(0);
    le32(0);
    le32(65535);
    le32(form.linkType);
    uint32_t k = 0;
    for (const RawPacket& p : packets) {
        Bytes ip = IpTcpBytes(p);
        if (form.linkType == 1) {
            Bytes link(12, 0);
            link[0] = 0x02;  // locally administered addresses
            link[6] = 0x02;
            link[11] = 0x01;
            uint16_t vlan = 100;
            for (uint16_t tpid : form.tags) {
                be16(link, tpid);
                be16(link, vlan++);
            }
            be16(link, 0x0800);
            ip.insert(ip.begin(), link.begin(), link.end());
        } else {
            ip.insert(ip.begin(), linkHeader.begin(), linkHeader.end());
        }
        const uint32_t micro = 250000 + k;
        le32(1 + k++);
        le32(form.magic == 0xA1B23C4D ? micro * 1000 + 999 : micro);
        le32(static_cast<uint32_t>(ip.size()));
        le32(static_cast<uint32_t>(ip.size()));
        out.insert(out.end(), ip.begin(), ip.end());
    }
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(out.data(), 1, out.size(), f), out.size());
    fclose(f);
}

#endif
