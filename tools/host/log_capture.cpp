/*
 * Keeps log lines in arrival order under one mutex, since Take() runs on whichever thread logged
 * while others may be reading. Readers get copies, which later lines or Clear() leave unchanged.
 */
#include "log_capture.h"

namespace host {

void LogCapture::Take(const LogLine& line) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.push_back(line);
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lines;
}

std::vector<LogLine> LogCapture::Matching(const std::string& fragment) const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<LogLine> out;
    for (const LogLine& l : m_lines) {
        // An empty fragment is found in every line.
        if (l.text.find(fragment) != std::string::npos) out.push_back(l);
    }
    return out;
}

long LogCapture::IndexOf(const std::string& fragment, size_t from) const {
    std::lock_guard<std::mutex> guard(m_lock);
    // A start at or past the end finds nothing and gives -1.
    for (size_t i = from; i < m_lines.size(); ++i) {
        if (m_lines[i].text.find(fragment) != std::string::npos) return static_cast<long>(i);
    }
    return -1;
}

void LogCapture::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.clear();
}

}  // namespace host
