// Collects the plugin's log lines while a test runs.
#ifndef TESTS_LOG_CAPTURE_H
#define TESTS_LOG_CAPTURE_H

#include <mutex>
#include <string>
#include <vector>

#include "vxlog.h"

struct LogLine {
    VXLOG_LEVEL level;
    std::string module;
    std::string text;
};

// Installs itself as the log hook for its lifetime. Only one may be live at a time.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    // Lines whose text contains the fragment.
    std::vector<LogLine> Matching(const std::string& fragment) const;
    bool Contains(const std::string& fragment) const { return !Matching(fragment).empty(); }
    size_t Count(const std::string& fragment) const { return Matching(fragment).size(); }
    // Index of the first line containing the fragment at or after `from`, or -1.
    long IndexOf(const std::string& fragment, size_t from = 0) const;
    void Clear();

private:
    static void Hook(VXLOG_LEVEL level, const char* module, const char* message, void* user);
    mutable std::mutex m_lock;
    std::vector<LogLine> m_lines;
};

#endif
