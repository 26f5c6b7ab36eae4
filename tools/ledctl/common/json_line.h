// A result as one line of JSON on standard output, as every command's
// --json writes it: no indentation, UTF-8 as it is, seconds to the
// millisecond.
#ifndef LEDCTL_JSON_LINE_H
#define LEDCTL_JSON_LINE_H

#include <json/json.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace ledctl {

// The object on one line, without the line's end.
std::string JsonLine(const Json::Value& value);

// A line of JSON written straight into a string, in JsonLine's form, every
// string escaped as printable_text.h escapes a text of several lines (its
// line feeds kept, as \n) in one pass: for many records, with no tree
// built for each. An object's keys go out in the order they are written:
// write them sorted byte by byte, as JsonCpp orders them, and the line is
// the one JsonLine writes of the same object with its strings escaped (keys
// are the writer's own names, in plain ASCII).
class JsonText {
public:
    explicit JsonText(std::string& out) : m_out(out) {}

    JsonText& Begin();  // an object
    JsonText& End();
    JsonText& BeginArray();
    JsonText& EndArray();
    JsonText& Key(std::string_view key);
    JsonText& String(std::string_view text);
    JsonText& StringOrNull(std::string_view text);  // null for an empty text
    JsonText& Null();
    JsonText& Bool(bool value);
    JsonText& Int(int64_t value);
    JsonText& UInt(uint64_t value);
    JsonText& Real(double value);  // to the thousandth, as JsonLine
    // A tree's value, its strings escaped the same way.
    JsonText& Value(const Json::Value& value);
    // An object of the tree with one more member (or a member replaced), in
    // its place by its key.
    JsonText& ValueWith(const Json::Value& object, std::string_view key, std::string_view text);
    // A value a JsonText wrote before.
    JsonText& Raw(std::string_view json);

private:
    void Separate();

    std::string& m_out;
    bool m_first = true;  // no value yet in the object or array being written
    bool m_afterKey = false;
};

}  // namespace ledctl

#endif
