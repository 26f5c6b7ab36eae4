#include "string/utf8coder.h"

#include <cstddef>
#include <cstdint>

#include "string/gb2312_table.h"
#include "string/utf8_to_gb2312.h"

namespace {

const unsigned kReplacement = 0xFFFD;

// Table entry of a GB2312 pair, or -1 when the pair lies outside the table.
inline int EntryOfPair(unsigned lead, unsigned trail) {
    if (trail < 0xA1 || trail > 0xFE) {
        return -1;
    }
    int row;
    if (lead >= 0xA1 && lead <= 0xA9) {
        row = static_cast<int>(lead) - 0xA1;
    } else if (lead >= 0xB0 && lead <= 0xF7) {
        row = static_cast<int>(lead) - 0xA7;
    } else {
        return -1;
    }
    return row * GB2312_TABLE_ROW_CELLS + static_cast<int>(trail - 0xA1);
}

inline unsigned EntryValue(int entry) {
    return static_cast<unsigned>(gb2uTable[2 * entry]) << 8 | gb2uTable[2 * entry + 1];
}

// GB2312 pair of a table entry, first byte in the high half.
inline uint16_t PairOfEntry(int entry) {
    const int row = entry / GB2312_TABLE_ROW_CELLS;
    const unsigned lead = static_cast<unsigned>(row) + (entry <= GB2312_TABLE_LAST_LOW_ENTRY ? 0xA1 : 0xA7);
    const unsigned trail = static_cast<unsigned>(entry % GB2312_TABLE_ROW_CELLS) + 0xA1;
    return static_cast<uint16_t>(lead << 8 | trail);
}

// For every UCS-2 code point, the GB2312 pair of the first table entry that
// holds it (0 when none does). Derived from gb2uTable, so a lookup gives the
// same result as scanning the table from its start.
struct ReverseTable {
    uint16_t pair[0x10000];

    ReverseTable() noexcept : pair() {
        // Walking down and overwriting leaves the lowest entry for each value.
        for (int entry = GB2312_TABLE_ENTRIES - 1; entry >= 0; --entry) {
            pair[EntryValue(entry)] = PairOfEntry(entry);
        }
    }
};

// Writes the shortest UTF-8 form of cp (at most U+FFFF); returns its length.
inline size_t EncodeUtf8(unsigned cp, unsigned char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 3;
}

inline size_t Utf8Length(unsigned cp) { return cp < 0x80 ? 1 : (cp < 0x800 ? 2 : 3); }

}  // namespace

// Built on first use; the initialisation of a local static is thread-safe.
const uint16_t* gb2312::ReversePairs() noexcept {
    static const ReverseTable table;
    return table.pair;
}

void GBcode_Unicode(unsigned char* pout, unsigned char* pintput) {
    if (pout == nullptr) {
        return;
    }
    pout[0] = 0x00;
    pout[1] = 0x00;
    if (pintput == nullptr) {
        return;
    }
    const int entry = EntryOfPair(pintput[0], pintput[1]);
    if (entry < 0) {
        return;
    }
    pout[0] = gb2uTable[2 * entry];
    pout[1] = gb2uTable[2 * entry + 1];
}

void Unicode_GBcode(unsigned char* pout, unsigned char* pintput) {
    if (pout == nullptr) {
        return;
    }
    pout[0] = 0x00;
    pout[1] = 0x00;
    if (pintput == nullptr) {
        return;
    }
    const uint16_t pair = gb2312::ReversePairs()[static_cast<unsigned>(pintput[0]) << 8 | pintput[1]];
    pout[0] = static_cast<unsigned char>(pair >> 8);
    pout[1] = static_cast<unsigned char>(pair & 0xFF);
}

void UnicodeToUTF_8(unsigned char* pOut, unsigned char* pchar) {
    if (pOut == nullptr || pchar == nullptr) {
        return;
    }
    pOut[0] = static_cast<unsigned char>(0xE0 | (pchar[0] >> 4));
    pOut[1] = static_cast<unsigned char>(0x80 | ((pchar[0] & 0x0F) << 2) | (pchar[1] >> 6));
    pOut[2] = static_cast<unsigned char>(0x80 | (pchar[1] & 0x3F));
}

void UTF_8ToGB2312(unsigned char* pOut, int pOutLen, unsigned char* pText, int pLen) {
    if (pOut == nullptr || pOutLen <= 0) {
        return;
    }
    const size_t inLen = (pText == nullptr || pLen <= 0) ? 0 : static_cast<size_t>(pLen);
    // A character without a code gives 00 00 and the conversion goes on.
    const size_t j = gb2312::FromUtf8(pText, inLen, pOut, static_cast<size_t>(pOutLen),
                                      [](size_t, size_t, long, uint16_t&) { return true; });
    pOut[j] = 0x00;
}

void GB2312ToUTF_8(unsigned char* pOut, int pOutLen, unsigned char* pText, int pLen) {
    if (pOut == nullptr || pOutLen <= 0) {
        return;
    }
    const size_t inLen = (pText == nullptr || pLen <= 0) ? 0 : static_cast<size_t>(pLen);
    const size_t outLen = static_cast<size_t>(pOutLen);

    size_t i = 0;
    size_t j = 0;
    while (i < inLen) {
        const unsigned char b = pText[i];
        if (b < 0x80) {
            if (j + 1 >= outLen) {
                break;
            }
            pOut[j++] = b;
            ++i;
            continue;
        }
        unsigned cp = kReplacement;
        size_t used = 1;
        if (b >= 0xA1 && i + 1 < inLen) {
            // A first byte always takes the next byte with it.
            const int entry = EntryOfPair(b, pText[i + 1]);
            if (entry >= 0) {
                cp = EntryValue(entry);
            }
            used = 2;
        }
        if (j + Utf8Length(cp) >= outLen) {
            break;
        }
        j += EncodeUtf8(cp, pOut + j);
        i += used;
    }
    pOut[j] = 0x00;
}

bool is_str_utf8(const char* str, int length) {
    if (str == nullptr || length <= 0) {
        return false;
    }
    int expected = 0;
    bool allAscii = true;
    for (int k = 0; k < length; ++k) {
        const unsigned char c = static_cast<unsigned char>(str[k]);
        if (expected > 0) {
            if ((c & 0xC0) != 0x80) {
                return false;
            }
            --expected;
            allAscii = false;
            continue;
        }
        if (c < 0x80) {
            continue;
        }
        allAscii = false;
        if (c >= 0xFC && c <= 0xFD) {
            expected = 5;
        } else if (c >= 0xF8) {
            expected = 4;  // 0xF8..0xFB, and 0xFE, 0xFF
        } else if (c >= 0xF0) {
            expected = 3;
        } else if (c >= 0xE0) {
            expected = 2;
        } else if (c >= 0xC0) {
            expected = 1;
        } else {
            return false;
        }
    }
    return expected == 0 && !allAscii;
}
