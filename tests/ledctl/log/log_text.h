// What the tests of ledctl log write their logs with: a frame and an answer
// as the plugin dumps them, and printf formatting into a string (the
// formats come from the plugin's log catalogue).
#ifndef TESTS_LEDCTL_LOG_LOG_TEXT_H
#define TESTS_LEDCTL_LOG_LOG_TEXT_H

#include <cstdarg>
#include <cstdio>
#include <string>

namespace logtest {

// A screen's frame of "AB" on 64 x 16, as the plugin dumps it (V6, 107 bytes).
inline constexpr char kFrame[] =
    "55AA0000010100DA00000000000053000000530000000000000000000000000000000000400010000101000000000000000000350000000100"
    "000000000000000000000000000000000000011C0000000E000000003F000F00010000010A03001002000000414200000D0A";
// The screen's answer to it.
inline constexpr char kAnswer[] = "55AA0000000100DA00000000000000000D0A";

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
inline std::string Format(const char* format, ...) {
    char buf[4096];
    va_list a;
    va_start(a, format);
    vsnprintf(buf, sizeof buf, format, a);
    va_end(a);
    return buf;
}
#pragma GCC diagnostic pop

}  // namespace logtest

#endif
