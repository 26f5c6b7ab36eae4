#include "source_text.h"

#include <algorithm>
#include <cstdio>

namespace ledctl {
namespace {

const char kBom[] = "\xEF\xBB\xBF";

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

Utf8Char DecodeUtf8At(std::string_view text, size_t offset) {
    Utf8Char c;
    const unsigned char b = static_cast<unsigned char>(text[offset]);
    if (b < 0x80) {
        c.codePoint = b;
        return c;
    }
    size_t length;
    unsigned long cp;
    unsigned long minimum;
    if (b >= 0xC0 && b < 0xE0) {
        length = 2;
        cp = b & 0x1F;
        minimum = 0x80;
    } else if (b >= 0xE0 && b < 0xF0) {
        length = 3;
        cp = b & 0x0F;
        minimum = 0x800;
    } else if (b >= 0xF0 && b < 0xF8) {
        length = 4;
        cp = b & 0x07;
        minimum = 0x10000;
    } else {
        return c;  // a continuation byte or 0xF8..0xFF
    }
    for (size_t k = 1; k < length; ++k) {
        if (offset + k >= text.size() || !IsContinuation(static_cast<unsigned char>(text[offset + k]))) return c;
        cp = cp << 6 | (static_cast<unsigned char>(text[offset + k]) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return c;
    c.codePoint = static_cast<long>(cp);
    c.length = length;
    return c;
}

std::string CodePointName(long codePoint) {
    char buf[16];
    snprintf(buf, sizeof buf, "U+%04lX", static_cast<unsigned long>(codePoint));
    return buf;
}

SourceText::SourceText(const std::string& bytes) : m_bytes(bytes), m_bom(bytes.compare(0, 3, kBom) == 0) {
    m_lineStarts.push_back(m_bom ? 3 : 0);
    for (size_t i = 0; i < m_bytes.size(); ++i) {
        if (m_bytes[i] == '\n') m_lineStarts.push_back(i + 1);
    }
}

Position SourceText::At(size_t offset) const {
    offset = std::min(offset, m_bytes.size());
    const auto next = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    Position p;
    if (next == m_lineStarts.begin()) return p;  // inside the byte-order mark
    const size_t start = *(next - 1);
    p.line = static_cast<int>(next - m_lineStarts.begin());
    // Counting on from the last place asked for, when it lies on this line
    // before this one: places asked for in order cost one pass over a line,
    // however long it is.
    size_t i = start;
    if (m_cursor.line == p.line && m_cursorOffset >= start && m_cursorOffset <= offset) {
        i = m_cursorOffset;
        p.column = m_cursor.column;
    }
    while (i < offset) {
        i += DecodeUtf8At(m_bytes, i).length;
        ++p.column;
    }
    m_cursor = p;
    m_cursorOffset = i;
    return p;
}

}  // namespace ledctl
