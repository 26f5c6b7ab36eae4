// The plugin's log lines as a host sees them: the logging stand-in hands
// every line it formats to one hook (vxlog_hook.h, our extension of the
// platform's interface), and LogHook passes each on to whatever reads them,
// on the thread that logged it.
#ifndef HOST_LOG_HOOK_H
#define HOST_LOG_HOOK_H

#include <functional>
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

// Hands every line to take from construction to destruction. The stand-in
// keeps one hook, so only one LogHook may be live at a time. A line that
// cannot be taken for want of memory is dropped.
class LogHook {
public:
    using Take = std::function<void(const LogLine& line)>;

    explicit LogHook(Take take);
    ~LogHook();
    LogHook(const LogHook&) = delete;
    LogHook& operator=(const LogHook&) = delete;

private:
    static void Forward(VXLOG_LEVEL level, const char* module, const char* message, void* user);
    const Take m_take;
};

}  // namespace host

#endif
