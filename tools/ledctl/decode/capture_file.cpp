#include "capture_file.h"

#include <arpa/inet.h>
#include <pcap/pcap.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <tuple>

namespace ledctl {
namespace {

struct Segment {
    uint32_t seq;
    CaptureTime time;
    std::vector<uint8_t> bytes;
};

struct Side {
    bool haveFirst = false;
    uint32_t firstSeq = 0;  // of the first payload byte (the SYN's sequence number + 1)
    std::vector<Segment> segments;
};

struct Connection {
    std::string addrA, addrB;  // A: the first packet's sender
    uint16_t portA = 0, portB = 0;
    bool synFromA = false, synFromB = false;
    CaptureTime opened = 0;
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

bool KnownLink(int linkType) {
    return linkType == DLT_EN10MB || linkType == DLT_LINUX_SLL || linkType == DLT_LINUX_SLL2 || linkType == DLT_NULL ||
           linkType == DLT_RAW || linkType == DLT_IPV4;
}

// Offset of the IPv4 header in a packet of the link type, or -1.
long IpOffset(int linkType, const uint8_t* p, size_t len) {
    switch (linkType) {
        case DLT_EN10MB:
            if (len >= 18 && Be16(p + 12) == 0x8100) return Be16(p + 16) == 0x0800 ? 18 : -1;  // one VLAN tag
            return len >= 14 && Be16(p + 12) == 0x0800 ? 14 : -1;
        case DLT_LINUX_SLL:
            return len >= 16 && Be16(p + 14) == 0x0800 ? 16 : -1;
        case DLT_LINUX_SLL2:
            return len >= 20 && Be16(p) == 0x0800 ? 20 : -1;
        case DLT_NULL:
            return len >= 4 && (p[0] == 2 || p[3] == 2) ? 4 : -1;
        default:  // DLT_RAW, DLT_IPV4
            return len >= 1 && (p[0] >> 4) == 4 ? 0 : -1;
    }
}

void AddSegment(Side& side, uint32_t seq, bool syn, CaptureTime time, const uint8_t* data, size_t n) {
    if (syn) {
        side.firstSeq = seq + 1;
        side.haveFirst = true;
        return;
    }
    if (n == 0) return;
    if (!side.haveFirst) {
        side.firstSeq = seq;
        side.haveFirst = true;
    }
    side.segments.push_back(Segment{seq, time, std::vector<uint8_t>(data, data + n)});
}

// The side's bytes in sequence order; a retransmitted or overlapping part is taken once.
CapturedSide Assemble(const Side& side) {
    std::vector<Segment> sorted = side.segments;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Segment& a, const Segment& b) {
        return static_cast<uint32_t>(a.seq - side.firstSeq) < static_cast<uint32_t>(b.seq - side.firstSeq);
    });
    CapturedSide out;
    for (const Segment& s : sorted) {
        const uint32_t at = s.seq - side.firstSeq;
        if (at > out.bytes.size()) {
            out.gap = true;  // the capture missed bytes: what follows cannot be placed
            break;
        }
        const size_t skip = out.bytes.size() - at;
        if (skip >= s.bytes.size()) continue;
        out.pieces.push_back(SegmentTime{out.bytes.size(), s.time});
        out.bytes.insert(out.bytes.end(), s.bytes.begin() + static_cast<long>(skip), s.bytes.end());
    }
    return out;
}

}  // namespace

CaptureTime CapturedSide::TimeOf(size_t offset) const {
    CaptureTime t = pieces.empty() ? 0 : pieces.front().time;
    for (const SegmentTime& p : pieces) {
        if (p.offset > offset) break;
        t = p.time;
    }
    return t;
}

