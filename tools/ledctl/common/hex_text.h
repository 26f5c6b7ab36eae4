// Bytes written as hexadecimal text, as people paste them and as the
// plugin's log dumps frames: pairs of digits run together ("55AA00") or
// one byte a number with a 0x prefix ("0x55, 0xAA, 0x00"), separated or not
// by blanks, commas and line breaks, in either letter case.
#ifndef LEDCTL_HEX_TEXT_H
#define LEDCTL_HEX_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ledctl {

// Appends the bytes of text to out; false, with what is wrong and where
// ("line 2, column 7: 'G1' is not hexadecimal"), when text is anything else.
bool ReadHexText(std::string_view text, std::vector<uint8_t>& out, std::string& error);

// True when the text holds at least one byte and nothing but hexadecimal.
bool IsHexText(std::string_view text);

}  // namespace ledctl

#endif
