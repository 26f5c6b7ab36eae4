#include "log_hook.h"

#include <utility>

#include "vxlog_hook.h"

namespace host {

LogHook::LogHook(Take take) : m_take(std::move(take)) { vxlog_set_hook(&LogHook::Forward, this); }

LogHook::~LogHook() { vxlog_set_hook(nullptr, nullptr); }

void LogHook::Forward(VXLOG_LEVEL level, const char* module, const char* message, void* user) {
    if (message == nullptr) return;
    try {
        static_cast<LogHook*>(user)->m_take(LogLine{level, module != nullptr ? module : "", message});
    } catch (...) {
        return;  // the logging library is C: nothing may be thrown back into it
    }
}

}  // namespace host
