// Display frames written byte by byte for the tools' tests, from the wire
// layout alone.
#ifndef TESTS_TOOLS_FRAME_BYTES_H
#define TESTS_TOOLS_FRAME_BYTES_H

#include <cstdint>
#include <string>
#include <vector>

namespace tooltest {

// Builds whole V6 and V5 display frames as byte vectors from Section descriptions. V6Frame and
// V5Transfer serialise the sections with SectionBytes, put a program header before them and pass
// the result to FrameAround, which adds the head, the content length and the tail. Lengths depend
// on the size of what they enclose, so a frame is assembled from the inside out.
struct Section {
    uint16_t xBegin = 0, yBegin = 0, xEnd = 63, yEnd = 15;
    uint8_t colour = 1;
    uint8_t showCode = 1;
    uint8_t fontSize = 16;
    std::string text;  // GB2312 bytes
    int speed = -1;    // -1: what the plugin sends (V6 10, V5 50)
    int wait = -1;     // -1: what the plugin sends (V6 3, V5 1)
};

// Low byte first: 0x1234 becomes 34 12. Bits above the sixteenth are dropped.
inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline std::vector<uint8_t> SectionBytes(const Section& s, bool v6, uint8_t number) {
    std::vector<uint8_t> out;
    // V6 sections all carry 1 here; V5 sections carry their position, counted from 1.
    out.push_back(v6 ? 1 : number);
    // The 26 covers every fixed byte of the section, this length field included, so a 4-byte text
    // gives 30.
    Put32(out, 26 + static_cast<uint32_t>(s.text.size()));
    out.push_back(0x0E);
    Put16(out, s.xBegin);
    Put16(out, s.yBegin);
    Put16(out, s.xEnd);
    Put16(out, s.yEnd);
    out.push_back(s.colour);
    Put16(out, 0);
    out.push_back(s.showCode);
    // Only negative values select the default, so an explicit 0 is sent as 0.
    const uint8_t speed = static_cast<uint8_t>(s.speed >= 0 ? s.speed : v6 ? 10 : 50);
    const uint8_t wait = static_cast<uint8_t>(s.wait >= 0 ? s.wait : v6 ? 3 : 1);
    if (v6) {
        out.insert(out.end(), {speed, wait, 0});  // speed, wait, out
    } else {
        out.insert(out.end(), {255, speed, wait});  // out, speed, wait
    }
    out.push_back(s.fontSize);
    Put32(out, static_cast<uint32_t>(s.text.size()));
    out.insert(out.end(), s.text.begin(), s.text.end());
    return out;
}

// Adds 20 bytes before the content and 4 after it in both versions, though the fields differ.
inline std::vector<uint8_t> FrameAround(const std::vector<uint8_t>& content, bool v6) {
    std::vector<uint8_t> f = {0x55, 0xAA, 0x00, 0x00, static_cast<uint8_t>(v6 ? 1 : 0),
                              static_cast<uint8_t>(v6 ? 1 : 0), 0x00, 0xDA, 0x00, 0x00};
    const uint32_t L = static_cast<uint32_t>(content.size());
    if (v6) {
        Put32(f, 0);  // frame number
        Put32(f, L);
        // The length again in 16 bits; it matches the 32-bit one only up to 65535 bytes of
        // content.
        Put16(f, L);
    } else {
        Put32(f, L);
        f.push_back(1);
        f.push_back(1);
        Put32(f, L);
    }
    f.insert(f.end(), content.begin(), content.end());
    f.insert(f.end(), {0x00, 0x00, 0x0D, 0x0A});
    return f;
}

inline std::vector<uint8_t> V6Frame(const std::vector<Section>& sections, uint16_t width, uint16_t height) {
    std::vector<uint8_t> secs;
    for (size_t i = 0; i < sections.size(); ++i) {
        std::vector<uint8_t> s = SectionBytes(sections[i], true, static_cast<uint8_t>(i + 1));
        secs.insert(secs.end(), s.begin(), s.end());
    }
    std::vector<uint8_t> prog = {0};
    // The V6 program header is 1 + 4 + 1 + 19 = 25 bytes, all counted in the length.
    Put32(prog, 25 + static_cast<uint32_t>(secs.size()));
    prog.push_back(static_cast<uint8_t>(sections.size()));
    prog.resize(prog.size() + 3 + 16, 0);
    prog.insert(prog.end(), secs.begin(), secs.end());
    // These parameters take 16 + 4 + 2 + 8 = 30 bytes, and the program must follow directly after
    // them.
    std::vector<uint8_t> params(16, 0);
    Put16(params, width);
    Put16(params, height);
    params.insert(params.end(), {1, 1});
    params.resize(params.size() + 8, 0);
    params.insert(params.end(), prog.begin(), prog.end());
    return FrameAround(params, true);
}

// A V5 frame padded with zeros to the 536 bytes of a V5 transfer.
inline std::vector<uint8_t> V5Transfer(const std::vector<Section>& sections) {
    std::vector<uint8_t> secs;
    for (size_t i = 0; i < sections.size(); ++i) {
        std::vector<uint8_t> s = SectionBytes(sections[i], false, static_cast<uint8_t>(i + 1));
        secs.insert(secs.end(), s.begin(), s.end());
    }
    std::vector<uint8_t> prog = {1, 1};
    // The header is 25 bytes here too, but the V5 length counts 24 of them.
    Put32(prog, 24 + static_cast<uint32_t>(secs.size()));
    prog.push_back(static_cast<uint8_t>(sections.size()));
    prog.resize(prog.size() + 18, 0);
    prog.insert(prog.end(), secs.begin(), secs.end());
    std::vector<uint8_t> f = FrameAround(prog, false);
    // This would also cut a longer frame: after 24 bytes of framing and 25 of header, the sections
    // may total at most 487 bytes.
    f.resize(536, 0);
    return f;
}

}  // namespace tooltest

#endif
