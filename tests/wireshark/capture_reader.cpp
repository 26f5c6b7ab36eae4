#include "capture_reader.h"

#include <arpa/inet.h>
#include <pcap/pcap.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace wiretest {
namespace {

struct Segment {
    uint32_t seq;
    std::vector<uint8_t> bytes;
};

struct Side {
    bool seenSyn = false;
    uint32_t firstSeq = 0;  // of the first payload byte (the SYN's sequence number + 1)
    bool haveFirst = false;
    std::vector<Segment> segments;
};

struct Connection {
    std::string addrA, addrB;  // A: the first packet's sender
    uint16_t portA = 0, portB = 0;
    bool synFromB = false;
    bool synFromA = false;
    Side fromA, fromB;
};

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

std::string Address(const uint8_t* p) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, p, text, sizeof text);
    return text;
}

// Offset of the IPv4 header in a packet of the link type, or -1.
long IpOffset(int linkType, const uint8_t* p, size_t len) {
    switch (linkType) {
        case DLT_EN10MB:
            return len >= 14 && Be16(p + 12) == 0x0800 ? 14 : -1;
        case DLT_LINUX_SLL:
            return len >= 16 && Be16(p + 14) == 0x0800 ? 16 : -1;
        case DLT_LINUX_SLL2:
            return len >= 20 && Be16(p) == 0x0800 ? 20 : -1;
        case DLT_NULL:
            return len >= 4 && (p[0] == 2 || p[3] == 2) ? 4 : -1;
        case DLT_RAW:
            return 0;
        default:
            return -1;
    }
}

void AddSegment(Side& side, uint32_t seq, bool syn, const uint8_t* data, size_t n) {
    if (syn) {
        side.seenSyn = true;
        side.firstSeq = seq + 1;
        side.haveFirst = true;
        return;
    }
    if (n == 0) return;
    if (!side.haveFirst) {
        side.firstSeq = seq;
        side.haveFirst = true;
    }
    side.segments.push_back(Segment{seq, std::vector<uint8_t>(data, data + n)});
}

// The side's bytes in sequence order; a retransmitted or overlapping part is taken once.
std::vector<uint8_t> Assemble(const Side& side, size_t& segments) {
    std::vector<Segment> sorted = side.segments;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Segment& a, const Segment& b) {
        return static_cast<uint32_t>(a.seq - side.firstSeq) < static_cast<uint32_t>(b.seq - side.firstSeq);
    });
    std::vector<uint8_t> out;
    segments = 0;
    for (const Segment& s : sorted) {
        const uint32_t at = s.seq - side.firstSeq;
        if (at > out.size()) break;  // a gap: the capture missed bytes
        const size_t skip = out.size() - at;
        if (skip >= s.bytes.size()) continue;
        out.insert(out.end(), s.bytes.begin() + static_cast<long>(skip), s.bytes.end());
        ++segments;
    }
    return out;
}

}  // namespace

