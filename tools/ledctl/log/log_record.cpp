#include "log_record.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace ledctl {
namespace {

constexpr size_t kTimeLength = 26;  // "YYYY-MM-DD HH:MM:SS.FFFFFF"

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Eight bytes of s from at, the first in the lowest byte.
uint64_t Eight(std::string_view s, size_t at) {
    uint64_t v;
    memcpy(&v, s.data() + at, sizeof v);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

// Whether the bytes of v where digit has 0xFF are digits and the others
// are what shape has there.
bool ShapeOf(uint64_t v, uint64_t digit, uint64_t shape) {
    constexpr uint64_t kZeros = 0x3030303030303030ull, kHigh = 0x8080808080808080ull;
    const uint64_t x = v ^ kZeros;  // a digit becomes 0 to 9
    // A byte of x from 0 to 9 has neither its own high bit nor that of x + 0x76;
    // a carry only comes out of a byte that is no digit (or no separator) already.
    const bool digits = ((x | (x + 0x7676767676767676ull)) & kHigh & digit) == 0;
    return digits && (v & ~digit) == (shape & ~digit);
}

// "YYYY-MM-DD HH:MM:SS.FFFFFF" at the start of s. Every line of a log is
// tried: eight bytes at a time.
bool IsRecordTime(std::string_view s) {
    if (s.size() < kTimeLength) return false;
    // Bytes from the lowest: "YYYY-MM-", "DD HH:MM", ":SS.FFFF", then "FF".
    return ShapeOf(Eight(s, 0), 0x00FFFF00FFFFFFFFull, 0x2d00002d00000000ull) &&
           ShapeOf(Eight(s, 8), 0xFFFF00FFFF00FFFFull, 0x00003a0000200000ull) &&
           ShapeOf(Eight(s, 16), 0xFFFFFFFF00FFFF00ull, 0x000000002e00003aull) && IsDigit(s[24]) && IsDigit(s[25]);
}

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

int Number(std::string_view s, size_t at, size_t n) {
    int v = 0;
    for (size_t i = 0; i < n && at + i < s.size(); ++i) v = v * 10 + (s[at + i] - '0');
    return v;
}

bool ParseHead(std::string_view line, RecordHead& h) {
    if (!IsRecordTime(line) || line.size() <= kTimeLength || line[kTimeLength] != ' ') return false;
    // Words of a few letters each: walked, not searched.
    const size_t n = line.size();
    size_t at = kTimeLength + 1;
    size_t levelEnd = at;
    while (levelEnd < n && line[levelEnd] != ' ') ++levelEnd;
    if (levelEnd == n || levelEnd == at) return false;
    h.level = line.substr(at, levelEnd - at);
    at = levelEnd;
    while (at < n && line[at] == ' ') ++at;
    if (at == n) return false;
    size_t moduleEnd = at;
    while (moduleEnd < n && line[moduleEnd] != ' ') ++moduleEnd;
    if (moduleEnd == n) return false;
    h.module = line.substr(at, moduleEnd - at);
    static const char kTid[] = " [tid ";
    if (n - moduleEnd < sizeof kTid - 1) return false;
    for (size_t i = 0; i + 1 < sizeof kTid; ++i) {
        if (line[moduleEnd + i] != kTid[i]) return false;
    }
    at = moduleEnd + sizeof kTid - 1;
    long tid = 0;
    size_t digits = 0;
    // A thread id is a kernel one, of 32 bits: a longer number makes no record.
    while (at < line.size() && IsDigit(line[at])) {
        tid = tid * 10 + (line[at] - '0');
        if (tid > INT32_MAX) return false;
        ++at;
        ++digits;
    }
    if (digits == 0 || at + 2 > n || line[at] != ']' || line[at + 1] != ' ') return false;
    h.thread = tid;
    h.message = line.substr(at + 2);
    return true;
}

void TakeHead(std::string_view line, const RecordHead& h, LogRecord& r) {
    r.time.assign(line.data(), kTimeLength);
    r.level.assign(h.level);
    r.module.assign(h.module);
    r.thread = h.thread;
    r.cut = h.message.size() > kMessageMax;
    r.message.assign(h.message.substr(0, kMessageMax));
}

}  // namespace

bool ReadRecordHead(std::string_view line, LogRecord& r) {
    RecordHead h;
    if (!ParseHead(line, h)) return false;
    TakeHead(line, h, r);
    return true;
}

bool LogRecordReader::Fill() {
    if (m_begin > 0) {
        memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    while (m_end < m_buffer.size()) {
        const ssize_t n = read(m_fd, m_buffer.data() + m_end, m_buffer.size() - m_end);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            m_error = strerror(errno);
            m_eof = true;
            return false;
        }
        if (n == 0) {
            m_eof = true;
            return m_end > 0;
        }
        m_end += static_cast<size_t>(n);
        return true;
    }
    return true;
}

bool LogRecordReader::Peek(std::string_view& piece, bool& starts, bool& ends) {
    if (m_peeked) {
        piece = m_piece;
        starts = m_pieceStarts;
        ends = m_pieceEnds;
        return true;
    }
    for (;;) {
        const char* from = m_buffer.data() + m_begin;
        const void* nl = memchr(from, '\n', m_end - m_begin);
        if (nl != nullptr) {
            m_piece = std::string_view(from, static_cast<size_t>(static_cast<const char*>(nl) - from));
            m_pieceEnds = true;
            m_advance = m_piece.size() + 1;  // with its line feed
            break;
        }
        if (m_eof || (m_begin == 0 && m_end == m_buffer.size())) {
            // The end of the file without a line feed, or a line longer than the buffer.
            if (m_end == m_begin) return false;
            m_piece = std::string_view(from, m_end - m_begin);
            m_pieceEnds = m_eof;
            m_advance = m_piece.size();
            break;
        }
        if (!Fill() && m_end == m_begin) return false;
    }
    m_pieceStarts = !m_midLine;
    m_peeked = true;
    piece = m_piece;
    starts = m_pieceStarts;
    ends = m_pieceEnds;
    return true;
}

void LogRecordReader::Consume() {
    m_begin += m_advance;
    m_midLine = !m_pieceEnds;
    m_peeked = false;
}

bool LogRecordReader::Next(LogRecord& record) {
    std::string_view piece;
    bool starts = false, ends = false;
    bool have = false;
    while (Peek(piece, starts, ends)) {
        RecordHead h;
        const bool head = m_headPeeked ? (h = m_head, true) : starts && ParseHead(piece, h);
        m_headPeeked = false;
        if (head) {
            // The next record's head: left where it is, read, for the next call.
            if (have) {
                m_head = h;
                m_headPeeked = true;
                return true;
            }
            TakeHead(piece, h, record);
            have = true;
            Consume();
            continue;
        }
        Consume();
        if (!have) {
            if (ends) ++m_passedOver;
            continue;
        }
        // The message goes on: over a line break, or in the same long line.
        std::string& m = record.message;
        if (starts) {
            if (m.size() < kMessageMax) {
                m += '\n';
            } else {
                record.cut = true;
            }
        }
        const size_t room = m.size() < kMessageMax ? kMessageMax - m.size() : 0;
        if (piece.size() > room) record.cut = true;
        m.append(piece.data(), std::min(room, piece.size()));
    }
    return have;
}

bool ReadLogTime(const std::string& text, std::string& normal) {
    // The shape of each accepted length: d a digit, everything else itself.
    static const char kShape[] = "dddd-dd-dd dd:dd:dd.dddddd";
    const size_t n = text.size();
    if (n != 10 && n != 16 && n != 19 && !(n >= 21 && n <= 26)) return false;
    normal = text;
    if (n > 10 && normal[10] == 'T') normal[10] = ' ';
    for (size_t i = 0; i < n; ++i) {
        if (kShape[i] == 'd' ? !IsDigit(normal[i]) : normal[i] != kShape[i]) return false;
    }
    const int month = Number(normal, 5, 2), day = Number(normal, 8, 2);
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    if (n >= 16 && (Number(normal, 11, 2) > 23 || Number(normal, 14, 2) > 59)) return false;
    if (n >= 19 && Number(normal, 17, 2) > 60) return false;
    return true;
}

int64_t LogTimeSeconds(std::string_view t) {
    if (t.size() < 19) return 0;
    const int64_t days =
        DaysFromCivil(Number(t, 0, 4), static_cast<unsigned>(Number(t, 5, 2)), static_cast<unsigned>(Number(t, 8, 2)));
    return days * 86400 + Number(t, 11, 2) * 3600 + Number(t, 14, 2) * 60 + Number(t, 17, 2);
}

int64_t LogTimeMicros(std::string_view t) {
    if (t.size() < 10) return 0;
    const int64_t days =
        DaysFromCivil(Number(t, 0, 4), static_cast<unsigned>(Number(t, 5, 2)), static_cast<unsigned>(Number(t, 8, 2)));
    int64_t seconds = days * 86400;
    if (t.size() >= 16) seconds += Number(t, 11, 2) * 3600 + Number(t, 14, 2) * 60;
    if (t.size() >= 19) seconds += Number(t, 17, 2);
    int64_t micros = 0;
    // The fraction's digits, as many as are written (at most six).
    for (size_t i = 0; i < 6; ++i) {
        const size_t at = 20 + i;
        micros = micros * 10 + (t.size() > 20 && at < t.size() && IsDigit(t[at]) ? t[at] - '0' : 0);
    }
    return seconds * 1000000 + micros;
}

}  // namespace ledctl
