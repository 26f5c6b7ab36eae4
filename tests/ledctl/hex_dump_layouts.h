// Hexadecimal dumps written by hand in the layouts of the tools that write
// them (xxd, od -A x -t x1, hexdump -C, tshark -x, Wireshark's Copy as Hex
// Dump), 16 bytes a line, for the tests that read such dumps.
#ifndef TESTS_LEDCTL_HEX_DUMP_LAYOUTS_H
#define TESTS_LEDCTL_HEX_DUMP_LAYOUTS_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "wire_bytes.h"

namespace hexdump {

// Turns a byte buffer into dump text in one of five layouts. ByHand walks the buffer in rows of
// 16, builds the hex column byte by byte, then joins it to the row's offset and, where the layout
// has one, the printable text. The helpers keep no state. Ascii needs from + n to lie within the
// buffer, which ByHand ensures by cutting the last row to the bytes left.
inline std::string Ascii(const Bytes& b, size_t from, size_t n) {
    std::string s;
    for (size_t i = from; i < from + n; ++i) s += b[i] >= 0x20 && b[i] < 0x7F ? static_cast<char>(b[i]) : '.';
    return s;
}

inline std::string Hex2(uint8_t x) {
    char s[4];
    snprintf(s, sizeof s, "%02x", x);
    return s;
}

inline std::string Offset(size_t at, int digits) {
    char s[24];
    snprintf(s, sizeof s, "%0*zx", digits, at);
    return s;
}

enum class Layout { Xxd, Od, HexdumpC, TsharkX, WiresharkCopy };

// The layout each tool writes, 16 bytes a line.
inline std::string ByHand(Layout layout, const Bytes& b) {
    std::string s, before;
    bool starred = false;
    for (size_t at = 0; at < b.size(); at += 16) {
        const size_t n = std::min<size_t>(16, b.size() - at);
        const std::string bytes(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
        // Only a full row equal to the one before is folded, and a run of them gives a single
        // star: 48 zero bytes in Od give the row at 000000, a star, then the closing 000030.
        if ((layout == Layout::Od || layout == Layout::HexdumpC) && n == 16 && bytes == before) {
            if (!starred) s += "*\n";
            starred = true;
            continue;
        }
        starred = false;
        before = bytes;
        std::string hex;
        for (size_t i = 0; i < 16; ++i) {
            // Blanks stand in for the missing bytes of a short last row, so its text column stays
            // in line.
            const std::string pair = i < n ? Hex2(b[at + i]) : "  ";
            switch (layout) {
                case Layout::Xxd:
                    hex += pair + (i % 2 == 1 ? " " : "");
                    break;
                case Layout::HexdumpC:
                    hex += pair + (i == 7 ? "  " : " ");
                    break;
                default:
                    hex += pair + " ";
                    break;
            }
        }
        switch (layout) {
            case Layout::Xxd:
                s += Offset(at, 8) + ": " + hex + " " + Ascii(b, at, n) + "\n";
                break;
            case Layout::Od:
                s += Offset(at, 6);
                // Od has no text column to align, so its row is rebuilt from the n real bytes,
                // without the padding held in hex.
                for (size_t i = 0; i < n; ++i) s += " " + Hex2(b[at + i]);
                s += "\n";
                break;
            case Layout::HexdumpC:
                s += Offset(at, 8) + "  " + hex + " |" + Ascii(b, at, n) + "|\n";
                break;
            case Layout::TsharkX:
                s += Offset(at, 4) + "  " + hex + "  " + Ascii(b, at, n) + "\n";
                break;
            case Layout::WiresharkCopy:
                s += Offset(at, 4) + "   " + hex + "  " + Ascii(b, at, n) + "\n";
                break;
        }
    }
    if (layout == Layout::Od) s += Offset(b.size(), 6) + "\n";
    if (layout == Layout::HexdumpC) s += Offset(b.size(), 8) + "\n";
    return s;
}

}  // namespace hexdump

#endif
