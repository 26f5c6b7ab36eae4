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

}  // namespace ledctl

#endif
