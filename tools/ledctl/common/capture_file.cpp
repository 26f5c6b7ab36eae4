#include "capture_file.h"

#include <arpa/inet.h>
#include <pcap/pcap.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <tuple>

namespace ledctl {
namespace {

struct Segment {
    uint32_t seq;
    CaptureTime time;
    std::vector<uint8_t> bytes;  // as captured
    size_t sent = 0;             // as the packet sent them: more when the snap length cut it
};

struct Side {
    bool haveFirst = false;
    uint32_t firstSeq = 0;  // of the first payload byte (the SYN's sequence number + 1)
    bool carried = false;   // a segment with bytes came
    bool fin = false;
    std::vector<Segment> segments;  // when the bytes are kept
};

struct Connection {
    std::string addrA, addrB;  // A: the first packet's sender
    uint16_t portA = 0, portB = 0;
    bool synFromA = false, synFromB = false;
    CaptureTime opened = 0;
    bool over = false;  // a FIN each way, a RST, or another connection opened on its ports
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
        case DLT_EN10MB: {
            // After any VLAN tags: 802.1Q, and 802.1ad's stacked ones (QinQ), as a mirror port gives them.
            size_t at = 12;
            while (at + 4 <= len && (Be16(p + at) == 0x8100 || Be16(p + at) == 0x88A8)) at += 4;
            return at + 2 <= len && Be16(p + at) == 0x0800 ? static_cast<long>(at + 2) : -1;
        }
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

void AddSegment(Side& side, uint32_t seq, bool syn, CaptureTime time, const uint8_t* data, size_t n, size_t sent,
                bool keep) {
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
    side.carried = true;
    if (keep) side.segments.push_back(Segment{seq, time, std::vector<uint8_t>(data, data + n), sent});
}

// The side's bytes in sequence order; a retransmitted or overlapping part is taken once.
CapturedSide Assemble(const Side& side) {
    std::vector<Segment> sorted = side.segments;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Segment& a, const Segment& b) {
        return static_cast<uint32_t>(a.seq - side.firstSeq) < static_cast<uint32_t>(b.seq - side.firstSeq);
    });
    CapturedSide out;
    size_t sentEnd = 0;  // the end of the bytes sent so far, captured or not
    for (const Segment& s : sorted) {
        const uint32_t at = s.seq - side.firstSeq;
        if (at > out.bytes.size()) {
            out.gap = true;  // the capture missed bytes: what follows cannot be placed
            break;
        }
        sentEnd = std::max(sentEnd, at + s.sent);
        // A retransmission is taken once, its first copy; one that differs is told.
        const size_t have = out.bytes.size() - at;
        const size_t overlap = std::min(have, s.bytes.size());
        const auto first = out.bytes.begin() + static_cast<long>(at);
        const auto differ = std::mismatch(first, first + static_cast<long>(overlap), s.bytes.begin()).first;
        if (differ != first + static_cast<long>(overlap)) {
            if (out.differing++ == 0) out.firstDiffering = static_cast<size_t>(differ - out.bytes.begin());
        }
        if (have >= s.bytes.size()) continue;
        out.pieces.push_back(SegmentTime{out.bytes.size(), s.time});
        out.bytes.insert(out.bytes.end(), s.bytes.begin() + static_cast<long>(have), s.bytes.end());
    }
    if (sentEnd > out.bytes.size() && !out.gap) {
        out.gap = true;  // the last bytes placed came in a packet the snap length cut
        out.snapped = true;
    } else if (out.gap && sentEnd > out.bytes.size()) {
        out.snapped = true;
    }
    return out;
}

// What a TCP segment over IPv4 to or from the screens' port carries.
struct TcpPacket {
    std::string src, dst;
    uint16_t sport = 0, dport = 0;
    uint32_t seq = 0;
    bool syn = false, fin = false, rst = false;
    bool opening = false;  // a SYN without ACK: a client opens a connection
    const uint8_t* data = nullptr;
    size_t n = 0;     // payload bytes at data
    size_t sent = 0;  // payload bytes the packet carried: more than n when the snap length cut it
};

// The TCP segment of a captured packet of the link type; false for a packet
// of no TCP connection to the port, or too short to be read.
bool ReadTcpPacket(int linkType, const uint8_t* packet, size_t len, bool snapped, uint16_t screenPort, TcpPacket& t) {
    const long ip = IpOffset(linkType, packet, len);
    if (ip < 0) return false;
    const uint8_t* p = packet + ip;
    const size_t left = len - static_cast<size_t>(ip);
    if (left < 20 || (p[0] >> 4) != 4 || p[9] != 6) return false;
    const size_t ihl = static_cast<size_t>(p[0] & 0x0F) * 4;
    const size_t declared = Be16(p + 2);
    const size_t ipTotal = std::min<size_t>(declared, left);
    if (ihl < 20 || ipTotal < ihl + 20) return false;
    const uint8_t* tcp = p + ihl;
    const size_t tcpHeader = static_cast<size_t>(tcp[12] >> 4) * 4;
    t.sport = Be16(tcp);
    t.dport = Be16(tcp + 2);
    if (tcpHeader < 20 || ipTotal < ihl + tcpHeader || (t.sport != screenPort && t.dport != screenPort)) return false;
    t.src = Address(p + 12);
    t.dst = Address(p + 16);
    t.seq = Be32(tcp + 4);
    t.syn = (tcp[13] & 0x02) != 0;
    t.fin = (tcp[13] & 0x01) != 0;
    t.rst = (tcp[13] & 0x04) != 0;
    t.opening = t.syn && (tcp[13] & 0x10) == 0;
    t.data = tcp + tcpHeader;
    t.n = ipTotal - ihl - tcpHeader;
    // Cut by the snap length: the packet sent what its IP header says.
    t.sent = snapped && declared > ipTotal ? declared - ihl - tcpHeader : t.n;
    return true;
}

// The connections held, in the order their first packet appears, each found
// by its addresses and ports in the direction of its first packet. A
// connection over keeps its entries a while (up to kRemembered connections
// over), so that its last packets are known as its own and left out.
class ConnectionTable {
public:
    explicit ConnectionTable(bool keep) : m_keep(keep) {}

