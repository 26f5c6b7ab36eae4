// One captured connection sent again: a TCP connection to the target, the
// bytes the client sent written as they were captured (segment by segment,
// with the captured pauses between segments, each cut to a bound), and
// everything the target answers on it read back, with the waits of the
// plugin's own exchange (FrameLimits.h): for the connection, for the socket
// to take each segment, and for the whole answer after the last one.
#ifndef LEDCTL_CAPTURE_REPLAY_H
#define LEDCTL_CAPTURE_REPLAY_H

#include <cstdint>
#include <string>
#include <vector>

#include "capture_file.h"

namespace ledctl {

struct ReplayWaits {
    int connectMs = 0;
    int sendMs = 0;    // for each segment
    int answerMs = 0;  // for the whole answer, after the last segment
    int pauseCapMs = 0;
};

// The waits of the plugin's exchange, and pauses of at most 2 s.
ReplayWaits PluginWaits();

// A captured pause between two segments longer than the cap, and the wait
// that stood for it.
struct CutPause {
    size_t beforeSegment = 0;  // the segment it preceded, from 0
    CaptureTime captured = 0;  // microseconds
    int waitedMs = 0;
};

struct ReplayOutcome {
    bool connected = false;
    std::string failure;  // why the connection was not made or a segment not taken; empty when all went
    size_t segmentsSent = 0;
    size_t bytesSent = 0;
    std::vector<CutPause> cut;
    std::vector<uint8_t> answer;  // every byte the target sent on the connection, in order
};

// The pieces of a captured side as the client wrote them: [offset, end) of
// each segment that carried bytes, in order.
struct SegmentSpan {
    size_t begin = 0, end = 0;
    CaptureTime time = 0;
};
std::vector<SegmentSpan> SegmentsOf(const CapturedSide& side);

// Sends the side's bytes to address:port and reads the answer: the answer is
// waited for until it has at least answerBytes bytes, the target closes, or
// the answer wait has passed.
ReplayOutcome ReplayConnection(const CapturedSide& toScreen, size_t answerBytes, const std::string& address,
                               uint16_t port, const ReplayWaits& waits);

}  // namespace ledctl

#endif