bool ReadTcpConnections(const std::string& path, uint16_t screenPort, std::vector<TcpConnection>& connections,
                        std::string& error) {
    char errbuf[PCAP_ERRBUF_SIZE] = {};
    pcap_t* pcap = pcap_open_offline(path.c_str(), errbuf);
    if (pcap == nullptr) {
        error = errbuf;
        return false;
    }
    const int linkType = pcap_datalink(pcap);
    std::vector<Connection> order;
    std::map<std::tuple<std::string, uint16_t, std::string, uint16_t>, size_t> index;
    struct pcap_pkthdr* header = nullptr;
    const u_char* packet = nullptr;
    int got;
    while ((got = pcap_next_ex(pcap, &header, &packet)) == 1) {
        const size_t len = header->caplen;
        const long ip = IpOffset(linkType, packet, len);
        if (ip < 0) {
            if (linkType != DLT_EN10MB && linkType != DLT_LINUX_SLL && linkType != DLT_LINUX_SLL2 &&
                linkType != DLT_NULL && linkType != DLT_RAW) {
                error = "link type " + std::to_string(linkType) + " is not read here";
                pcap_close(pcap);
                return false;
            }
            continue;
        }
        const uint8_t* p = packet + ip;
        const size_t left = len - static_cast<size_t>(ip);
        if (left < 20 || (p[0] >> 4) != 4 || p[9] != 6) continue;
        const size_t ihl = static_cast<size_t>(p[0] & 0x0F) * 4;
        const size_t ipTotal = std::min<size_t>(Be16(p + 2), left);
        if (ipTotal < ihl + 20) continue;
        const uint8_t* tcp = p + ihl;
        const size_t tcpHeader = static_cast<size_t>(tcp[12] >> 4) * 4;
        if (ipTotal < ihl + tcpHeader) continue;
        const std::string src = Address(p + 12), dst = Address(p + 16);
        const uint16_t sport = Be16(tcp), dport = Be16(tcp + 2);
        const uint32_t seq = Be32(tcp + 4);
        const bool syn = (tcp[13] & 0x02) != 0;
        const uint8_t* data = tcp + tcpHeader;
        const size_t n = ipTotal - ihl - tcpHeader;

        auto forward = index.find(std::make_tuple(src, sport, dst, dport));
        auto backward = index.find(std::make_tuple(dst, dport, src, sport));
        // A new SYN on the addresses and ports of an earlier connection opens
        // another connection (a port used again), as tshark counts streams.
        const bool opening = syn && (tcp[13] & 0x10) == 0;
        if (opening && (forward != index.end() || backward != index.end())) {
            const Connection& earlier = order[forward != index.end() ? forward->second : backward->second];
            if (!earlier.fromA.segments.empty() || !earlier.fromB.segments.empty()) {
                if (forward != index.end()) index.erase(forward);
                if (backward != index.end()) index.erase(backward);
                forward = backward = index.end();
            }
        }
        if (forward == index.end() && backward == index.end()) {
            Connection c;
            c.addrA = src;
            c.portA = sport;
            c.addrB = dst;
            c.portB = dport;
            index[std::make_tuple(src, sport, dst, dport)] = order.size();
            order.push_back(c);
            forward = index.find(std::make_tuple(src, sport, dst, dport));
        }
        if (forward != index.end()) {
            Connection& c = order[forward->second];
            if (syn && (tcp[13] & 0x10) == 0) c.synFromA = true;
            AddSegment(c.fromA, seq, syn, data, n);
        } else {
            Connection& c = order[backward->second];
            if (syn && (tcp[13] & 0x10) == 0) c.synFromB = true;
            AddSegment(c.fromB, seq, syn, data, n);
        }
    }
    if (got == -1) {
        error = pcap_geterr(pcap);
        pcap_close(pcap);
        return false;
    }
    pcap_close(pcap);

    connections.clear();
    for (const Connection& c : order) {
        // The client opened the connection; without a SYN it is the side sending to the screens' port.
        const bool aIsClient = c.synFromA || (!c.synFromB && (c.portB == screenPort || c.portA != screenPort));
        TcpConnection t;
        size_t unused = 0;
        if (aIsClient) {
            t.clientAddress = c.addrA;
            t.clientPort = c.portA;
            t.screenAddress = c.addrB;
            t.screenPort = c.portB;
            t.toScreen = Assemble(c.fromA, t.toScreenSegments);
            t.fromScreen = Assemble(c.fromB, unused);
        } else {
            t.clientAddress = c.addrB;
            t.clientPort = c.portB;
            t.screenAddress = c.addrA;
            t.screenPort = c.portA;
            t.toScreen = Assemble(c.fromB, t.toScreenSegments);
            t.fromScreen = Assemble(c.fromA, unused);
        }
        connections.push_back(std::move(t));
    }
    return true;
}

}  // namespace wiretest
