// Frames a sender makes at the edges of the records' capacities, built byte
// by byte from the wire layout (wire_bytes.h): the cuts a V5 room check or
// the V6 512-byte content makes, and the cases of the section count.
#ifndef TESTS_WIRESHARK_CRAFTED_FRAMES_H
#define TESTS_WIRESHARK_CRAFTED_FRAMES_H

#include <string>
#include <vector>

#include "wire_bytes.h"

namespace wiretest {

inline Section TextSection(const std::string& text, uint8_t showCode = 1, uint8_t colour = 1) {
    Section s;
    s.text = text;
    s.showCode = showCode;
    s.colour = colour;
    return s;
}

inline Bytes Head(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); }

// Two V5 lines of 430 and 15 text bytes: the second section starts at 456 and
// is carried up to byte 487 of the section area (its header and 5 text
// bytes) while its length fields still say 41 and 15; a 536-byte frame.
inline Bytes V5SectionCutAtCapacity() {
    const Bytes first = V5SectionBytes(TextSection(std::string(430, 'A')), 1);
    const Bytes second = V5SectionBytes(TextSection(std::string(15, 'B')), 2);
    const Bytes data = Cat({first, Head(second, 487 - first.size())});
    return V5FrameAround(V5Program(24 + 487, 2, data), 536);
}

// Nineteen V5 lines of one text byte: sections 1 to 18 fill 486 bytes, the
// 19th finds no room and is dropped, 19 are announced; the program record's
// length field (510) makes it pack to 512 bytes, the last one zero.
inline Bytes V5NineteenLines(uint8_t lastByte = 0) {
    Bytes data;
    for (uint8_t i = 1; i <= 18; ++i) data = Cat({data, V5SectionBytes(TextSection(std::string(1, 'a' + i)), i)});
    data.push_back(lastByte);
    return V5FrameAround(V5Program(24 + 486, 19, data), 536);
}

// A V6 frame whose program record (sections totalling sectionBytes) packs to
// 482 bytes or more: the set-parameter record outgrows the frame's 512
// content bytes, and the frame carries the first 512 of it.
inline Bytes V6CutByTheFrame(const Bytes& sectionData, uint8_t announced) {
    const Bytes program = V6Program(25 + static_cast<uint32_t>(sectionData.size()), announced, sectionData);
    return V6FrameAround(Head(V6Parameters(64, 16, program), 512));
}

// One section of 444 text bytes: 470 section bytes, of which 457 are carried.
inline Bytes V6SectionCutByTheFrame() { return V6CutByTheFrame(V6SectionBytes(TextSection(std::string(444, 'C'))), 1); }

// Sections of 440 and 30 bytes: the frame ends 17 bytes into the second header.
inline Bytes V6HeaderCutByTheFrame() {
    return V6CutByTheFrame(
        Cat({V6SectionBytes(TextSection(std::string(414, 'D'))), V6SectionBytes(TextSection("EFGH"))}), 2);
}

// GB2312 bytes of a few texts, and what they read as in UTF-8.
constexpr char kZhongwenGb[] = "\xD6\xD0\xCE\xC4";  // 中文
constexpr char kZhongwenUtf8[] = "\xE4\xB8\xAD\xE6\x96\x87";
constexpr char kHuanyingGb[] = "\xBB\xB6\xD3\xAD\xB9\xE2\xC1\xD9";  // 欢迎光临
constexpr char kHuanyingUtf8[] = "\xE6\xAC\xA2\xE8\xBF\x8E\xE5\x85\x89\xE4\xB8\xB4";
constexpr char kTingchechangGb[] = "\xCD\xA3\xB3\xB5\xB3\xA1";  // 停车场
constexpr char kTingchechangUtf8[] = "\xE5\x81\x9C\xE8\xBD\xA6\xE5\x9C\xBA";

}  // namespace wiretest

#endif
