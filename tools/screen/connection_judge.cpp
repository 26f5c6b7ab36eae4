#include "connection_judge.h"

#include <algorithm>
#include <cstring>

namespace screen {
namespace {

const uint8_t kHead[] = {0x55, 0xAA, 0x00, 0x00};

// The next whole head at or after from, or len.
size_t NextHead(const uint8_t* data, size_t len, size_t from) {
    for (size_t i = from; i + sizeof kHead <= len; ++i) {
        if (memcmp(data + i, kHead, sizeof kHead) == 0) return i;
    }
    return len;
}

}  // namespace

const char* VerdictName(Verdict v) {
    switch (v) {
        case Verdict::Whole:
            return "whole";
        case Verdict::Malformed:
            return "malformed";
        case Verdict::CutByCapture:
            return "cut by the capture";
        case Verdict::CutByClose:
            return "cut by the close";
        default:
            return "none";
    }
}

size_t BytesBeforeAnswer(const uint8_t* data, size_t len) {
    if (len < kFrameHeaderBytes) return kFrameHeaderBytes;
    const size_t frame = FrameBytesFromHeader(data, len);
    return frame == 0 ? kV5TransferBytes : frame;
}

ConnectionReading JudgeConnection(const uint8_t* data, size_t len, bool capturePartly) {
    ConnectionReading r;
    if (data == nullptr || len == 0) {
        r.decoded = DecodeFrame(data, 0);
        return r;
    }
    const size_t announced = len < kFrameHeaderBytes ? 0 : FrameBytesFromHeader(data, len);
    size_t transfer;
    if (len < kFrameHeaderBytes) {
        transfer = len;
        r.frameBytes = len;
    } else if (announced == 0) {
        // No length to go by: the screen takes up to a whole transfer.
        transfer = std::min(len, kV5TransferBytes);
        r.frameBytes = transfer;
    } else {
        r.frameBytes = std::min(len, announced);
        transfer = r.frameBytes;
        if (r.frameBytes == announced && DetectGeneration(data, len) == Generation::V5) {
            transfer = std::max(announced, std::min(len, kV5TransferBytes));
        }
    }
    r.paddingBytes = transfer - r.frameBytes;
    r.afterBytes = len - transfer;
    r.decoded = DecodeFrame(data, transfer);
    if (r.decoded.ok) {
        r.verdict = Verdict::Whole;
        return r;
    }
    r.reason = r.decoded.error;
    // Cut: the bytes break no rule as far as they go, but end inside the
    // header or before the length the header announces (the decoder knows the
    // frame's size once every header field passed).
    const bool cut = len < kFrameHeaderBytes ? BeginsFrameHead(data, len)
                                             : announced != 0 && len < announced && r.decoded.frame.frameBytes != 0;
    if (!cut) {
        r.verdict = Verdict::Malformed;
    } else {
        r.verdict = capturePartly ? Verdict::CutByCapture : Verdict::CutByClose;
    }
    return r;
}

bool BeginsFrameHead(const uint8_t* data, size_t len) {
    return len > 0 && memcmp(data, kHead, std::min(len, sizeof kHead)) == 0;
}

std::vector<TransferSpan> SplitTransfers(const uint8_t* data, size_t len) {
    std::vector<TransferSpan> spans;
    size_t at = 0;
    while (at < len) {
        const size_t rest = len - at;
        // The next transfer is looked for behind this one's frame, or its
        // header when it has no length.
        size_t frame = rest < kFrameHeaderBytes ? rest : FrameBytesFromHeader(data + at, rest);
        if (frame == 0) frame = 1;
        const size_t next = NextHead(data, len, at + std::min(frame, rest));
        spans.push_back(TransferSpan{at, next - at});
        at = next;
    }
    return spans;
}

}  // namespace screen
