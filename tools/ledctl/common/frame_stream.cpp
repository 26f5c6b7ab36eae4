#include "frame_stream.h"

#include <algorithm>

#include "frame_decoder.h"

namespace ledctl {
namespace {

// The next head at or after from (or the start of one the bytes end in), or len.
size_t NextHead(const uint8_t* data, size_t len, size_t from) {
    for (size_t i = from; i < len; ++i) {
        if (screen::BeginsFrameHead(data + i, len - i)) return i;
    }
    return len;
}

size_t ZerosFrom(const uint8_t* data, size_t len, size_t from, size_t limit) {
    size_t i = from;
    while (i < len && i < limit && data[i] == 0) ++i;
    return i - from;
}

}  // namespace

std::vector<StreamPiece> SplitFrames(const uint8_t* data, size_t len) {
    std::vector<StreamPiece> pieces;
    size_t at = 0;
    while (at < len) {
        const size_t rest = len - at;
        StreamPiece piece;
        piece.offset = at;
        if (!pieces.empty() && pieces.back().kind == StreamPiece::Kind::Frame && data[at] == 0) {
            piece.kind = StreamPiece::Kind::AfterZeros;
            piece.length = ZerosFrom(data, len, at, len);
        } else if (screen::BeginsFrameHead(data + at, rest)) {
            const size_t frame = screen::FrameBytesFromHeader(data + at, rest);
            if (frame == 0) {
                // A header cut short or of no generation: up to the next head.
                piece.length = NextHead(data, len, at + 1) - at;
            } else {
                piece.length = std::min(frame, rest);
                if (screen::DetectGeneration(data + at, rest) == screen::Generation::V5 &&
                    piece.length < screen::kV5TransferBytes) {
                    piece.length += ZerosFrom(data, len, at + piece.length, at + screen::kV5TransferBytes);
                }
            }
        } else {
            piece.length = NextHead(data, len, at + 1) - at;
        }
        pieces.push_back(piece);
        at += piece.length;
    }
    return pieces;
}

}  // namespace ledctl
