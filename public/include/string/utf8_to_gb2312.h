// The walk of UTF-8 text into GB2312 behind UTF_8ToGB2312, for callers inside
// the library that must know where a character without a GB2312 code lies:
// the exported function and the display document's reader both convert with
// it, so that they agree on every byte. Not installed.
#ifndef STRING_UTF8_TO_GB2312_H
#define STRING_UTF8_TO_GB2312_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace gb2312 {

// For every UCS-2 code point, the GB2312 pair (first byte in the high half)
// of the first table entry that holds it, 0 when none does.
const uint16_t* ReversePairs() noexcept;

// Decodes one UTF-8 sequence starting at p[0] (a byte of 0x80 or above), with
// avail >= 1 bytes readable. Sets *used to the bytes the sequence occupies and
// returns its code point, or -1 when it is ill-formed: a stray continuation
// byte, a lead byte 0xF8..0xFF, a missing continuation byte (the sequence then
// ends before the byte that breaks it, or at the end of the input), an
// overlong form, a surrogate or a value above U+10FFFF.
inline long DecodeUtf8(const unsigned char* p, size_t avail, size_t* used) {
    const unsigned b = p[0];
    size_t length;
    unsigned long cp;
    unsigned long minimum;
    if (b < 0xC0) {
        *used = 1;
        return -1;
    }
    if (b < 0xE0) {
        length = 2;
        cp = b & 0x1F;
        minimum = 0x80;
    } else if (b < 0xF0) {
        length = 3;
        cp = b & 0x0F;
        minimum = 0x800;
    } else if (b < 0xF8) {
        length = 4;
        cp = b & 0x07;
        minimum = 0x10000;
    } else {
        *used = 1;
        return -1;
    }
    for (size_t k = 1; k < length; ++k) {
        if (k >= avail || (p[k] & 0xC0) != 0x80) {
            *used = k;
            return -1;
        }
        cp = cp << 6 | (p[k] & 0x3F);
    }
    *used = length;
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return -1;
    }
    return static_cast<long>(cp);
}

// Appends the UTF-8 form of a code point (below U+110000) to out.
inline void AppendUtf8(unsigned long cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return;
    }
    if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

// Converts in[0, inLen) into out, leaving room for a terminator in outCap
// bytes, and returns the number of bytes written (no terminator). ASCII is
// copied (a zero byte too); every other character gives its GB2312 pair.
// For a character without one (ill-formed sequences, code points above
// U+FFFF and those outside the table), onNoCode(inPos, used, codePoint, pair)
// is asked first, codePoint -1 for an ill-formed sequence and pair 0: false
// ends the conversion before the character; true writes pair as it then is.
// The conversion also ends where the next character and the terminator
// would not fit.
template <class OnNoCode>
size_t FromUtf8(const unsigned char* in, size_t inLen, unsigned char* out, size_t outCap, OnNoCode&& onNoCode) {
    const uint16_t* reverse = ReversePairs();
    size_t i = 0;
    size_t j = 0;
    while (i < inLen) {
        // Fast run: ASCII and three-byte forms that have a pair (all hanzi),
        // while three input bytes are readable and two output bytes plus the
        // terminator fit. Anything else goes to the general step below.
        while (i + 3 <= inLen && j + 2 < outCap) {
            const unsigned b = in[i];
            if (b < 0x80) {
                out[j++] = static_cast<unsigned char>(b);
                ++i;
                continue;
            }
            const unsigned c1 = in[i + 1];
            const unsigned c2 = in[i + 2];
            if ((b & 0xF0) != 0xE0 || (c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80) {
                break;
            }
            const unsigned cp = (b & 0x0Fu) << 12 | (c1 & 0x3Fu) << 6 | (c2 & 0x3Fu);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) {
                break;
            }
            const unsigned pair = reverse[cp];
            if (pair == 0) {
                break;
            }
            out[j] = static_cast<unsigned char>(pair >> 8);
            out[j + 1] = static_cast<unsigned char>(pair & 0xFF);
            j += 2;
            i += 3;
        }
        if (i >= inLen) {
            break;
        }

        // One character of any other kind, or near either end.
        const unsigned char b = in[i];
        if (b < 0x80) {
            if (j + 1 >= outCap) {
                break;
            }
            out[j++] = b;
            ++i;
            continue;
        }
        if (j + 2 >= outCap) {
            break;
        }
        size_t used;
        const long cp = DecodeUtf8(in + i, inLen - i, &used);
        uint16_t pair = (cp >= 0 && cp <= 0xFFFF) ? reverse[cp] : 0;
        if (pair == 0 && !onNoCode(i, used, cp, pair)) {
            break;
        }
        out[j] = static_cast<unsigned char>(pair >> 8);
        out[j + 1] = static_cast<unsigned char>(pair & 0xFF);
        j += 2;
        i += used;
    }
    return j;
}

}  // namespace gb2312

#endif
