// Writes ledscreen_gb2312.lua, the dissector's GB2312 to Unicode table, from
// the plugin's own table (public/include/string/gb2312_table.cpp), so that the
// dissector reads a text exactly as the plugin converts it.
//
//   gen_gb2312_lua OUT.lua
#include <cstdio>
#include <fstream>
#include <iostream>

#include "string/gb2312_table.h"

namespace {

// The first byte of row r of the table: 0xA1..0xA9, then 0xB0..0xF7.
unsigned FirstByte(unsigned row) { return row < 9 ? 0xA1 + row : 0xB0 + (row - 9); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: gen_gb2312_lua OUT.lua\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    if (!out) {
        std::cerr << "gen_gb2312_lua: cannot write " << argv[1] << "\n";
        return 1;
    }
    out << "-- ledscreen_gb2312.lua: the GB2312 characters for ledscreen.lua, written by\n"
           "-- tools/wireshark/gen_gb2312_lua.cpp from the plugin's table\n"
           "-- (public/include/string/gb2312_table.cpp). Do not edit.\n"
           "--\n"
           "-- ROWS[first byte][second byte - 0xA0] is the code point of the pair, for the\n"
           "-- first bytes 0xA1..0xA9 and 0xB0..0xF7 and the second bytes 0xA1..0xFE; 0\n"
           "-- where GB2312 has no character. Loaded by ledscreen.lua from its own folder;\n"
           "-- as a plugin of its own it only returns the table.\n"
           "return {\n";
    char buf[16];
    for (unsigned row = 0; row < GB2312_TABLE_ROWS; ++row) {
        std::snprintf(buf, sizeof buf, "0x%02X", FirstByte(row));
        out << "  [" << buf << "] = {";
        for (unsigned cell = 0; cell < GB2312_TABLE_ROW_CELLS; ++cell) {
            const unsigned at = (row * GB2312_TABLE_ROW_CELLS + cell) * 2;
            unsigned cp = static_cast<unsigned>(gb2uTable[at]) << 8 | gb2uTable[at + 1];
            if (cp == 0xFFFD) cp = 0;
            if (cell % 12 == 0) out << "\n    ";
            std::snprintf(buf, sizeof buf, "0x%04X,", cp);
            out << buf;
        }
        out << "\n  },\n";
    }
    out << "}\n";
    return out.good() ? 0 : 1;
}
