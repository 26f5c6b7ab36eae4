// Hex text of bytes for the log: "%02X" per byte, or "0x%02X, " per byte,
// built in one pass over the bytes.
#ifndef TARVEL_HEX_DUMP_H
#define TARVEL_HEX_DUMP_H

#include <cstddef>
#include <cstdint>

// Characters per byte of the two forms.
const size_t kHexPlainWidth = 2;      // "%02X"
const size_t kHexFormattedWidth = 6;  // "0x%02X, "

// Writes the text and a terminating zero to pOut, which holds at least
// uiLen * width + 1 characters; returns the length of the text.
size_t HexDumpInto(const uint8_t* pData, size_t uiLen, bool bFormatted, char* pOut);

#endif
