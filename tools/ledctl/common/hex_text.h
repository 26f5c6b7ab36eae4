// Bytes written as hexadecimal text, as people paste them and as the
// plugin's log dumps frames: pairs of digits run together ("55AA00"), one
// byte a number with a 0x prefix ("0x55, 0xAA, 0x00") or bytes between
// colons ("55:aa:00"), separated or not by blanks, commas and line breaks,
// in either letter case.
//
// A line may be one of the plugin's whole log lines of a frame or an
// answer ("... Send v6 Data[0x55, 0xAA, ...] orinal Date is [...] ..."): the
// dump inside its brackets is read (plugin_log_line.h knows the lines).
//
// A dump with offsets is read too: each line its offset, the bytes and
// perhaps an ASCII column, which is passed over. The forms:
//   xxd                        "00000010: 55aa 0102  U..."
//   od -A x -t x1              "000010 55 aa 01 02", "*", a last offset alone
//   hexdump -C                 "00000010  55 aa 01 02 ...  08 09  |U...|", "*"
//   tshark -x, Wireshark's Copy as Hex Dump
//                              "0010  55 aa 01 02   U..."
// Such a dump is told by its first line: an offset ending in a colon, or an
// offset of zeros followed by more. Each line's offset must be where the
// line before ended (a "*" line stands for the line before repeated up to
// the next offset); a gap is refused with its line. A blank line and then
// an offset of zero starts another dump (tshark -x, packet after packet).
#ifndef LEDCTL_HEX_TEXT_H
#define LEDCTL_HEX_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ledctl {

// What is wrong with a text and where: line and column from 1, the column
// counted in bytes.
struct HexTextError {
    size_t line = 0;
    size_t column = 0;
    std::string what;  // "'G1' is not hexadecimal (...)"
};

// The most bytes a text gives unless told otherwise ("*" lines of a dump
// repeat the line before, and could ask for any number of bytes).
constexpr size_t kHexTextLimit = size_t(64) << 20;

// Appends the bytes of text to out; false, with what is wrong and where,
// when text is anything else or would give more than limit bytes.
bool ReadHexText(std::string_view text, std::vector<uint8_t>& out, HexTextError& error, size_t limit = kHexTextLimit);

// The same, the error as "line 2, column 7: 'G1' is not hexadecimal ...".
bool ReadHexText(std::string_view text, std::vector<uint8_t>& out, std::string& error);

// True when the text holds at least one byte and nothing but hexadecimal.
bool IsHexText(std::string_view text);

}  // namespace ledctl

#endif
