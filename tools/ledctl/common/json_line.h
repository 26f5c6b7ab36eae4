// A result as one line of JSON on standard output, as every command's
// --json writes it: no indentation, UTF-8 as it is, seconds to the
// millisecond.
#ifndef LEDCTL_JSON_LINE_H
#define LEDCTL_JSON_LINE_H

#include <json/json.h>

#include <string>

namespace ledctl {

// The object on one line, without the line's end.
std::string JsonLine(const Json::Value& value);

}  // namespace ledctl

#endif
