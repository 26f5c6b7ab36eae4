// GB2312 text as a screen receives it, decoded character by character.
//
// The decoder is glibc's iconv (the EUC-CN form of GB2312), independent of the
// plugin's own conversion table, so that the emulator reports what the bytes
// mean rather than what the plugin intended.
#ifndef LEDSCREEN_SIM_GB2312_TEXT_H
#define LEDSCREEN_SIM_GB2312_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ledsim {

constexpr uint32_t kReplacementChar = 0xFFFD;

// One character of the text: a single ASCII byte or a double-byte GB2312
// character. A byte that begins no valid character stands alone with
// codePoint U+FFFD and valid false.
struct TextChar {
    uint32_t codePoint = 0;
    size_t offset = 0;  // of its first byte in the text
    size_t bytes = 1;   // 1 or 2
    bool valid = true;
};

std::vector<TextChar> DecodeGb2312(const std::string& bytes);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, uint32_t codePoint);

// The text in UTF-8, each character decoded as DecodeGb2312 does.
std::string Gb2312ToUtf8(const std::string& bytes);

}  // namespace ledsim

#endif