    void Add(const TcpPacket& t, CaptureTime time) {
        auto forward = m_index.find(std::make_tuple(t.src, t.sport, t.dst, t.dport));
        auto backward = m_index.find(std::make_tuple(t.dst, t.dport, t.src, t.sport));
        const auto found = forward != m_index.end() ? forward : backward;
        if (found != m_index.end() && Over(found->second)) {
            if (!t.opening) return;  // a last packet of a connection over
            Forget(forward, backward);
        } else if (t.opening) {
            ForgetReused(forward, backward);
        }
        if (forward == m_index.end() && backward == m_index.end()) forward = Open(t, time);
        const bool fromA = forward != m_index.end();
        const size_t id = fromA ? forward->second : backward->second;
        Connection& c = At(id);
        if (t.opening) (fromA ? c.synFromA : c.synFromB) = true;
        Side& side = fromA ? c.fromA : c.fromB;
        AddSegment(side, t.seq, t.syn, time, t.data, t.n, t.sent, m_keep);
        if (t.fin) side.fin = true;
        if (t.rst || (c.fromA.fin && c.fromB.fin)) End(id);
    }

    // The first connection held, when it can be told: over, or at the capture's end.
    bool Ready(bool atEnd) const { return !m_order.empty() && (atEnd || m_order.front().over); }
    Connection TakeFirst() {
        Connection c = std::move(m_order.front());
        m_order.pop_front();
        ++m_base;
        return c;
    }
    size_t Held() const { return m_order.size(); }

private:
    using Key = std::tuple<std::string, uint16_t, std::string, uint16_t>;
    using Index = std::map<Key, size_t>;
    static constexpr size_t kRemembered = 4096;

    Connection& At(size_t id) { return m_order[id - m_base]; }
    bool Over(size_t id) const { return id < m_base || m_order[id - m_base].over; }

