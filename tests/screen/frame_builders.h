// Hand-assembled frames for the decoder tests, written from the wire format
// without the plugin's records.
#ifndef TESTS_SCREEN_FRAME_BUILDERS_H
#define TESTS_SCREEN_FRAME_BUILDERS_H

#include <cstdint>
#include <string>
#include <vector>

namespace frames {

using Bytes = std::vector<uint8_t>;

// Takes 32 bits so that callers can pass sizes directly; bits above the low 16 are dropped.
inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// The low half goes first, which keeps the whole value little-endian: 0x00010203 becomes 03 02 01
// 00.
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

inline void Append(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}

// The first argument is taken by value, so the caller's bytes stay unchanged.
inline Bytes Cat2(Bytes a, const Bytes& b) {
    Append(a, b);
    return a;
}

struct Section {
    uint8_t lead = 1;
    uint16_t xb = 0, yb = 0, xe = 63, ye = 15;
    uint8_t colour = 1, showCode = 1;
    uint8_t d18 = 0, d19 = 0, d20 = 0;  // display bytes in wire order
    uint8_t fontSize = 16;
    std::string text = "AB";
};

// Lays out 26 header bytes and then the text. Nothing is limited here, so a test can also build
// sections that are longer than a record would pack.
inline Bytes SectionBytes(const Section& s) {
    Bytes b;
    b.push_back(s.lead);
    // The length counts the whole section, this field and the lead byte included: AB gives 28.
    Put32(b, static_cast<uint32_t>(26 + s.text.size()));
    b.push_back(14);
    Put16(b, s.xb);
    Put16(b, s.yb);
    Put16(b, s.xe);
    Put16(b, s.ye);
    b.push_back(s.colour);
    // These two zero bytes fill offsets 15 and 16 and bring the show code to 17.
    Put16(b, 0);
    b.push_back(s.showCode);
    b.push_back(s.d18);
    b.push_back(s.d19);
    b.push_back(s.d20);
    b.push_back(s.fontSize);
    Put32(b, static_cast<uint32_t>(s.text.size()));
    b.insert(b.end(), s.text.begin(), s.text.end());
    return b;
}

inline Section V5Section(uint8_t number, std::string text) {
    Section s;
    s.lead = number;
    s.d18 = 255;
    s.d19 = 50;
    s.d20 = 1;
    s.text = std::move(text);
    return s;
}

inline Section V6Section(std::string text) {
    Section s;
    s.d18 = 10;
    s.d19 = 3;
    s.d20 = 0;
    s.text = std::move(text);
    return s;
}

// Program records: the header with the given length field, then the data.
inline Bytes V5Program(uint32_t dataLength, uint8_t announced, const Bytes& data) {
    // Two leading bytes put the V5 length field at offset 2; V6 has one, so there it is at 1. The
    // length is written as given, not derived from data, so a test can make the two disagree.
    Bytes b = {1, 1};
    Put32(b, dataLength);
    b.push_back(announced);
    // Pads the header with zeros up to its 25 bytes, so the data starts at 25 in both generations.
    b.resize(25, 0);
    Append(b, data);
    return b;
}

inline Bytes V6Program(uint32_t dataLength, uint8_t announced, const Bytes& data) {
    Bytes b = {0};
    Put32(b, dataLength);
    b.push_back(announced);
    b.resize(25, 0);
    Append(b, data);
    return b;
}

inline Bytes V6Parameters(uint16_t width, uint16_t height, const Bytes& program) {
    // Width lands at byte 16 and height at 18; the program follows at 30.
    Bytes b(16, 0);
    Put16(b, width);
    Put16(b, height);
    b.push_back(1);
    b.push_back(1);
    b.resize(30, 0);
    Append(b, program);
    return b;
}

inline Bytes V5Frame(const Bytes& content, size_t padTo = 0) {
    Bytes b = {0x55, 0xAA, 0x00, 0x00, 0x00, 0x00, 0x00, 0xDA, 0x00, 0x00};
    Put32(b, static_cast<uint32_t>(content.size()));
    b.push_back(1);
    b.push_back(1);
    Put32(b, static_cast<uint32_t>(content.size()));
    Append(b, content);
    Append(b, {0x00, 0x00, 0x0D, 0x0A});
    // Padding only lengthens: with padTo 0, or a frame already that long, the bytes stay as they
    // are.
    if (b.size() < padTo) b.resize(padTo, 0);
    return b;
}

inline Bytes V6Frame(const Bytes& content) {
    Bytes b = {0x55, 0xAA, 0x00, 0x00, 0x01, 0x01, 0x00, 0xDA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    Put32(b, static_cast<uint32_t>(content.size()));
    // The second V6 length is 16 bits wide, where V5 repeats all 32.
    Put16(b, static_cast<uint32_t>(content.size()));
    Append(b, content);
    Append(b, {0x00, 0x00, 0x0D, 0x0A});
    return b;
}

// The one-line frames with the text AB: 77 bytes padded to 536 (V5), 107 (V6).
inline Bytes V5Example() {
    Bytes sec = SectionBytes(V5Section(1, "AB"));
    // 24 + 28 = 52 here, against 25 + 28 = 53 for V6, since the two length fields count the header
    // differently.
    return V5Frame(V5Program(static_cast<uint32_t>(24 + sec.size()), 1, sec), 536);
}

inline Bytes V6Example() {
    Bytes sec = SectionBytes(V6Section("AB"));
    return V6Frame(V6Parameters(64, 16, V6Program(static_cast<uint32_t>(25 + sec.size()), 1, sec)));
}

}  // namespace frames

#endif
