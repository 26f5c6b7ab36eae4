// Reads a table constructor of a Lua source text, as the dissector writes its
// name tables: `local NAME = { [1] = "red", V5 = { ... }, ... }`. Keys are
// integers in brackets, strings in brackets or plain names; values are
// strings, integers or tables. Comments and the rest of the file are skipped.
// Enough Lua to hold those tables to the core's, not a Lua reader.
#ifndef TESTS_TABLES_LUA_TABLE_TEXT_H
#define TESTS_TABLES_LUA_TABLE_TEXT_H

#include <map>
#include <memory>
#include <string>

namespace luatext {

struct Value;

// A table's entries by key: an integer key is kept as its decimal text, a
// name or string key as itself.
using Table = std::map<std::string, Value>;

struct Value {
    enum class Kind { String, Integer, Table } kind = Kind::String;
    std::string text;              // a string, or an integer's decimal text
    std::shared_ptr<Table> table;  // for Kind::Table
};

// The constructor assigned to `local NAME = ...` in source, read into out.
// False, with error saying where (the line) and why, when there is no such
// assignment or its constructor is not of the form above.
bool ReadLocalTable(const std::string& source, const std::string& name, Table& out, std::string& error);

// The integer assigned to `local NAME = ...`; false with error otherwise.
bool ReadLocalInteger(const std::string& source, const std::string& name, long long& out, std::string& error);

}  // namespace luatext

#endif
