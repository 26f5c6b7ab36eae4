/*
 * Writes a Json::Value as one line: no indentation, UTF-8 unescaped, reals to three decimals.
 */
#include "json_line.h"

namespace ledctl {

std::string JsonLine(const Json::Value& value) {
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    w["emitUTF8"] = true;
    w["precision"] = 3;
    w["precisionType"] = "decimal";
    return Json::writeString(w, value);
}

}  // namespace ledctl
