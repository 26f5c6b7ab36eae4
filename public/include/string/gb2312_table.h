#ifndef STRING_GB2312_TABLE_H
#define STRING_GB2312_TABLE_H

// The GB2312 to UCS-2 table (generated into gb2312_table.cpp).
//
// 81 rows of 94 cells. Rows 0..8 hold the first bytes 0xA1..0xA9, rows 9..80
// the first bytes 0xB0..0xF7; the cell is the second byte - 0xA1. Entry
// index = row * 94 + cell; each entry is two bytes, the code point's high byte
// first. Cells without a character hold U+FFFD.

enum {
    GB2312_TABLE_ROW_CELLS = 94,
    GB2312_TABLE_ROWS = 81,
    GB2312_TABLE_ENTRIES = GB2312_TABLE_ROWS * GB2312_TABLE_ROW_CELLS,  // 7614
    GB2312_TABLE_BYTES = GB2312_TABLE_ENTRIES * 2,                      // 15228
    GB2312_TABLE_LAST_LOW_ENTRY = 9 * GB2312_TABLE_ROW_CELLS - 1        // 845, last cell of row A9
};

extern const unsigned char gb2uTable[GB2312_TABLE_BYTES];

#endif
