// The frames in bytes sent to a screen: a file of frames back to back, or
// what one connection carried. Each frame is taken as a screen takes it:
// from its head (55 AA 00 00) over the length its header announces, a V5
// frame with the zero padding behind it up to the 536 bytes of a transfer.
// Bytes that begin no frame are taken up to the next head, to be told as
// the malformed frame a screen would read them as; zero bytes behind a
// frame are the bytes a screen ignores after it.
#ifndef LEDCTL_FRAME_STREAM_H
#define LEDCTL_FRAME_STREAM_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "connection_judge.h"

namespace ledctl {

struct StreamPiece {
    enum class Kind {
        Frame,      // a frame, or bytes that begin none
        AfterZeros  // zero bytes after the frame before them
    };
    Kind kind = Kind::Frame;
    size_t offset = 0;
    size_t length = 0;
};

std::vector<StreamPiece> SplitFrames(const uint8_t* data, size_t len);

// The frames in bytes as a screen reads them (connection_judge.h), for
// ledctl decode: each transfer's offset and its reading (the frame, a V5
// frame's padding, the bytes after them, the verdict).
struct TransferReading {
    size_t offset = 0;
    screen::ConnectionReading reading;
};

// What one connection carried: its one frame, none when it carried nothing.
// capturePartly: the capture lacks bytes of the connection after these.
inline std::vector<TransferReading> ReadConnection(const uint8_t* data, size_t len, bool capturePartly) {
    std::vector<TransferReading> out;
    if (len > 0) out.push_back(TransferReading{0, screen::JudgeConnection(data, len, capturePartly)});
    return out;
}

// A file of transfers back to back: each read as one connection.
inline std::vector<TransferReading> ReadTransfers(const uint8_t* data, size_t len) {
    std::vector<TransferReading> out;
    for (const screen::TransferSpan& s : screen::SplitTransfers(data, len)) {
        out.push_back(TransferReading{s.offset, screen::JudgeConnection(data + s.offset, s.length)});
    }
    return out;
}

}  // namespace ledctl

#endif