bool ReadCapture(FILE* file, uint16_t screenPort, Capture& capture, std::string& error) {
    char errbuf[PCAP_ERRBUF_SIZE] = {};
    pcap_t* pcap = pcap_fopen_offline(file, errbuf);
    if (pcap == nullptr) {
        error = errbuf;
        fclose(file);
        return false;
    }
    const int linkType = pcap_datalink(pcap);
    if (!KnownLink(linkType)) {
        const char* name = pcap_datalink_val_to_name(linkType);
        error = "link type " + std::string(name != nullptr ? name : std::to_string(linkType)) +
                " is not read (Ethernet, Linux cooked, BSD loopback and raw IP are)";
        pcap_close(pcap);
        return false;
    }
    std::vector<Connection> order;
    std::map<std::tuple<std::string, uint16_t, std::string, uint16_t>, size_t> index;
    capture = Capture();
    struct pcap_pkthdr* header = nullptr;
    const u_char* packet = nullptr;
    int got;
    while ((got = pcap_next_ex(pcap, &header, &packet)) == 1) {
        const CaptureTime time = static_cast<CaptureTime>(header->ts.tv_sec) * 1000000 + header->ts.tv_usec;
        const size_t len = header->caplen;
        const long ip = IpOffset(linkType, packet, len);
        const uint8_t* p = packet + (ip < 0 ? 0 : ip);
        const size_t left = ip < 0 ? 0 : len - static_cast<size_t>(ip);
        if (ip < 0 || left < 20 || (p[0] >> 4) != 4 || p[9] != 6) {
            ++capture.otherPackets;
            continue;
        }
        const size_t ihl = static_cast<size_t>(p[0] & 0x0F) * 4;
        const size_t ipTotal = std::min<size_t>(Be16(p + 2), left);
        if (ihl < 20 || ipTotal < ihl + 20) {
            ++capture.otherPackets;
            continue;
        }
        const uint8_t* tcp = p + ihl;
        const size_t tcpHeader = static_cast<size_t>(tcp[12] >> 4) * 4;
        const uint16_t sport = Be16(tcp), dport = Be16(tcp + 2);
        if (tcpHeader < 20 || ipTotal < ihl + tcpHeader || (sport != screenPort && dport != screenPort)) {
            ++capture.otherPackets;
            continue;
        }
        const std::string src = Address(p + 12), dst = Address(p + 16);
        const uint32_t seq = Be32(tcp + 4);
        const bool syn = (tcp[13] & 0x02) != 0;
        const bool opening = syn && (tcp[13] & 0x10) == 0;
        const uint8_t* data = tcp + tcpHeader;
        const size_t n = ipTotal - ihl - tcpHeader;

        auto forward = index.find(std::make_tuple(src, sport, dst, dport));
        auto backward = index.find(std::make_tuple(dst, dport, src, sport));
        // A new SYN on the addresses and ports of an earlier connection that
        // carried bytes opens another connection (a port used again).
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
            c.opened = time;
            forward = index.emplace(std::make_tuple(src, sport, dst, dport), order.size()).first;
            order.push_back(std::move(c));
        }
        if (forward != index.end()) {
            Connection& c = order[forward->second];
            if (opening) c.synFromA = true;
            AddSegment(c.fromA, seq, syn, time, data, n);
        } else {
            Connection& c = order[backward->second];
            if (opening) c.synFromB = true;
            AddSegment(c.fromB, seq, syn, time, data, n);
        }
    }
    if (got == -1) {
        error = pcap_geterr(pcap);
        pcap_close(pcap);
        return false;
    }
    pcap_close(pcap);  // and the file with it

    for (const Connection& c : order) {
        // The client opened the connection; without a SYN it is the side sending to the port.
        const bool aIsClient = c.synFromA || (!c.synFromB && c.portB == screenPort);
        CapturedConnection t;
        t.opened = c.opened;
        t.client = aIsClient ? c.addrA : c.addrB;
        t.clientPort = aIsClient ? c.portA : c.portB;
        t.screen = aIsClient ? c.addrB : c.addrA;
        t.screenPort = aIsClient ? c.portB : c.portA;
        t.toScreen = Assemble(aIsClient ? c.fromA : c.fromB);
        t.fromScreen = Assemble(aIsClient ? c.fromB : c.fromA);
        capture.connections.push_back(std::move(t));
    }
    return true;
}

std::string CaptureTimeText(CaptureTime t) {
    const time_t sec = static_cast<time_t>(t / 1000000);
    struct tm tmv;
    localtime_r(&sec, &tmv);
    char text[64];
    snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06ld", tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday,
             tmv.tm_hour, tmv.tm_min, tmv.tm_sec, static_cast<long>(t % 1000000));
    return text;
}

}  // namespace ledctl
