/*
 * Turns the bytes of one answer into named fields and a verdict. DecodeAnswer fills the fields
 * first and only then checks length, head and tail, in that order, so a faulty answer still shows
 * what arrived.
 */
#include "answer_decoder.h"

#include <cstdio>

namespace screen {
namespace {

// Little-endian. Bytes past len count as zero, so a short answer is never read beyond its end: 55
// AA alone gives 0x0000AA55.
uint32_t Le(const uint8_t* data, size_t len, size_t at, size_t width) {
    uint32_t v = 0;
    for (size_t i = 0; i < width && at + i < len; ++i) v |= static_cast<uint32_t>(data[at + i]) << (8 * i);
    return v;
}

std::string HexBytes(const uint8_t* data, size_t n) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        snprintf(b, sizeof b, i ? " %02X" : "%02X", data[i]);
        s += b;
    }
    return s;
}

}  // namespace

AnswerInfo DecodeAnswer(const uint8_t* data, size_t len) {
    AnswerInfo a;
    a.bytes = len;
    if (data == nullptr) len = 0;
    a.head = Le(data, len, 0, 4);
    a.receiver = static_cast<uint8_t>(Le(data, len, 4, 1));
    a.source = static_cast<uint8_t>(Le(data, len, 5, 1));
    a.command = static_cast<uint16_t>(Le(data, len, 6, 2));
    a.reserved = static_cast<uint16_t>(Le(data, len, 8, 2));
    a.frameNo = Le(data, len, 10, 4);
    a.check = static_cast<uint16_t>(Le(data, len, 14, 2));
    a.tail = static_cast<uint16_t>(Le(data, len, 16, 2));
    // Length comes first because the HexBytes calls below read up to byte 17 with no bound of
    // their own.
    if (len != kAnswerBytes) {
        a.error = std::to_string(len) + (len == 1 ? " byte" : " bytes") + ", where an answer has 18";
    } else if (a.head != 0x0000AA55) {
        a.error = "it begins " + HexBytes(data, 4) + ", not 55 AA 00 00";
    } else if (a.tail != 0x0A0D) {
        a.error = "it ends " + HexBytes(data + 16, 2) + ", not 0D 0A";
    }
    a.ok = a.error.empty();
    return a;
}

}  // namespace screen
