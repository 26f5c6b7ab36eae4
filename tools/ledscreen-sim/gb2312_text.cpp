/*
 * Turns GB2312 bytes into code points and into UTF-8. WalkGb2312 holds the one set of rules for
 * splitting a text into characters; DecodeGb2312 collects what it yields and Gb2312ToUtf8 passes
 * it to AppendUtf8, so both agree on where characters begin. Double-byte characters are looked up
 * in a table that iconv fills at the first decoding call.
 */
#include "gb2312_text.h"

#include <iconv.h>

namespace ledsim {
namespace {

// The code point of one double-byte character as iconv reads it, or U+FFFD
// when the pair has none.
uint32_t IconvPair(iconv_t cd, unsigned char lead, unsigned char trail) {
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    unsigned char out[8] = {};
    char* inPtr = in;
    size_t inLeft = sizeof in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset the state
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
        outLeft != sizeof out - 4) {
        // Success means that both bytes were used and exactly one 4-byte unit came out; anything
        // else counts as no character.
        return kReplacementChar;
    }
    // UTF-32LE puts the low byte first: the pair B0 A1 gives 4A 55 00 00, hence U+554A, whatever
    // the byte order of the host.
    return static_cast<uint32_t>(out[0]) | (static_cast<uint32_t>(out[1]) << 8) |
           (static_cast<uint32_t>(out[2]) << 16) | (static_cast<uint32_t>(out[3]) << 24);
}

constexpr unsigned kPairFirst = 0xA1, kPairLast = 0xFE, kPairSpan = kPairLast - kPairFirst + 1;

// Every pair of bytes from 0xA1 to 0xFE read by iconv once, on first use
// (a reader of a long log decodes the same few thousand pairs again and again).
class PairTable {
public:
    PairTable() {
        // If iconv does not offer this conversion, the table is filled with U+FFFD: ASCII still
        // decodes and pairs come out invalid.
        const iconv_t cd = iconv_open("UTF-32LE", "GB2312");
        for (unsigned lead = kPairFirst; lead <= kPairLast; ++lead) {
            for (unsigned trail = kPairFirst; trail <= kPairLast; ++trail) {
                m_codes[(lead - kPairFirst) * kPairSpan + (trail - kPairFirst)] =
                    cd == reinterpret_cast<iconv_t>(-1)
                        ? kReplacementChar
                        : IconvPair(cd, static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            }
        }
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
    // Both bytes must lie in 0xA1..0xFE, as the index is not checked. B0 A1 reads entry 15 * 94 +
    // 0 = 1410.
    uint32_t Pair(unsigned char lead, unsigned char trail) const {
        return m_codes[(lead - kPairFirst) * kPairSpan + (trail - kPairFirst)];
    }

private:
    uint32_t m_codes[kPairSpan * kPairSpan];
};

const PairTable& Pairs() {
    static const PairTable table;  // built once, by whichever thread asks first
    return table;
}

bool IsPairByte(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }

// Each character of a GB2312 text, in order, handed to each.
template <typename Each>
void WalkGb2312(const std::string& bytes, Each each) {
    const PairTable& pairs = Pairs();
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        TextChar c;
        c.offset = i;
        if (b < 0x80) {
            c.codePoint = b;
        } else if (IsPairByte(b) && i + 1 < bytes.size() && IsPairByte(static_cast<unsigned char>(bytes[i + 1]))) {
            // A pair without a code point still takes both bytes, so the walk resumes after it.
            c.bytes = 2;
            c.codePoint = pairs.Pair(b, static_cast<unsigned char>(bytes[i + 1]));
            c.valid = c.codePoint != kReplacementChar;
        } else {
            // Takes one byte, so a good character after a stray lead survives: B0 41 yields
            // U+FFFD, then "A".
            c.codePoint = kReplacementChar;
            c.valid = false;
        }
        each(c);
        i += c.bytes;
    }
}

}  // namespace

std::vector<TextChar> DecodeGb2312(const std::string& bytes) {
    std::vector<TextChar> chars;
    WalkGb2312(bytes, [&chars](const TextChar& c) { chars.push_back(c); });
    return chars;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    // Surrogates and values past U+10FFFF have no UTF-8 form.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+554A becomes E5 95 8A: the top 4 bits, then 6 and 6.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Gb2312ToUtf8(const std::string& bytes) {
    std::string out;
    // A pair grows from two bytes to at most three; stray bytes triple, and then the string may
    // still reallocate.
    out.reserve(bytes.size() + bytes.size() / 2);
    WalkGb2312(bytes, [&out](const TextChar& c) { AppendUtf8(out, c.codePoint); });
    return out;
}

}  // namespace ledsim
