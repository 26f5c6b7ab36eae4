// Bytes on the wire, for every test that builds or reads frames: byte-string
// helpers, the worked frames, and frames assembled section by section, all
// written from the wire layout alone, without the plugin's records.
//
// All numbers on the wire are little-endian. A frame is the 20-byte header
// (head 55 AA, addresses, command DA 00, the lengths), its content, a check
// word 00 00 and the tail 0D 0A. The content of a V6 frame is the 30-byte
// set-parameter record (screen size) around the program record; of a V5
// frame, the program record alone. The program record's 25-byte header
// precedes the text sections, each a 26-byte header and its text.
#ifndef TESTS_WIRE_BYTES_H
#define TESTS_WIRE_BYTES_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// "55 AA 00" -> {0x55, 0xAA, 0x00}
inline Bytes Hex(const char* text) {
    Bytes out;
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

inline Bytes Zeros(size_t n) { return Bytes(n, 0); }

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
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

inline std::string ToHex(const Bytes& v) { return ToHex(v.data(), v.size()); }

// Appends a 16- or 32-bit number, low byte first.
inline void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Put32(Bytes& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The worked frames, layer by layer: one line of two text bytes (such as
// "AB") in area (0,0)-(63,15), colour 1, static, font 16, on a 64 x 16 screen.
inline Bytes WorkedV6Section(const std::string& text = "AB") {
    return Cat({Hex("01 1C 00 00 00 0E 00 00 00 00 3F 00 0F 00 01 00 00 01 0A 03 00 10 02 00 00 00"),
                Bytes(text.begin(), text.end())});
}

inline Bytes WorkedV6Program(const std::string& text = "AB") {
    return Cat({Hex("00 35 00 00 00 01 00 00 00"), Zeros(16), WorkedV6Section(text)});
}

inline Bytes WorkedV6Parameters(const std::string& text = "AB") {
    return Cat({Zeros(16), Hex("40 00 10 00 01 01"), Zeros(8), WorkedV6Program(text)});
}

inline Bytes WorkedV6Frame(const std::string& text = "AB") {
    return Cat({Hex("55 AA 00 00 01 01 00 DA 00 00 00 00 00 00 53 00 00 00 53 00"), WorkedV6Parameters(text),
                Hex("00 00 0D 0A")});
}

// The same line as V5 line number 1; a V5 transfer is always padded to 536 bytes.
inline Bytes WorkedV5Section(const std::string& text = "AB") {
    return Cat({Hex("01 1C 00 00 00 0E 00 00 00 00 3F 00 0F 00 01 00 00 01 FF 32 01 10 02 00 00 00"),
                Bytes(text.begin(), text.end())});
}

inline Bytes WorkedV5Program(const std::string& text = "AB") {
    return Cat({Hex("01 01 34 00 00 00 01"), Zeros(18), WorkedV5Section(text)});
}

inline Bytes WorkedV5Frame(const std::string& text = "AB") {
    return Cat({Hex("55 AA 00 00 00 00 00 DA 00 00 35 00 00 00 01 01 35 00 00 00"), WorkedV5Program(text),
                Hex("00 00 0D 0A")});
}

inline Bytes WorkedV5Transfer(const std::string& text = "AB") { return Cat({WorkedV5Frame(text), Zeros(536 - 77)}); }

// One text section as a screen reads it. The defaults are those of the
// worked frames, text aside.
struct Section {
    std::string text;  // GB2312 bytes
    uint16_t xBegin = 0, yBegin = 0, xEnd = 63, yEnd = 15;
    uint8_t colour = 1;
    uint8_t showCode = 1;
    uint8_t fontSize = 16;
    int speed = -1;  // -1: what the plugin sends (V6 10, V5 50)
    int wait = -1;   // -1: what the plugin sends (V6 3, V5 1)
};

// The section's bytes: V6 sections lead with 1, V5 sections with their line
// number. The three display bytes are speed, wait and out mode (0) for V6,
// out mode (255), speed and wait for V5.
inline Bytes SectionBytes(const Section& s, bool v6, uint8_t number) {
    Bytes out;
    out.push_back(v6 ? 1 : number);
    Put32(out, 26 + static_cast<uint32_t>(s.text.size()));
    out.push_back(0x0E);
    Put16(out, s.xBegin);
    Put16(out, s.yBegin);
    Put16(out, s.xEnd);
    Put16(out, s.yEnd);
    out.push_back(s.colour);
    Put16(out, 0);
    out.push_back(s.showCode);
    const uint8_t speed = static_cast<uint8_t>(s.speed >= 0 ? s.speed : v6 ? 10 : 50);
    const uint8_t wait = static_cast<uint8_t>(s.wait >= 0 ? s.wait : v6 ? 3 : 1);
    if (v6) {
        out.insert(out.end(), {speed, wait, 0});
    } else {
        out.insert(out.end(), {255, speed, wait});
    }
    out.push_back(s.fontSize);
    Put32(out, static_cast<uint32_t>(s.text.size()));
    out.insert(out.end(), s.text.begin(), s.text.end());
    return out;
}

inline Bytes V6SectionBytes(const Section& s) { return SectionBytes(s, true, 1); }

inline Bytes V5SectionBytes(const Section& s, uint8_t number) { return SectionBytes(s, false, number); }

// The records around the sections, each with the length fields given, so
// that a test can also make them disagree with what follows.

// Program record: count and number 1 1 (V5) or number 0 (V6), the data
// length (24 + data for V5, 25 + data for V6), the sections announced, zeros
// to 25 bytes, then the section data.
inline Bytes V5Program(uint32_t dataLength, uint8_t announced, const Bytes& data) {
    Bytes b = {1, 1};
    Put32(b, dataLength);
    b.push_back(announced);
    b.resize(25, 0);
    return Cat({b, data});
}

inline Bytes V6Program(uint32_t dataLength, uint8_t announced, const Bytes& data) {
    Bytes b = {0};
    Put32(b, dataLength);
    b.push_back(announced);
    b.resize(25, 0);
    return Cat({b, data});
}

// V6 set-parameter record: 16 zeros, the screen size, colour mode 1, one
// program, zeros to 30 bytes, then the program record.
inline Bytes V6Parameters(uint16_t width, uint16_t height, const Bytes& program) {
    Bytes b(16, 0);
    Put16(b, width);
    Put16(b, height);
    b.push_back(1);
    b.push_back(1);
    b.resize(30, 0);
    return Cat({b, program});
}

// The frame around a content: V5 with frame 1 of 1, zero bytes up to padTo
// behind it; V6 with frame number 0.
inline Bytes V5FrameAround(const Bytes& content, size_t padTo = 0) {
    Bytes b = {0x55, 0xAA, 0x00, 0x00, 0x00, 0x00, 0x00, 0xDA, 0x00, 0x00};
    Put32(b, static_cast<uint32_t>(content.size()));
    b.push_back(1);
    b.push_back(1);
    Put32(b, static_cast<uint32_t>(content.size()));
    b = Cat({b, content, {0x00, 0x00, 0x0D, 0x0A}});
    if (b.size() < padTo) b.resize(padTo, 0);
    return b;
}

inline Bytes V6FrameAround(const Bytes& content) {
    Bytes b = {0x55, 0xAA, 0x00, 0x00, 0x01, 0x01, 0x00, 0xDA, 0x00, 0x00};
    Put32(b, 0);  // frame number
    Put32(b, static_cast<uint32_t>(content.size()));
    Put16(b, static_cast<uint32_t>(content.size()));
    return Cat({b, content, {0x00, 0x00, 0x0D, 0x0A}});
}

// Whole frames with their length fields right: a V6 frame for a screen of
// width x height, and a V5 frame padded to the 536 bytes of a V5 transfer.
inline Bytes V6Frame(const std::vector<Section>& sections, uint16_t width, uint16_t height) {
    Bytes data;
    for (const Section& s : sections) data = Cat({data, V6SectionBytes(s)});
    const uint8_t count = static_cast<uint8_t>(sections.size());
    const Bytes program = V6Program(25 + static_cast<uint32_t>(data.size()), count, data);
    return V6FrameAround(V6Parameters(width, height, program));
}

// A frame made malformed by its last byte: its tail 0D 0B instead of 0D 0A.
inline Bytes WithBrokenTail(Bytes frame) {
    frame.back() = 0x0B;
    return frame;
}

inline Bytes V5Transfer(const std::vector<Section>& sections) {
    Bytes data;
    for (size_t i = 0; i < sections.size(); ++i) {
        data = Cat({data, V5SectionBytes(sections[i], static_cast<uint8_t>(i + 1))});
    }
    const uint8_t count = static_cast<uint8_t>(sections.size());
    const Bytes program = V5Program(24 + static_cast<uint32_t>(data.size()), count, data);
    return V5FrameAround(program, 536);
}

#endif
