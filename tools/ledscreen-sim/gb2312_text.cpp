/*
 * Splits a byte string into characters and gives each a code point, then writes those as UTF-8.
 * DecodeGb2312 takes ASCII bytes as they are, sends byte pairs through one iconv descriptor and
 * marks the rest as U+FFFD. Bad input does not stop it: each byte ends up in exactly one TextChar,
 * so the offsets and lengths cover the whole text without gaps.
 */
#include "gb2312_text.h"

#include <iconv.h>

namespace ledsim {
namespace {

// One iconv descriptor for the duration of a decode.
class Gb2312Converter {
public:
    // iconv_open reports failure as -1, not null. Pair then answers U+FFFD for every double-byte
    // character, while ASCII still decodes. Naming the byte order keeps a byte order mark out of
    // the output and fits the way Pair assembles the result.
    Gb2312Converter() : m_cd(iconv_open("UTF-32LE", "GB2312")) {}
    ~Gb2312Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
    }
    Gb2312Converter(const Gb2312Converter&) = delete;
    Gb2312Converter& operator=(const Gb2312Converter&) = delete;

    // The code point of one double-byte character, or U+FFFD when the pair has none.
    uint32_t Pair(unsigned char lead, unsigned char trail) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) return kReplacementChar;
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        unsigned char out[8] = {};
        char* inPtr = in;
        size_t inLeft = sizeof in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // reset the state
        // Success means that both bytes were consumed and exactly four came out, which is one code
        // point. The buffer has room for two, so a longer result is noticed and refused.
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
            outLeft != sizeof out - 4) {
            return kReplacementChar;
        }
        // The pair D6 D0 comes back as 2D 4E 00 00, lowest byte first, and gives U+4E2D.
        return static_cast<uint32_t>(out[0]) | (static_cast<uint32_t>(out[1]) << 8) |
               (static_cast<uint32_t>(out[2]) << 16) | (static_cast<uint32_t>(out[3]) << 24);
    }

private:
    iconv_t m_cd;
};

bool IsPairByte(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }

}  // namespace

std::vector<TextChar> DecodeGb2312(const std::string& bytes) {
    std::vector<TextChar> chars;
    Gb2312Converter converter;
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        TextChar c;
        c.offset = i;
        if (b < 0x80) {
            c.codePoint = b;
        } else if (IsPairByte(b) && i + 1 < bytes.size() && IsPairByte(static_cast<unsigned char>(bytes[i + 1]))) {
            // A well-formed pair with no character assigned still takes two bytes and yields a
            // single U+FFFD.
            c.bytes = 2;
            c.codePoint = converter.Pair(b, static_cast<unsigned char>(bytes[i + 1]));
            c.valid = c.codePoint != kReplacementChar;
        } else {
            // Only one byte is consumed here, so the next is examined afresh: B0 41 gives U+FFFD
            // and then "A". A lead byte at the very end of the text also lands here.
            c.codePoint = kReplacementChar;
            c.valid = false;
        }
        chars.push_back(c);
        i += c.bytes;
    }
    return chars;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    // Surrogates and values above U+10FFFF have no UTF-8 form.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+4E2D splits into 4, 38 and 2D (hex), giving the bytes E4 B8 AD.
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
    for (const TextChar& c : DecodeGb2312(bytes)) AppendUtf8(out, c.codePoint);
    return out;
}

}  // namespace ledsim
