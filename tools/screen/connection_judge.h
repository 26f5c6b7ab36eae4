// What a screen reads from one connection: the one judge of the bytes a
// connection carried to a screen, shared by the stand-in screen (and so the
// emulator), ledctl decode and, in Lua, the dissector (which follows the same
// rules; tests/wireshark holds the two together).
//
// The rules (docs/field.md, "What a screen reads from a connection"):
//
// - A connection carries one frame. It starts at the connection's first
//   byte; the 20-byte header says how long it is (24 + content length, the
//   content cut at 512). A header of no generation gives no length: the
//   screen takes up to the 536 bytes of a transfer as the frame.
// - The screen answers as soon as the frame is whole.
// - A V5 frame is followed by its padding: the bytes behind it up to the
//   536 bytes of a transfer, as far as they come. The padding may be short
//   or missing; what there is of it must be zero.
// - Whatever comes after the frame (a V6 frame) or after its padding (V5) is
//   ignored, another frame included.
// - The verdict is the decoder's, over the frame and its padding: whole, or
//   malformed with the decoder's first reason. A frame that breaks no rule
//   as far as it goes but ends before its length (or inside its header) is
//   cut: by the capture when the capture lacks bytes of the connection (a
//   gap, a snap length; the caller says so), else by the close.
// - A connection that carried nothing has no frame (a status probe).
#ifndef SCREEN_CONNECTION_JUDGE_H
#define SCREEN_CONNECTION_JUDGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_decoder.h"

namespace screen {

enum class Verdict { None, Whole, Malformed, CutByCapture, CutByClose };

// "none", "whole", "malformed", "cut by the capture", "cut by the close".
const char* VerdictName(Verdict v);

struct ConnectionReading {
    Verdict verdict = Verdict::None;  // None: the connection carried nothing
    size_t frameBytes = 0;            // bytes of the frame read (fewer than its length when cut)
    size_t paddingBytes = 0;          // V5: the bytes behind the frame up to the 536 of a transfer
    size_t afterBytes = 0;            // bytes after the frame and its padding, ignored
    std::string reason;               // the decoder's first reason; empty when whole
    DecodeResult decoded;             // of the frame and its padding

    size_t TransferBytes() const { return frameBytes + paddingBytes; }
    bool Cut() const { return verdict == Verdict::CutByCapture || verdict == Verdict::CutByClose; }
};

// Whether the bytes begin like a frame's head, 55 AA 00 00, as far as they go.
bool BeginsFrameHead(const uint8_t* data, size_t len);

// Bytes a screen reads before it answers: the whole frame as its header
// announces it, 536 for a header of no generation; 20 (the header) while
// fewer than 20 bytes are known.
size_t BytesBeforeAnswer(const uint8_t* data, size_t len);

// The reading of the bytes one connection carried to the screen, from its
// first byte. capturePartly: the bytes end because the capture lacks the rest
// of the connection (a gap, a snap length), not because it closed.
ConnectionReading JudgeConnection(const uint8_t* data, size_t len, bool capturePartly = false);
inline ConnectionReading JudgeConnection(const std::vector<uint8_t>& bytes, bool capturePartly = false) {
    return JudgeConnection(bytes.data(), bytes.size(), capturePartly);
}

// A file of transfers back to back (raw bytes, a dump of several frames):
// where each transfer starts, each then read as one connection. A transfer
// begins at the file's start and at every frame head (55 AA 00 00) behind
// the frame before it, so that frames sent back to back, V5 ones without
// their padding among them, are each a transfer of their own.
struct TransferSpan {
    size_t offset = 0;
    size_t length = 0;
};
std::vector<TransferSpan> SplitTransfers(const uint8_t* data, size_t len);

}  // namespace screen

#endif
