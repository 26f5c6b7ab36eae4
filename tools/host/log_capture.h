// Every log line of the plugin, kept while the object lives, and looked up
// by a fragment of its text.
#ifndef HOST_LOG_CAPTURE_H
#define HOST_LOG_CAPTURE_H

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "log_hook.h"

namespace host {

// Installs the log hook for its lifetime; only one may be live at a time.
class LogCapture {
public:
    LogCapture() = default;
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
    void Take(const LogLine& line);

    mutable std::mutex m_lock;
    std::vector<LogLine> m_lines;
    // Last: lines arrive only once the rest is built, and stop before it goes.
    LogHook m_hook{[this](const LogLine& line) { Take(line); }};
};

}  // namespace host

#endif
