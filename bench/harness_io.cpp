/*
 * Parses name and value pairs strictly into the caller's variables and formats number lists as
 * JSON. ReadOptions looks up each name and Store checks and writes its value; the first bad pair
 * ends the loop, but values stored before it remain.
 */
#include "harness_io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

namespace {

bool Store(const Option& o, const char* text) {
    char* end = nullptr;
    errno = 0;
    if (o.whole != nullptr) {
        const long v = strtol(text, &end, 10);
        // Parsing must end at the terminator, so "12x" is refused, as is an empty value.
        if (errno != 0 || end == text || *end != '\0' || v < o.min || v > INT_MAX) return false;
        *o.whole = static_cast<int>(v);
        return true;
    }
    const double v = strtod(text, &end);
    // Written as !(v > 0) so that NaN is refused too.
    if (errno != 0 || end == text || *end != '\0' || !(v > 0)) return false;
    *o.real = v;
    return true;
}

}  // namespace

bool ReadOptions(int argc, char** argv, const char* usage, std::initializer_list<Option> options) {
    // The program name plus whole pairs makes argc odd: 3 passes, 4 means a value is missing.
    bool ok = argc % 2 == 1;
    for (int i = 1; ok && i + 1 < argc; i += 2) {
        const Option* found = nullptr;
        for (const Option& o : options) {
            if (strcmp(argv[i], o.name) == 0) found = &o;
        }
        ok = found != nullptr && Store(*found, argv[i + 1]);
    }
    if (!ok) fprintf(stderr, "usage: %s %s\n", argv[0], usage);
    return ok;
}

std::string JsonNumbers(const std::vector<double>& values, const char* format) {
    std::string out = "[";
    char text[64];
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ", ";
        snprintf(text, sizeof text, format, values[i]);
        out += text;
    }
    return out + "]";
}

}  // namespace bench