    void End(size_t id) {
        Connection& c = At(id);
        if (c.over) return;
        c.over = true;
        m_ended.emplace_back(std::make_tuple(c.addrA, c.portA, c.addrB, c.portB), id);
        if (m_ended.size() > kRemembered) {
            const auto it = m_index.find(m_ended.front().first);
            if (it != m_index.end() && it->second == m_ended.front().second) m_index.erase(it);
            m_ended.pop_front();
        }
    }

    // A connection from an address and port to the same address and port
    // finds one entry both ways: it goes once.
    void Forget(Index::iterator& forward, Index::iterator& backward) {
        if (backward != m_index.end() && backward != forward) m_index.erase(backward);
        if (forward != m_index.end()) m_index.erase(forward);
        forward = backward = m_index.end();
    }

    // A new SYN on the addresses and ports of an earlier connection that
    // carried bytes opens another connection (a port used again), and the
    // earlier one is over.
    void ForgetReused(Index::iterator& forward, Index::iterator& backward) {
        if (forward == m_index.end() && backward == m_index.end()) return;
        const size_t id = forward != m_index.end() ? forward->second : backward->second;
        const Connection& earlier = At(id);
        if (!earlier.fromA.carried && !earlier.fromB.carried) return;
        Forget(forward, backward);
        End(id);
    }

    Index::iterator Open(const TcpPacket& t, CaptureTime time) {
        Connection c;
        c.addrA = t.src;
        c.portA = t.sport;
        c.addrB = t.dst;
        c.portB = t.dport;
        c.opened = time;
        const size_t id = m_base + m_order.size();
        const Index::iterator forward = m_index.emplace(std::make_tuple(t.src, t.sport, t.dst, t.dport), id).first;
        m_order.push_back(std::move(c));
        return forward;
    }

