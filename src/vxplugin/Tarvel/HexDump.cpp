/*
 * Turns bytes into upper-case hex text, one nibble at a time, in a buffer the caller has sized.
 */
#include "Tarvel/HexDump.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

size_t HexDumpInto(const uint8_t* pData, size_t uiLen, bool bFormatted, char* pOut) {
    char* p = pOut;
    for (size_t i = 0; i < uiLen; ++i) {
        const uint8_t b = pData[i];
        if (bFormatted) {
            *p++ = '0';
            *p++ = 'x';
        }
        *p++ = kHexDigits[b >> 4];
        *p++ = kHexDigits[b & 0x0F];
        // The last byte gets the separator too: 0A FF becomes "0x0A, 0xFF, ", 12 characters.
        if (bFormatted) {
            *p++ = ',';
            *p++ = ' ';
        }
    }
    *p = '\0';
    return static_cast<size_t>(p - pOut);
}
