// The connections to the screens' port in a capture file (pcap or pcapng,
// read with libpcap): for each TCP connection with the port on one side, in
// the order its first packet appears, the bytes each side sent put in
// sequence order, with the time each segment was taken.
#ifndef LEDCTL_CAPTURE_FILE_H
#define LEDCTL_CAPTURE_FILE_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace ledctl {

// Microseconds since the epoch, as the capture tells them.
using CaptureTime = int64_t;

// Where a segment's bytes begin in a side's stream, and when it was taken.
struct SegmentTime {
    size_t offset = 0;
    CaptureTime time = 0;
};

struct CapturedSide {
    std::vector<uint8_t> bytes;       // in sequence order, each byte once
    std::vector<SegmentTime> pieces;  // ascending offsets
    bool gap = false;                 // the capture lacks bytes: the stream stops before them
    bool snapped = false;             // of them, bytes a packet cut by the capture's snap length lacks
    size_t differing = 0;             // retransmitted segments whose bytes differ from the first copy taken
    size_t firstDiffering = 0;        // the offset of the first byte of theirs that differs

    // When the byte at offset arrived; 0 for a side that sent nothing.
    CaptureTime TimeOf(size_t offset) const;
};

struct CapturedConnection {
    std::string client, screen;  // the client opened it, or else is the side sending to the port
    uint16_t clientPort = 0, screenPort = 0;
    CaptureTime opened = 0;  // its first packet
    CapturedSide toScreen, fromScreen;
};

// Where a damaged or cut capture stops: libpcap could not read a packet.
struct CaptureDamage {
    bool found = false;
    size_t packet = 0;   // the packet that could not be read, from 1
    long offset = -1;    // the byte of the file where its reading began; -1 when unknown
    std::string reason;  // libpcap's words
};

class CaptureFile;

struct Capture {
    std::vector<CapturedConnection> connections;  // read whole; empty when streamed from file
    size_t connectionCount = 0;                   // the connections, read whole or streamed
    size_t otherPackets = 0;                      // packets of no TCP connection to the port (other traffic, IPv6, ...)
    CaptureDamage damage;                         // found: the connections hold the packets before it
    std::shared_ptr<const CaptureFile> file;      // streamed: where its connections are read again, one by one
};

// Reads the capture from file, and closes the file; false, with the reason in error,
// when it is no capture libpcap reads or has a link type other than
// Ethernet, Linux cooked, BSD loopback or raw IP. A capture damaged after its
// header (a cut file) is read up to the damage, told in capture.damage.
bool ReadCapture(FILE* file, uint16_t screenPort, Capture& capture, std::string& error);

// A capture read packet by packet, each connection told as soon as it is
// over and forgotten: over once a FIN has gone each way or a RST either way,
// or when a SYN opens another connection on its addresses and ports; a
// connection that never ends is told at the end of the capture. They are
// told in the order of their first packet: a connection that is over waits
// until every connection opened before it has been told. A packet of a
// connection already over (a last ACK, a late copy) is left out.
class CaptureStream {
public:
    CaptureStream();
    ~CaptureStream();
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    // Takes the file (closed with the stream); false, with the reason in
    // error, as for ReadCapture. keepBytes false: the connections are
    // counted, their bytes not kept.
    bool Open(FILE* file, uint16_t screenPort, std::string& error, bool keepBytes = true);
    // The next connection; false once every one has been told.
    bool Next(CapturedConnection& connection);

    size_t OtherPackets() const;          // so far
    const CaptureDamage& Damage() const;  // found once the capture stops at it
    size_t PacketsRead() const;
    size_t Held() const;      // connections held now: open, or over and waiting their turn
    size_t MostHeld() const;  // the most held at once

private:
    struct State;
    std::unique_ptr<State> m;
};

// A capture file handed over as a descriptor, streamed from its start as
// often as asked: once to count its connections, once to tell them.
class CaptureFile {
public:
    explicit CaptureFile(int fd) : m_fd(fd) {}
    ~CaptureFile();
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    bool Stream(uint16_t screenPort, CaptureStream& stream, std::string& error, bool keepBytes = true) const;

private:
    int m_fd;
};

// The capture of the file streamed once to count what it holds (its
// connections, other packets, damage); capture.file keeps it to be read again.
bool CountCapture(const std::shared_ptr<const CaptureFile>& file, uint16_t screenPort, Capture& capture,
                  std::string& error);

// "2026-12-22 01:37:28.017509", local time, as the plugin's log writes its time stamps.
std::string CaptureTimeText(CaptureTime t);
// The same with the offset from UTC of the local time: "2026-12-22 01:37:28.017509 +0800".
std::string CaptureZonedTimeText(CaptureTime t);

}  // namespace ledctl

#endif
