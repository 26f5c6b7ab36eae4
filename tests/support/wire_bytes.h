// Byte-string helpers for tests of what goes on the wire.
#ifndef TESTS_WIRE_BYTES_H
#define TESTS_WIRE_BYTES_H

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

// The worked frames: one line of two text bytes (such as "AB") in area
// (0,0)-(63,15), colour 1, static, font 16, on a 64 x 16 screen.
inline std::vector<uint8_t> WorkedV6Frame(const std::string& text = "AB") {
    std::vector<uint8_t> section = Cat({Hex("01 1C 00 00 00 0E 00 00 00 00 3F 00 0F 00 01 00 00 01 0A 03 00 10 02 00 00 00"),
                                        std::vector<uint8_t>(text.begin(), text.end())});
    std::vector<uint8_t> program = Cat({Hex("00 35 00 00 00 01 00 00 00"), Zeros(16), section});
    std::vector<uint8_t> param = Cat({Zeros(16), Hex("40 00 10 00 01 01"), Zeros(8), program});
    return Cat({Hex("55 AA 00 00 01 01 00 DA 00 00 00 00 00 00 53 00 00 00 53 00"), param, Hex("00 00 0D 0A")});
}

// The same line as V5 line number 1; a V5 transfer is always padded to 536 bytes.
inline std::vector<uint8_t> WorkedV5Frame(const std::string& text = "AB") {
    std::vector<uint8_t> section = Cat({Hex("01 1C 00 00 00 0E 00 00 00 00 3F 00 0F 00 01 00 00 01 FF 32 01 10 02 00 00 00"),
                                        std::vector<uint8_t>(text.begin(), text.end())});
    std::vector<uint8_t> program = Cat({Hex("01 01 34 00 00 00 01"), Zeros(18), section});
    return Cat({Hex("55 AA 00 00 00 00 00 DA 00 00 35 00 00 00 01 01 35 00 00 00"), program, Hex("00 00 0D 0A")});
}

inline std::vector<uint8_t> WorkedV5Transfer(const std::string& text = "AB") {
    return Cat({WorkedV5Frame(text), Zeros(536 - 77)});
}

#endif
