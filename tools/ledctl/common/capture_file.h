// The connections to the screens' port in a capture file (pcap or pcapng,
// read with libpcap): for each TCP connection with the port on one side, in
// the order its first packet appears, the bytes each side sent put in
// sequence order, with the time each segment was taken.
#ifndef LEDCTL_CAPTURE_FILE_H
#define LEDCTL_CAPTURE_FILE_H

#include <cstdint>
#include <cstdio>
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

struct Capture {
    std::vector<CapturedConnection> connections;
    size_t otherPackets = 0;  // packets of no TCP connection to the port (other traffic, IPv6, ...)
    CaptureDamage damage;     // found: the connections hold the packets before it
};

// Reads the capture from file, and closes the file; false, with the reason in error,
// when it is no capture libpcap reads or has a link type other than
// Ethernet, Linux cooked, BSD loopback or raw IP. A capture damaged after its
// header (a cut file) is read up to the damage, told in capture.damage.
bool ReadCapture(FILE* file, uint16_t screenPort, Capture& capture, std::string& error);

// "2026-12-22 01:37:28.017509", local time, as the plugin's log writes its time stamps.
std::string CaptureTimeText(CaptureTime t);
// The same with the offset from UTC of the local time: "2026-12-22 01:37:28.017509 +0800".
std::string CaptureZonedTimeText(CaptureTime t);

}  // namespace ledctl

#endif
