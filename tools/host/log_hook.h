// The plugin's log lines as a host sees them: the logging stand-in hands
// every line it formats to one hook (vxlog_hook.h, our extension of the
// platform's interface), and LogHook passes each on to a sink, on the thread
// that logged it.
#ifndef HOST_LOG_HOOK_H
#define HOST_LOG_HOOK_H

#include <string>

#include "vxlog.h"

namespace host {

// One line: its level, its module and its text (without time stamp and line
// break). Lines below the logging threshold are handed on too.
struct LogLine {
    VXLOG_LEVEL level;
    std::string module;
    std::string text;
};

// Whatever reads the lines.
class LogSink {
public:
    virtual void Take(const LogLine& line) = 0;

protected:
    ~LogSink() = default;
};

// Hands every line to the sink from construction to destruction. The
// stand-in keeps one hook, so only one LogHook may be live at a time. A line
// the sink cannot take for want of memory is dropped.
class LogHook {
public:
    explicit LogHook(LogSink& sink);
    ~LogHook();
    LogHook(const LogHook&) = delete;
    LogHook& operator=(const LogHook&) = delete;

private:
    static void Forward(VXLOG_LEVEL level, const char* module, const char* message, void* user);
    LogSink& m_sink;
};

}  // namespace host

#endif
