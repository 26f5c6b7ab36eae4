/*
 * Writes a result as one line of JSON in two ways: JsonLine serializes a finished tree and then
 * escapes what JsonCpp lets through, while JsonText appends piece by piece to a string its caller
 * owns. Each key and value goes through Separate, which decides on the comma from two flags,
 * m_first and m_afterKey. No stack of open objects is kept and nesting is not checked: callers
 * must pair each opening with its closing and put one value after each Key.
 */
#include "json_line.h"

#include <cstdio>

#include "printable_text.h"
#include "source_text.h"

namespace ledctl {
namespace {

constexpr unsigned kRealPrecision = 3;  // seconds to the millisecond

// JsonCpp escapes the C0 controls and passes every other byte on as it is.
// DEL, the C1 controls and the format characters that reorder a line are
// escaped here too, and a byte that is no UTF-8 becomes U+FFFD: none of them
// can be anywhere but inside a string, as JSON is ASCII outside its strings.
std::string Escaped(const std::string& json) {
    std::string out;
    out.reserve(json.size());
    for (size_t i = 0; i < json.size();) {
        const unsigned char b = static_cast<unsigned char>(json[i]);
        // 0x7F is left out of this branch on purpose, so that DEL reaches the check below along
        // with the bytes of longer characters.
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
    w["precision"] = kRealPrecision;
    w["precisionType"] = "decimal";
    return w;
}

}  // namespace

std::string JsonLine(const Json::Value& value) { return Escaped(Json::writeString(LineBuilder(), value)); }

// For {"a":1,"b":2}: Begin sets m_first, Key("a") clears it without a comma, the 1 only uses up
// m_afterKey, and Key("b") finds both flags false and writes the comma.
void JsonText::Separate() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first) m_out += ',';
    m_first = false;
}

JsonText& JsonText::Begin() {
    Separate();
    m_out += '{';
    m_first = true;
    return *this;
}

JsonText& JsonText::End() {
    m_out += '}';
    // The closed object is itself a value of whatever encloses it, so the next sibling needs a
    // comma even if this object was empty. That is why one flag serves any depth.
    m_first = false;
    return *this;
}

JsonText& JsonText::BeginArray() {
    Separate();
    m_out += '[';
    m_first = true;
    return *this;
}

JsonText& JsonText::EndArray() {
    m_out += ']';
    m_first = false;
    return *this;
}

JsonText& JsonText::Key(std::string_view key) {
    Separate();
    AppendJsonPrintable(key, m_out);
    m_out += ':';
    m_afterKey = true;
    return *this;
}

JsonText& JsonText::String(std::string_view text) {
    Separate();
    AppendJsonPrintable(text, m_out);
    return *this;
}

JsonText& JsonText::StringOrNull(std::string_view text) { return text.empty() ? Null() : String(text); }

JsonText& JsonText::Null() { return Raw("null"); }

JsonText& JsonText::Bool(bool value) { return Raw(value ? "true" : "false"); }

JsonText& JsonText::Int(int64_t value) {
    // The longest value, -9223372036854775808, has 20 characters, so the text and its terminator
    // fit.
    char buf[24];
    const int n = snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
    return Raw(std::string_view(buf, static_cast<size_t>(n)));
}

JsonText& JsonText::UInt(uint64_t value) {
    char buf[24];
    const int n = snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(value));
    return Raw(std::string_view(buf, static_cast<size_t>(n)));
}

JsonText& JsonText::Real(double value) {
    return Raw(Json::valueToString(value, kRealPrecision, Json::PrecisionType::decimalPlaces));
}

// Nothing is escaped or checked here, so json must be one complete value; an empty one would leave
// a key with nothing after its colon.
JsonText& JsonText::Raw(std::string_view json) {
    Separate();
    m_out.append(json.data(), json.size());
    return *this;
}

JsonText& JsonText::Value(const Json::Value& v) {
    switch (v.type()) {
        case Json::nullValue:
            return Null();
        case Json::intValue:
            return Int(v.asInt64());
        case Json::uintValue:
            return UInt(v.asUInt64());
        case Json::realValue:
            return Real(v.asDouble());
        case Json::booleanValue:
            return Bool(v.asBool());
        case Json::stringValue: {
            const char* begin = nullptr;
            const char* end = nullptr;
            // Taking both ends rather than a C string keeps text after an embedded NUL.
            v.getString(&begin, &end);
            return String(std::string_view(begin, static_cast<size_t>(end - begin)));
        }
        case Json::arrayValue:
            BeginArray();
            for (const Json::Value& item : v) Value(item);
            return EndArray();
        case Json::objectValue:
            Begin();
            for (auto it = v.begin(); it != v.end(); ++it) Key(it.name()).Value(*it);
            return End();
    }
    return Null();
}

// Merges the new member into keys that JsonCpp hands over sorted. With a and c in the object and b
// as key, a is written, c is the first name not below b, so b goes out before it. A member already
// called key is skipped in favour of text.
JsonText& JsonText::ValueWith(const Json::Value& object, std::string_view key, std::string_view text) {
    Begin();
    bool placed = false;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string name = it.name();
        if (!placed && std::string_view(name) >= key) {
            Key(key).String(text);
            placed = true;
        }
        if (name != key) Key(name).Value(*it);
    }
    // The key sorts after every member, or the object is empty.
    if (!placed) Key(key).String(text);
    return End();
}

}  // namespace ledctl
