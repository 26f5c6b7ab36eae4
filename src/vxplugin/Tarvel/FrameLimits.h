// Limits of a send that follow from the sizes of the protocol records
// (TypeDefine.h), and those of the exchange with the screen: its port, the
// length of its answer and how long each step waits. Each is written once
// here, derived from the records where it relates to them, so that the
// layout, the parser, the frame builder, the transport and the tools agree.
#ifndef TARVEL_FRAME_LIMITS_H
#define TARVEL_FRAME_LIMITS_H

#include <cstddef>

#include "Tarvel/TypeDefine.h"

namespace FrameLimits {

// The serialised frame at its largest: 24 + 512 bytes. A V5 transfer is
// always this long.
constexpr UINT32 kFrameBufferSize = TARVEL_FRAME_OVERHEAD + TARVEL_FRAME_CONTENT_MAX;

// The work buffer of a send holds each packed record in turn; the largest is
// a set-parameter record carrying a full program record: 30 + 512 bytes.
constexpr UINT32 kWorkBufferSize = TARVEL_PARAM_HEAD_LEN + TARVEL_PARAM_PROG_MAX;

// The text budget of a send: it starts at 20 bytes per line plus one and
// grows by each line's text; a line's text goes into its section while the
// budget stays at or below one byte short of the program record's section area.
constexpr long long kBudgetPerLine = 20;
constexpr long long kBudgetStart = 1;
constexpr long long kTextBudget = TARVEL_PROG_SECTION_MAX - 1;

// The wrapped text of a line is built up to this many bytes and no further.
// A text this long is already past the budget, so its section goes without
// text and every later line's budget is past it too: cutting it changes no
// frame, and a vast area with line breaks cannot make gigabytes of blanks.
constexpr size_t kWrappedTextMax = TARVEL_FRAME_CONTENT_MAX;

// Highest column a text field of a document may name. A field in column N
// is preceded by N - 1 separators and a section carries at most 461 text
// bytes, so nothing placed beyond could ever reach the screen.
constexpr int kMaxColumn = TARVEL_SECTION_TEXT_MAX;

// The port every frame goes to, whatever the connection string named.
constexpr unsigned short kScreenPort = 10000;

// The screen's answer to a frame.
constexpr int kScreenReplyLen = 18;

// The buffer the answer is read into, zeroed before each receive and logged
// whole in hex; an answer asked for must fit it.
constexpr int kReplyBufferLen = 578;

// The waits of one exchange, in milliseconds: for the connection, for the
// socket to take the frame, and for the whole answer after the send.
constexpr int kConnectWaitMs = 2000;
constexpr int kSendWaitMs = 2000;
constexpr int kAnswerWaitMs = 2000;
// Closing lingers up to this long for data not yet sent.
constexpr int kCloseLingerSeconds = 5;
// So one exchange takes at most about this long.
constexpr int kExchangeMaxMs = kConnectWaitMs + kSendWaitMs + kAnswerWaitMs + kCloseLingerSeconds * 1000;

// The stack of a device's flush thread, asked of the platform's runtime. The
// thread's deepest point is a log line of a send: the sender's hex dumps of
// the frame (3.2 KiB, and 1.1 KiB more for V6), the reply buffer and its dump
// (1.7 KiB) and the logger's line buffer (8 KiB); with a host's log function
// that copies each line, a send of the largest frame reaches about 21 KiB
// (tests/threads/test_flush_stack.cpp). A quarter of a mebibyte leaves more
// than ten times that for the host's log function and the sanitizers, and
// lets a process hold more than 30,000 devices, where the default stack of
// 8 MiB (ulimit -s) would take 8 MiB of address space per thread.
constexpr unsigned kFlushThreadStackBytes = 256 * 1024;

static_assert(kFrameBufferSize == 536, "a full frame is 536 bytes");
static_assert(kWorkBufferSize >= kFrameBufferSize, "the work buffer holds a full frame");
static_assert(kTextBudget == 486, "the text budget of a send");
static_assert(kBudgetStart + kBudgetPerLine + TARVEL_SECTION_TEXT_MAX <= kTextBudget,
              "a lone line with a section's full text is within the budget");
static_assert(static_cast<long long>(kWrappedTextMax) > kTextBudget,
              "a wrapped text cut at its limit is past the budget, as the whole text would be");
static_assert(kMaxColumn == 461, "the parser's column limit");
static_assert(kScreenReplyLen <= kReplyBufferLen, "the screen's answer fits the reply buffer");
static_assert(kExchangeMaxMs == 11000, "one exchange takes at most 11 s");

}  // namespace FrameLimits

#endif
