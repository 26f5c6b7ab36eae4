#include "json_line.h"

#include <cstdio>

#include "printable_text.h"
#include "source_text.h"

namespace ledctl {
namespace {

// JsonCpp escapes the C0 controls and passes every other byte on as it is.
// DEL, the C1 controls and the format characters that reorder a line are
// escaped here too, and a byte that is no UTF-8 becomes U+FFFD: none of them
// can be anywhere but inside a string, as JSON is ASCII outside its strings.
std::string Escaped(const std::string& json) {
    std::string out;
    out.reserve(json.size());
    for (size_t i = 0; i < json.size();) {
        const unsigned char b = static_cast<unsigned char>(json[i]);
        if (b < 0x7F) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        const Utf8Char c = DecodeUtf8At(json, i);
        if (c.codePoint < 0) {
            out += "\\ufffd";
        } else if (IsUnsafeCodePoint(c.codePoint)) {
            char buf[24];
            snprintf(buf, sizeof buf, "\\u%04lx", static_cast<unsigned long>(c.codePoint));
            out += buf;
        } else {
            out.append(json, i, c.length);
        }
        i += c.length;
    }
    return out;
}

Json::StreamWriterBuilder LineBuilder() {
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    w["emitUTF8"] = true;
    w["precision"] = 3;
    w["precisionType"] = "decimal";
    return w;
}

}  // namespace

std::string JsonLine(const Json::Value& value) { return Escaped(Json::writeString(LineBuilder(), value)); }

JsonLineWriter::JsonLineWriter() : m_writer(LineBuilder().newStreamWriter()) {}

void JsonLineWriter::Append(const Json::Value& value, std::string& out, bool stringsEscaped) {
    m_line.str(std::string());
    m_line.clear();
    m_writer->write(value, &m_line);
    const std::string line = m_line.str();
    out += stringsEscaped ? line : Escaped(line);
}

}  // namespace ledctl
