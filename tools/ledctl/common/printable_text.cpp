#include "printable_text.h"

#include <cstdio>

#include "source_text.h"

namespace ledctl {
namespace {

// A byte shown as it is: printable ASCII.
bool Plain(unsigned char b) { return b >= 0x20 && b < 0x7F; }

void AppendEscape(const char* format, unsigned long value, std::string& out) {
    char buf[24];
    snprintf(buf, sizeof buf, format, value);
    out += buf;
}

}  // namespace

bool IsUnsafeCodePoint(long cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

std::string Printable(const std::string& text) {
    // Plain ASCII, as most text is, is given back as it is.
    size_t i = 0;
    while (i < text.size() && Plain(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size()) return text;
    std::string out(text, 0, i);
    out.reserve(text.size() + 8);
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (Plain(b)) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        if (b == '\t' || b == '\n' || b == '\r') {
            out += b == '\t' ? "\\t" : b == '\n' ? "\\n" : "\\r";
            ++i;
            continue;
        }
        if (b < 0x80) {
            AppendEscape("\\x%02lx", b, out);
            ++i;
            continue;
        }
        const Utf8Char c = DecodeUtf8At(text, i);
        if (c.codePoint < 0) {
            AppendEscape("\\x%02lx", b, out);
        } else if (IsUnsafeCodePoint(c.codePoint)) {
            AppendEscape("\\u%04lx", static_cast<unsigned long>(c.codePoint), out);
        } else {
            out.append(text, i, c.length);
        }
        i += c.length;
    }
    return out;
}

}  // namespace ledctl
