// How a fuzz target reports a broken property: the reason and the bytes
// concerned on stderr, then abort, which libFuzzer records as a crash.
#ifndef FUZZ_FAIL_H
#define FUZZ_FAIL_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void Fail(const std::string& message, const void* data = nullptr, size_t len = 0) {
    fprintf(stderr, "\n*** %s\n", message.c_str());
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < len; ++i) fprintf(stderr, "%02X%s", p[i], (i + 1) % 32 == 0 ? "\n" : " ");
    fprintf(stderr, "\n");
    abort();
}

}  // namespace fuzz

#endif
