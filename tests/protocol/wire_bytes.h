// Byte-string helpers for the protocol tests.
#ifndef TESTS_PROTOCOL_WIRE_BYTES_H
#define TESTS_PROTOCOL_WIRE_BYTES_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

// "55 AA 00" -> {0x55, 0xAA, 0x00}
inline std::vector<uint8_t> Hex(const char* text) {
    std::vector<uint8_t> out;
    const char* p = text;
    while (*p != '\0') {
        if (*p == ' ') {
            ++p;
            continue;
        }
        char pair[3] = {p[0], p[1], '\0'};
        out.push_back(static_cast<uint8_t>(strtoul(pair, nullptr, 16)));
        p += 2;
    }
    return out;
}

// A copy of a field: the records are packed, and a test framework must not
// bind a reference to a misaligned member.
template <typename T>
T Val(T v) {
    return v;
}

inline std::vector<uint8_t> Zeros(size_t n) {
    return std::vector<uint8_t>(n, 0);
}

inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline std::string ToHex(const uint8_t* p, size_t n) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        snprintf(b, sizeof b, i ? " %02X" : "%02X", p[i]);
        s += b;
    }
    return s;
}

inline std::string ToHex(const std::vector<uint8_t>& v) {
    return ToHex(v.data(), v.size());
}

#endif
