/*
 * Converts bytes to Base64 text and back through 24-bit groups, three bytes against four
 * characters. Encoding picks characters from base64_chars, decoding looks values up in a table
 * computed at compile time from the same alphabet. Both functions catch every exception and return
 * an empty string, so a failed allocation looks the same as empty input.
 */
#include "string/GlobalBase64Fun.h"

#include <cstddef>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each byte as a Base64 character, -1 for bytes outside the alphabet.
struct DecodeTable {
    signed char value[256];

    constexpr DecodeTable() : value() {
        // Zero is the value of 'A', so bytes outside the alphabet need -1 before the 64 characters
        // are filled in.
        for (int c = 0; c < 256; ++c) {
            value[c] = -1;
        }
        for (int v = 0; v < 64; ++v) {
            value[static_cast<unsigned char>(kAlphabet[v])] = static_cast<signed char>(v);
        }
    }
};

constexpr DecodeTable kDecode;

}  // namespace

const std::string base64_chars(kAlphabet, sizeof(kAlphabet) - 1);

std::string base64_encode(const unsigned char* bytes_to_encode, unsigned int in_len) {
    std::string out;
    if (bytes_to_encode == nullptr || in_len == 0) {
        return out;
    }
    try {
        // Rounds up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
        out.reserve((static_cast<size_t>(in_len) + 2) / 3 * 4);
        size_t i = 0;
        for (; i + 3 <= in_len; i += 3) {
            const unsigned long group = static_cast<unsigned long>(bytes_to_encode[i]) << 16 |
                                        static_cast<unsigned long>(bytes_to_encode[i + 1]) << 8 |
                                        bytes_to_encode[i + 2];
            out += base64_chars[(group >> 18) & 0x3F];
            out += base64_chars[(group >> 12) & 0x3F];
            out += base64_chars[(group >> 6) & 0x3F];
            out += base64_chars[group & 0x3F];
        }
        const size_t rest = in_len - i;
        if (rest > 0) {
            // Missing bytes count as zero bits: the single byte 0x4D gives values 19 and 16, so
            // "TQ==".
            unsigned long group = static_cast<unsigned long>(bytes_to_encode[i]) << 16;
            if (rest == 2) {
                group |= static_cast<unsigned long>(bytes_to_encode[i + 1]) << 8;
            }
            out += base64_chars[(group >> 18) & 0x3F];
            out += base64_chars[(group >> 12) & 0x3F];
            out += rest == 2 ? base64_chars[(group >> 6) & 0x3F] : '=';
            out += '=';
        }
    } catch (...) {
        out.clear();
    }
    return out;
}

std::string base64_decode(const std::string& encoded_string) {
    std::string out;
    try {
        out.reserve(encoded_string.size() / 4 * 3 + 2);
        unsigned long group = 0;
        int count = 0;
        for (const char ch : encoded_string) {
            // The cast keeps bytes from 0x80 up from becoming a negative index where char is
            // signed.
            const int v = kDecode.value[static_cast<unsigned char>(ch)];
            if (v < 0) {
                break;  // "=", whitespace or any other character ends the input
            }
            group = group << 6 | static_cast<unsigned long>(v);
            if (++count == 4) {
                out += static_cast<char>((group >> 16) & 0xFF);
                out += static_cast<char>((group >> 8) & 0xFF);
                out += static_cast<char>(group & 0xFF);
                group = 0;
                count = 0;
            }
        }
        // Three characters hold 18 bits, two bytes and 2 spare bits; two hold 12, one byte and 4
        // spare: "TQ" gives 0x4D0, shifted to 0x4D.
        if (count == 3) {
            out += static_cast<char>((group >> 10) & 0xFF);
            out += static_cast<char>((group >> 2) & 0xFF);
        } else if (count == 2) {
            out += static_cast<char>((group >> 4) & 0xFF);
        }
    } catch (...) {
        out.clear();
    }
    return out;
}
