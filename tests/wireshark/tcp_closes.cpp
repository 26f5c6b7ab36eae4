/*
 * Walks a classic pcap file packet by packet and records, for each connection to the screens'
 * port, how many payload bytes went each way and which sides sent a FIN. ReadTcpCloses checks the
 * file header, IpOffset finds the IPv4 header behind the link layer, and Take adds the packet to
 * its connection. The file may still be growing while it is read: a header not yet complete is an
 * error, but an incomplete last packet just ends the walk. Packets that are not IPv4 TCP with that
 * port on one side are passed over.
 */
#include "tcp_closes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace wiretest {
namespace {

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Unswapped means low byte first, whatever the machine running the test: the bytes D4 C3 B2 A1
// give 0xA1B2C3D4.
uint32_t Word(const uint8_t* p, bool swapped) {
    return swapped ? static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                         static_cast<uint32_t>(p[2]) << 8 | p[3]
                   : static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
                         static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// Where the IPv4 header starts in a packet of that link type, or -1 (another
// protocol, an unknown link type, a packet too short).
long IpOffset(uint32_t linkType, const uint8_t* p, size_t len) {
    switch (linkType) {
        case 1: {  // Ethernet, with any VLAN tags
            // The type field follows two 6-byte addresses, and a VLAN tag pushes it 4 bytes on.
            // The IPv4 header thus starts at 14 without a tag and at 18 with one.
            size_t at = 12;
            while (at + 2 <= len && (Be16(p + at) == 0x8100 || Be16(p + at) == 0x88A8)) at += 4;
            return at + 2 <= len && Be16(p + at) == 0x0800 ? static_cast<long>(at + 2) : -1;
        }
        case 113:  // Linux cooked
            return len >= 16 && Be16(p + 14) == 0x0800 ? 16 : -1;
        case 276:  // Linux cooked v2
            return len >= 20 && Be16(p) == 0x0800 ? 20 : -1;
        case 0:  // BSD loopback: the family in the host's order
            return len >= 4 && (p[0] == 2 || p[3] == 2) ? 4 : -1;
        case 12:
        case 101:
        case 228:  // raw IP
            return 0;
        default:
            return -1;
    }
}

// IpOffset answers -1 for an unknown link type and for a packet to skip alike, so this tells them
// apart beforehand. A type added there must be added here too, or its files are refused.
bool KnownLink(uint32_t linkType) {
    for (uint32_t known : {1u, 113u, 276u, 0u, 12u, 101u, 228u}) {
        if (linkType == known) return true;
    }
    return false;
}

std::string Address(const uint8_t* p) {
    return std::to_string(p[0]) + "." + std::to_string(p[1]) + "." + std::to_string(p[2]) + "." + std::to_string(p[3]);
}

void Take(const uint8_t* ip, size_t len, uint16_t screenPort, std::vector<TcpClose>& connections) {
    if (len < 20 || (ip[0] >> 4) != 4 || ip[9] != 6) return;
    const size_t ipHeader = static_cast<size_t>(ip[0] & 0x0F) * 4;
    // The IP length leaves out Ethernet padding: a bare 40-byte packet padded to 46 counts as 40.
    // The captured length is the limit when the capture kept less than the packet.
    const size_t total = std::min<size_t>(Be16(ip + 2), len);
    if (ipHeader < 20 || total < ipHeader + 20) return;
    const uint8_t* tcp = ip + ipHeader;
    const size_t tcpHeader = static_cast<size_t>(tcp[12] >> 4) * 4;
    if (tcpHeader < 20 || total < ipHeader + tcpHeader) return;
    const uint16_t source = Be16(tcp), destination = Be16(tcp + 2);
    // Exactly one side must use the screens' port, otherwise the direction cannot be told and the
    // packet is ignored.
    const bool toScreen = destination == screenPort && source != screenPort;
    if (!toScreen && !(source == screenPort && destination != screenPort)) return;
    const std::string client = Address(toScreen ? ip + 12 : ip + 16);
    const uint16_t clientPort = toScreen ? source : destination;
    const bool syn = (tcp[13] & 0x02) != 0, fin = (tcp[13] & 0x01) != 0;
    // The latest connection of that address and port; a SYN from the client starts another.
    TcpClose* c = nullptr;
    for (size_t i = connections.size(); i-- > 0;) {
        if (connections[i].clientAddress == client && connections[i].clientPort == clientPort) {
            c = &connections[i];
            break;
        }
    }
    // A client SYN without ACK opens a new entry only when the found one already has data or a FIN
    // towards the screen, so a repeated SYN stays with its connection. Without any entry, a packet
    // of any kind opens one, which lets a capture begin in the middle of a connection.
    if (c == nullptr || (toScreen && syn && !(tcp[13] & 0x10) && (c->finToScreen || c->bytesToScreen > 0))) {
        connections.push_back(TcpClose());
        c = &connections.back();
        c->clientAddress = client;
        c->clientPort = clientPort;
    }
    const size_t payload = total - ipHeader - tcpHeader;
    if (toScreen) {
        c->bytesToScreen += payload;
        c->finToScreen = c->finToScreen || fin;
    } else {
        c->bytesFromScreen += payload;
        c->finFromScreen = c->finFromScreen || fin;
    }
}

}  // namespace

bool ReadTcpCloses(const std::string& path, uint16_t screenPort, std::vector<TcpClose>& connections,
                   std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + strerror(errno);
        return false;
    }
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 24) {
        error = path + ": " + std::to_string(file.size()) + " bytes, no pcap header yet";
        return false;
    }
    const uint32_t magic = Word(file.data(), false);
    bool swapped;
    // The two values are the magic numbers for microsecond and nanosecond timestamps. Both will
    // do, as the timestamps are not used here.
    if (magic == 0xA1B2C3D4 || magic == 0xA1B23C4D) {
        swapped = false;
    } else if (magic == 0xD4C3B2A1 || magic == 0x4D3CB2A1) {
        swapped = true;
    } else {
        error = path + ": not a pcap file";
        return false;
    }
    // The top four bits of this word are not part of the link type and would spoil the comparison.
    const uint32_t linkType = Word(file.data() + 20, swapped) & 0x0FFFFFFF;
    if (!KnownLink(linkType)) {
        error = path + ": link type " + std::to_string(linkType) + " is not read here";
        return false;
    }
    // From here on the call succeeds; the failures above leave the caller's vector untouched.
    connections.clear();
    size_t at = 24;
    while (at + 16 <= file.size()) {
        // Each packet has a 16-byte header with the stored length at offset 8. That length, not
        // the original one after it, leads to the next header.
        const size_t captured = Word(file.data() + at + 8, swapped);
        if (at + 16 + captured > file.size()) break;  // the packet still being written
        const uint8_t* packet = file.data() + at + 16;
        const long ip = IpOffset(linkType, packet, captured);
        if (ip >= 0) Take(packet + ip, captured - static_cast<size_t>(ip), screenPort, connections);
        at += 16 + captured;
    }
    return true;
}

}  // namespace wiretest