    bool m_keep;
    std::deque<Connection> m_order;  // from the first not yet told
    size_t m_base = 0;               // the number of connections told
    Index m_index;
    std::deque<std::pair<Key, size_t>> m_ended;  // entries of connections over, oldest first
};

// The capture libpcap reads from file, of a link type read here; null, with
// the reason in error, otherwise (the file closed).
pcap_t* OpenCapture(FILE* file, std::string& error) {
    char errbuf[PCAP_ERRBUF_SIZE] = {};
    pcap_t* pcap = pcap_fopen_offline(file, errbuf);
    if (pcap == nullptr) {
        error = errbuf;
        fclose(file);
        return nullptr;
    }
    const int linkType = pcap_datalink(pcap);
    if (!KnownLink(linkType)) {
        const char* name = pcap_datalink_val_to_name(linkType);
        error = "link type " + std::string(name != nullptr ? name : std::to_string(linkType)) +
                " is not read (Ethernet, Linux cooked, BSD loopback and raw IP are)";
        pcap_close(pcap);
        return nullptr;
    }
    return pcap;
}

// The next packet of the capture: its segment to its connection, or counted
// as other; false at the end, or at a packet libpcap cannot read, told as the damage.
bool ReadPacket(pcap_t* pcap, uint16_t screenPort, ConnectionTable& table, size_t& packets, size_t& other,
                CaptureDamage& damage) {
    struct pcap_pkthdr* header = nullptr;
    const u_char* packet = nullptr;
    FILE* file = pcap_file(pcap);
    const long offset = file != nullptr ? ftell(file) : -1;
    const int got = pcap_next_ex(pcap, &header, &packet);
    if (got != 1) {
        // Damaged or cut: what came before stands, and where it stopped is told.
        if (got == -1) damage = CaptureDamage{true, packets + 1, offset, pcap_geterr(pcap)};
        return false;
    }
    ++packets;
    const CaptureTime time = static_cast<CaptureTime>(header->ts.tv_sec) * 1000000 + header->ts.tv_usec;
    TcpPacket t;
    if (ReadTcpPacket(pcap_datalink(pcap), packet, header->caplen, header->caplen < header->len, screenPort, t)) {
        table.Add(t, time);
    } else {
        ++other;
    }
    return true;
}

// The connection told by its client and its screen: the client opened it;
// without a SYN it is the side sending to the port.
CapturedConnection Told(const Connection& c, uint16_t screenPort) {
    const bool aIsClient = c.synFromA || (!c.synFromB && c.portB == screenPort);
    CapturedConnection t;
    t.opened = c.opened;
    t.client = aIsClient ? c.addrA : c.addrB;
    t.clientPort = aIsClient ? c.portA : c.portB;
    t.screen = aIsClient ? c.addrB : c.addrA;
    t.screenPort = aIsClient ? c.portB : c.portA;
    t.toScreen = Assemble(aIsClient ? c.fromA : c.fromB);
    t.fromScreen = Assemble(aIsClient ? c.fromB : c.fromA);
    return t;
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

struct CaptureStream::State {
    pcap_t* pcap = nullptr;
    uint16_t port = 0;
    ConnectionTable table{true};
    bool atEnd = false;
    size_t packets = 0, other = 0, mostHeld = 0;
    CaptureDamage damage;
};

CaptureStream::CaptureStream() : m(new State()) {}

CaptureStream::~CaptureStream() {
    if (m->pcap != nullptr) pcap_close(m->pcap);
}

bool CaptureStream::Open(FILE* file, uint16_t screenPort, std::string& error, bool keepBytes) {
    if (m->pcap != nullptr) pcap_close(m->pcap);
    m.reset(new State());
    m->table = ConnectionTable(keepBytes);
    m->pcap = OpenCapture(file, error);
    m->port = screenPort;
    m->atEnd = m->pcap == nullptr;
    return m->pcap != nullptr;
}

bool CaptureStream::Next(CapturedConnection& connection) {
    while (!m->atEnd && !m->table.Ready(false)) {
        if (!ReadPacket(m->pcap, m->port, m->table, m->packets, m->other, m->damage)) {
            m->atEnd = true;
            pcap_close(m->pcap);  // and the file with it
            m->pcap = nullptr;
        }
        m->mostHeld = std::max(m->mostHeld, m->table.Held());
    }
    if (!m->table.Ready(m->atEnd)) return false;
    connection = Told(m->table.TakeFirst(), m->port);
    return true;
}

size_t CaptureStream::OtherPackets() const { return m->other; }
const CaptureDamage& CaptureStream::Damage() const { return m->damage; }
size_t CaptureStream::PacketsRead() const { return m->packets; }
size_t CaptureStream::Held() const { return m->table.Held(); }
size_t CaptureStream::MostHeld() const { return m->mostHeld; }

CaptureFile::~CaptureFile() { close(m_fd); }

bool CaptureFile::Stream(uint16_t screenPort, CaptureStream& stream, std::string& error, bool keepBytes) const {
    const int fd = dup(m_fd);
    FILE* file = fd >= 0 && lseek(fd, 0, SEEK_SET) == 0 ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        error = strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    return stream.Open(file, screenPort, error, keepBytes);
}

bool CountCapture(const std::shared_ptr<const CaptureFile>& file, uint16_t screenPort, Capture& capture,
                  std::string& error) {
    capture = Capture();
    CaptureStream stream;
    if (!file->Stream(screenPort, stream, error, false)) return false;
    CapturedConnection c;
    while (stream.Next(c)) ++capture.connectionCount;
    capture.otherPackets = stream.OtherPackets();
    capture.damage = stream.Damage();
    capture.file = file;
    return true;
}

bool ReadCapture(FILE* file, uint16_t screenPort, Capture& capture, std::string& error) {
    capture = Capture();
    CaptureStream stream;
    if (!stream.Open(file, screenPort, error)) return false;
    CapturedConnection c;
    while (stream.Next(c)) capture.connections.push_back(std::move(c));
    capture.connectionCount = capture.connections.size();
    capture.otherPackets = stream.OtherPackets();
    capture.damage = stream.Damage();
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

std::string CaptureZonedTimeText(CaptureTime t) {
    const time_t sec = static_cast<time_t>(t / 1000000);
    struct tm tmv;
    localtime_r(&sec, &tmv);
    char zone[16] = {};
    strftime(zone, sizeof zone, "%z", &tmv);
    return CaptureTimeText(t) + " " + zone;
}

}  // namespace ledctl
