// The dissector's name tables (tools/wireshark/ledscreen.lua) held to the
// core's rows (Tarvel/DisplayCodes.h): every difference as one message that
// names the entry.
#ifndef TESTS_TABLES_DISSECTOR_TABLES_H
#define TESTS_TABLES_DISSECTOR_TABLES_H

#include <string>
#include <vector>

namespace tables {

// EFFECT_NAMES of the Lua source: one table per generation (V5, V6), each
// the core's show codes of that generation with their names, and nothing else.
std::vector<std::string> CompareEffectNames(const std::string& luaSource);

// COLOUR_NAMES of the Lua source: the core's colour codes with their names,
// and nothing else.
std::vector<std::string> CompareColourNames(const std::string& luaSource);

}  // namespace tables

#endif
