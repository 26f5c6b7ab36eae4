// A line read back with the printf format that wrote it: which bytes each
// conversion wrote. The readers of the plugin's log read its lines with the
// formats of its own catalogue (utils/log_lines.h) this way, so that no
// format is typed a second time.
#ifndef LEDCTL_FORMAT_MATCH_H
#define LEDCTL_FORMAT_MATCH_H

#include <cstddef>
#include <string_view>

namespace ledctl {

struct FormatMatch {
    static constexpr size_t kMaxFields = 6;
    std::string_view fields[kMaxFields];  // what each conversion wrote, in order (the first count)
    size_t count = 0;                     // conversions matched
    bool cut = false;                     // the text ended before the format did
};

// Whether format could have written text. Every byte of the format but its
// conversions stands for itself; %d is a decimal number, %x (with a width,
// %08x) hexadecimal digits, and %s, "% s" and %.*s any text: as little as
// lets the rest match, but the last one as much (the rest then ends the
// text). A text may end inside the format, from the conversion numbered
// cutFrom (from 0) on, and then matches as far as it goes (the logging
// library cuts long lines), the conversion it ends in taking what is left;
// kNeverCut: the whole format.
constexpr int kNeverCut = 1 << 30;

// Whether a and b hold the same bytes: for the short literals of a format,
// which every line of a log is held to, compared in place.
inline bool SameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}
bool MatchFormat(std::string_view format, std::string_view text, int cutFrom, FormatMatch& match);

// A format taken apart once into its literals and conversions, for reading
// many lines with it: MatchFormat(FormatPieces(format), ...) reads as
// MatchFormat(format, ...) does, without taking the format apart each time.
class FormatPieces {
public:
    enum class Piece : unsigned char { Literal, Text, Decimal, Hex };
    struct Token {
        Piece piece;
        std::string_view literal;  // Literal only
    };
    static constexpr size_t kMaxTokens = 2 * FormatMatch::kMaxFields + 1;

    FormatPieces() = default;
    // The view must outlive the pieces (a format of the catalogue does).
    explicit FormatPieces(std::string_view format);

    bool Known() const { return m_known; }  // false: a conversion this reader does not know, or too many
    size_t Count() const { return m_count; }
    const Token& operator[](size_t i) const { return m_tokens[i]; }
    // Whether no conversion follows token i.
    bool LastConversion(size_t i) const { return i >= m_lastConversion; }

private:
    Token m_tokens[kMaxTokens] = {};
    size_t m_count = 0;
    size_t m_lastConversion = 0;
    bool m_known = false;
};

bool MatchFormat(const FormatPieces& format, std::string_view text, int cutFrom, FormatMatch& match);

}  // namespace ledctl

#endif
