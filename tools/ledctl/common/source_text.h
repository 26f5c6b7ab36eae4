// A document's bytes as an editor shows them: line and column of a byte
// offset, and the characters one by one.
//
// Lines end at a line feed. Columns count characters (a well-formed UTF-8
// sequence is one character, any other byte one character of its own) from 1.
// A byte-order mark at the start of the text is not counted, as editors do
// not show it.
#ifndef LEDCTL_SOURCE_TEXT_H
#define LEDCTL_SOURCE_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ledctl {

struct Position {
    int line = 1;
    int column = 1;
};

// One UTF-8 character at text[offset]: its code point and length. A byte that
// begins no well-formed sequence (a continuation byte, a lead byte 0xF8 and
// above, a sequence cut short, an overlong form, a surrogate, a value above
// U+10FFFF) gives codePoint -1 and length 1.
struct Utf8Char {
    long codePoint = -1;
    size_t length = 1;
};
Utf8Char DecodeUtf8At(std::string_view text, size_t offset);

// "U+20AC"
std::string CodePointName(long codePoint);

class SourceText {
public:
    explicit SourceText(const std::string& bytes);

    const std::string& Bytes() const { return m_bytes; }
    bool HasByteOrderMark() const { return m_bom; }
    // Places asked for in the order of their offsets take one pass over the
    // text in all.
    Position At(size_t offset) const;

private:
    std::string m_bytes;
    bool m_bom;
    std::vector<size_t> m_lineStarts;
    mutable Position m_cursor{0, 0};  // the last place asked for
    mutable size_t m_cursorOffset = 0;
};

}  // namespace ledctl

#endif
