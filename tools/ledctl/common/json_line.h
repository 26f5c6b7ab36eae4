// A result as one line of JSON on standard output, as every command's
// --json writes it: no indentation, UTF-8 as it is, seconds to the
// millisecond.
#ifndef LEDCTL_JSON_LINE_H
#define LEDCTL_JSON_LINE_H

#include <json/json.h>

#include <memory>
#include <sstream>
#include <string>

namespace ledctl {

// The object on one line, without the line's end.
std::string JsonLine(const Json::Value& value);

// JsonLine for many objects: one writer, the line appended to out.
// stringsEscaped: every string of the value is escaped already (as
// printable_text.h escapes), and the line needs no escaping of its own.
class JsonLineWriter {
public:
    JsonLineWriter();
    void Append(const Json::Value& value, std::string& out, bool stringsEscaped);

private:
    std::unique_ptr<Json::StreamWriter> m_writer;
    std::ostringstream m_line;
};

}  // namespace ledctl

#endif
