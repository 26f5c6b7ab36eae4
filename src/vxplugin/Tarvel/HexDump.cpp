// Hex text of a frame for the send log, built with one pass over the bytes.
#include "Tarvel/TextSender.h"

namespace TextSender {

namespace {

const char kHexDigits[] = "0123456789ABCDEF";
// "0x%02X, " is 8 characters, "%02X" is 2.
const size_t kFormattedWidth = 8;
const size_t kPlainWidth = 2;

}  // namespace

std::string HexDump(const UINT8* pData, size_t uiLen, bool bFormatted) {
    const size_t uiWidth = bFormatted ? kFormattedWidth : kPlainWidth;
    std::string strOut(uiLen * uiWidth, ' ');
    char* p = &strOut[0];
    for (size_t i = 0; i < uiLen; ++i) {
        const UINT8 b = pData[i];
        if (bFormatted) {
            *p++ = '0';
            *p++ = 'x';
        }
        *p++ = kHexDigits[b >> 4];
        *p++ = kHexDigits[b & 0x0F];
        if (bFormatted) {
            *p++ = ',';
            *p++ = ' ';
        }
    }
    return strOut;
}

}  // namespace TextSender
