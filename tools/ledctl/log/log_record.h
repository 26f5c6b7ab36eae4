// The records of a log as the logging library writes them, one line each:
//
//   2026-12-22 01:37:28.017509 INFO  driver [tid 10996] [Func:57] - text
//
// A message with line breaks in it (a document the plugin logs whole) goes
// on over the lines that follow, up to the next line that begins with a
// time stamp. The reader takes a file in large blocks, once, and keeps one
// record at a time: a message past kMessageMax bytes is kept up to there.
#ifndef LEDCTL_LOG_RECORD_H
#define LEDCTL_LOG_RECORD_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ledctl {

constexpr size_t kMessageMax = 256 * 1024;

struct LogRecord {
    std::string time;     // "2026-12-22 01:37:28.017509"
    std::string level;    // "INFO", "ERROR", ...
    std::string module;   // "driver", "driver_error"
    long thread = 0;      // the writing thread's id
    std::string message;  // "[Func:57] - text", its lines joined by line feeds
    bool cut = false;     // the message went on past kMessageMax bytes
};

// The parts of a record's head, as views of its line.
struct RecordHead {
    std::string_view level, module, message;
    long thread = 0;
};

class LogRecordReader {
public:
    explicit LogRecordReader(int fd) : m_fd(fd) {}

    // The next record; false at the end of the file, or when reading failed
    // (Error() then says why). Lines before the first record are passed over.
    bool Next(LogRecord& record);
    const std::string& Error() const { return m_error; }
    // Lines that began no record and continued none (before the first record).
    uint64_t LinesPassedOver() const { return m_passedOver; }

private:
    // The next piece of a line, left unread until Consume: a whole line, or
    // part of one longer than the buffer; false at the end.
    bool Peek(std::string_view& piece, bool& starts, bool& ends);
    void Consume();
    bool Fill();

    int m_fd;
    std::vector<char> m_buffer = std::vector<char>(1 << 18);
    size_t m_begin = 0, m_end = 0;
    bool m_eof = false;
    bool m_midLine = false;  // the last piece did not end its line
    std::string m_error;
    // The piece looked at last, until it is consumed: the head of the next
    // record stays there, in the buffer, until the next call reads it.
    bool m_peeked = false;
    std::string_view m_piece;
    bool m_pieceStarts = false, m_pieceEnds = false;
    size_t m_advance = 0;       // the bytes Consume passes: the piece, and its line feed
    bool m_headPeeked = false;  // the piece peeked is that head, read already into m_head
    RecordHead m_head;
    uint64_t m_passedOver = 0;
};

// Reads the head of a record line into record (its message from the line
// alone); false when the line begins no record.
bool ReadRecordHead(std::string_view line, LogRecord& record);

// A time as --since and --until take it: YYYY-MM-DD, then optionally
// HH:MM, :SS and a fraction of up to six digits, the date and the time
// apart by a blank or a T. normal is the log's form of it (a blank between).
bool ReadLogTime(const std::string& text, std::string& normal);

// Seconds since the epoch of a log time, taken as UTC (for differences).
int64_t LogTimeSeconds(std::string_view time);

// Microseconds since the epoch of a log time in any of the forms ReadLogTime
// takes, the log's own included: what is not written counts as zero, so
// that "2027-01-04" is the day's first instant. Times compare by it, never
// as text (a T and a blank between the date and the time are the same).
int64_t LogTimeMicros(std::string_view time);

}  // namespace ledctl

#endif
