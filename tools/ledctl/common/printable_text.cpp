#include "printable_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "source_text.h"

namespace ledctl {
namespace {

// A byte shown as it is: printable ASCII.
bool Plain(unsigned char b) { return b >= 0x20 && b < 0x7F; }

const char kHex[] = "0123456789abcdef";

void AppendByteEscape(unsigned char b, std::string& out) {
    const char e[4] = {'\\', 'x', kHex[b >> 4], kHex[b & 0xF]};
    out.append(e, 4);
}

void AppendCodePointEscape(long cp, std::string& out) {
    char buf[24];
    const int n = snprintf(buf, sizeof buf, "\\u%04lx", static_cast<unsigned long>(cp));
    out.append(buf, static_cast<size_t>(n));
}

// Where the run of plain bytes from i ends: eight bytes at a time while
// they are all plain (no byte below 0x20, none from 0x7F).
size_t PlainRunEnd(std::string_view text, size_t i) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    while (i + 8 <= text.size()) {
        uint64_t v;
        memcpy(&v, text.data() + i, 8);
        // A byte below 0x20, or from 0x7F (0x7F + 1 and every byte with its high bit), sets its high bit here.
        const uint64_t low = v - kOnes * 0x20, high = v + kOnes;
        if (((low | high | v) & kHigh) != 0) break;
        i += 8;
    }
    while (i < text.size() && Plain(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

// Printable's text, handed to piece in order: runs of bytes kept as they
// are, and each escape.
template <typename Piece>
void Walk(std::string_view text, bool keepLineFeeds, Piece piece) {
    size_t i = 0;
    std::string escape;
    while (i < text.size()) {
        const size_t run = PlainRunEnd(text, i);
        if (run > i) piece(text.substr(i, run - i));
        i = run;
        if (i == text.size()) return;
        const unsigned char b = static_cast<unsigned char>(text[i]);
        escape.clear();
        if (b == '\n' && keepLineFeeds) {
            piece(text.substr(i, 1));
            ++i;
            continue;
        }
        if (b == '\t' || b == '\n' || b == '\r') {
            escape = b == '\t' ? "\\t" : b == '\n' ? "\\n" : "\\r";
            ++i;
        } else if (b < 0x80) {
            AppendByteEscape(b, escape);
            ++i;
        } else {
            const Utf8Char c = DecodeUtf8At(text, i);
            if (c.codePoint < 0) {
                AppendByteEscape(b, escape);
            } else if (IsUnsafeCodePoint(c.codePoint)) {
                AppendCodePointEscape(c.codePoint, escape);
            } else {
                piece(text.substr(i, c.length));
            }
            i += c.length;
        }
        if (!escape.empty()) piece(escape);
    }
}

// Printable text in a JSON string: quotes and backslashes escaped, and the
// line feeds it keeps; nothing else it holds needs JsonCpp's escapes.
void AppendJsonEscaped(std::string_view s, std::string& out) {
    size_t from = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c != '"' && c != '\\' && c != '\n') continue;
        out.append(s.data() + from, i - from);
        out += c == '"' ? "\\\"" : c == '\\' ? "\\\\" : "\\n";
        from = i + 1;
    }
    out.append(s.data() + from, s.size() - from);
}

}  // namespace

bool IsUnsafeCodePoint(long cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

void AppendPrintable(std::string_view text, std::string& out, bool keepLineFeeds) {
    Walk(text, keepLineFeeds, [&out](std::string_view s) { out.append(s.data(), s.size()); });
}

std::string Printable(const std::string& text) {
    // Plain ASCII, as most text is, is given back as it is.
    if (PlainRunEnd(text, 0) == text.size()) return text;
    std::string out;
    out.reserve(text.size() + 8);
    AppendPrintable(text, out);
    return out;
}

void AppendJsonPrintable(std::string_view text, std::string& out) {
    out += '"';
    Walk(text, true, [&out](std::string_view s) { AppendJsonEscaped(s, out); });
    out += '"';
}

}  // namespace ledctl
