// UTF_8ToGB2312 and GB2312ToUTF_8 on arbitrary bytes and buffer sizes, and
// the round trip of convertible text in both directions.
//
// Every buffer is allocated at exactly its given size, so a read or a write
// outside it is a sanitizer report. Convertible text is ASCII (no zero byte)
// and GB2312 characters that have a code point of their own: not an empty
// cell, and not A1CE, whose code point U+2225 belongs to A1AC first. In UTF-8
// only the three-byte characters (U+0800 up, all hanzi among them) count as
// convertible; the GB2312 letters below U+0800 are not expected in their
// two-byte form.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "fuzz_fail.h"
#include "string/utf8coder.h"

namespace {

typedef std::vector<unsigned char> Bytes;
typedef void (*Converter)(unsigned char*, int, unsigned char*, int);

// Converts into a buffer of exactly outLen bytes (none for outLen <= 0, where
// nothing may be written) from a copy of the input of exactly its size.
Bytes Convert(Converter fn, const Bytes& input, int outLen) {
    std::unique_ptr<unsigned char[]> in(new unsigned char[input.size() + (input.empty() ? 1 : 0)]);
    if (!input.empty()) memcpy(in.get(), input.data(), input.size());
    if (outLen <= 0) {
        unsigned char canary = 0x5A;
        fn(&canary, outLen, in.get(), static_cast<int>(input.size()));
        if (canary != 0x5A) fuzz::Fail("a converter wrote with an output size of " + std::to_string(outLen));
        return Bytes();
    }
    std::unique_ptr<unsigned char[]> out(new unsigned char[outLen]);
    memset(out.get(), 0xEE, static_cast<size_t>(outLen));
    fn(out.get(), outLen, in.get(), static_cast<int>(input.size()));
    return Bytes(out.get(), out.get() + outLen);
}

// The zero-terminated text at the front of a converted buffer (convertible
// text has no zero byte of its own).
Bytes Text(const Bytes& buffer) {
    const void* end = memchr(buffer.data(), 0, buffer.size());
    if (end == nullptr) fuzz::Fail("converted text without its terminator", buffer.data(), buffer.size());
    return Bytes(buffer.data(), static_cast<const unsigned char*>(end));
}

// A GB2312 pair chosen by two input bytes, or false when it is not convertible.
bool PickCharacter(uint8_t a, uint8_t b, unsigned char pair[2], unsigned& codePoint) {
    static const unsigned char kFirst[] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9};
    const unsigned row = a % 81u;
    pair[0] = static_cast<unsigned char>(row < 9 ? kFirst[row] : 0xB0 + (row - 9));
    pair[1] = static_cast<unsigned char>(0xA1 + b % 94u);
    unsigned char ucs[2];
    GBcode_Unicode(ucs, pair);
    codePoint = static_cast<unsigned>(ucs[0]) << 8 | ucs[1];
    return codePoint != 0 && codePoint != 0xFFFD && !(pair[0] == 0xA1 && pair[1] == 0xCE);
}

void AppendUtf8(Bytes& out, unsigned cp) {
    out.push_back(static_cast<unsigned char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
}

// Converts the whole input into exactly the room the converter may need at
// most (a byte past it is a sanitizer report). ASCII text comes out as it went in.
void CheckRoom(Converter fn, const Bytes& input, size_t outPerInByte) {
    const Bytes out = Convert(fn, input, static_cast<int>(outPerInByte * input.size() + 1));
    bool ascii = true;
    for (unsigned char c : input) ascii = ascii && c != 0 && c < 0x80;
    if (ascii && (!std::equal(input.begin(), input.end(), out.begin()) || out[input.size()] != 0)) {
        fuzz::Fail("ASCII text did not come out unchanged", input.data(), input.size());
    }
}

void RoundTrips(const uint8_t* data, size_t size) {
    fuzz::ByteReader in(data, size);
    Bytes gb, utf;
    while (!in.Empty()) {
        const uint8_t a = in.U8();
        if (a != 0 && a < 0x80) {
            gb.push_back(a);
            utf.push_back(a);
            continue;
        }
        unsigned char pair[2];
        unsigned cp = 0;
        if (!PickCharacter(a, in.U8(), pair, cp)) continue;
        gb.insert(gb.end(), pair, pair + 2);
        if (cp >= 0x800) AppendUtf8(utf, cp);
    }

    // GB2312 -> UTF-8 -> GB2312. At most three UTF-8 bytes per input byte.
    const Bytes toUtf = Text(Convert(GB2312ToUTF_8, gb, static_cast<int>(3 * gb.size() + 1)));
    const Bytes backGb = Text(Convert(UTF_8ToGB2312, toUtf, static_cast<int>(toUtf.size() + 1)));
    if (backGb != gb) fuzz::Fail("GB2312 text does not come back through UTF-8", gb.data(), gb.size());

    // UTF-8 -> GB2312 -> UTF-8. Never more GB2312 bytes than UTF-8 bytes.
    const Bytes toGb = Text(Convert(UTF_8ToGB2312, utf, static_cast<int>(utf.size() + 1)));
    const Bytes backUtf = Text(Convert(GB2312ToUTF_8, toGb, static_cast<int>(3 * toGb.size() + 1)));
    if (backUtf != utf) fuzz::Fail("UTF-8 text does not come back through GB2312", utf.data(), utf.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Raw bytes, with an output size from the first byte: small sizes test the
    // bound, 0 and -1 the "writes nothing" rule.
    const int sizeByte = data[0];
    const Bytes raw(data + 1, data + size);
    const int rawLen = static_cast<int>(raw.size());
    const int outLen = sizeByte >= 0xF0 ? sizeByte - 0xF1 : (sizeByte >= 0x80 ? 3 * rawLen + 1 : sizeByte % 64);
    Convert(UTF_8ToGB2312, raw, outLen);
    Convert(GB2312ToUTF_8, raw, outLen);

    // GB2312 output is never longer than its UTF-8 input; UTF-8 output takes
    // at most three bytes per GB2312 byte.
    CheckRoom(UTF_8ToGB2312, raw, 1);
    CheckRoom(GB2312ToUTF_8, raw, 3);

    RoundTrips(data + 1, size - 1);
    return 0;
}
