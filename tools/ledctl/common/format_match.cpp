/*
 * Reads a printed line back by its printf format and gives the bytes behind each conversion.
 * Tokens splits the format into literals and conversions, FormatPieces keeps them, and Matcher
 * walks tokens and text together by recursion, writing into the caller's FormatMatch as it goes.
 * Only a text conversion with another one after it tries several ends; a literal or a number has
 * one way to match. The fields are views into the text, which must outlive the match.
 */
#include "format_match.h"

namespace ledctl {
namespace {

using Piece = FormatPieces::Piece;
using Token = FormatPieces::Token;
constexpr size_t kMaxTokens = FormatPieces::kMaxTokens;

// The format as literals and conversions; false for a format this reader
// does not know (a conversion other than d, x, s, or too many of them).
bool Tokens(std::string_view format, Token* tokens, size_t& count) {
    count = 0;
    size_t literalStart = 0;
    auto push = [&](Token t) {
        if (count == kMaxTokens) return false;
        tokens[count++] = t;
        return true;
    };
    // "id %d, %s" becomes the literal "id ", a decimal, the literal ", " and a text. Literals
    // never stand side by side, so MatchText finds the whole tail in one token.
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (i > literalStart && !push({Piece::Literal, format.substr(literalStart, i - literalStart)})) return false;
        size_t j = i + 1;
        // Width and precision are passed over and not kept: %08x later takes any number of digits.
        // A length modifier, as in %ld, is not passed over and makes the format unknown.
        while (j < format.size() &&
               (format[j] == ' ' || format[j] == '.' || format[j] == '*' || (format[j] >= '0' && format[j] <= '9'))) {
            ++j;
        }
        if (j == format.size()) return false;
        const char conversion = format[j];
        const Piece piece = conversion == 's'   ? Piece::Text
                            : conversion == 'd' ? Piece::Decimal
                            : conversion == 'x' ? Piece::Hex
                                                : Piece::Literal;
        // Literal stands for an unknown conversion here, and %% is one of them.
        if (piece == Piece::Literal || !push({piece, {}})) return false;
        i = j;
        literalStart = j + 1;
    }
    if (literalStart < format.size()) return push({Piece::Literal, format.substr(literalStart)});
    return true;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

class Matcher {
public:
    Matcher(const FormatPieces& tokens, std::string_view text, int cutFrom, FormatMatch& m)
        : m_tokens(tokens), m_count(tokens.Count()), m_text(text), m_cutFrom(cutFrom), m_match(m) {}

    // field is the number of conversions matched so far, and so also the index of the next one.
    bool Match(size_t t, size_t pos, size_t field) {
        if (t == m_count) return pos == m_text.size();
        const Token& token = m_tokens[t];
        const std::string_view rest = m_text.substr(pos);
        switch (token.piece) {
            case Piece::Literal:
                if (SameBytes(rest.substr(0, token.literal.size()), token.literal)) {
                    return Match(t + 1, pos + token.literal.size(), field);
                }
                // The text may stop inside the literal: "do" left against "done" is a cut,
                // provided conversion cutFrom has already been matched.
                return CutAllowedAfter(field) && token.literal.substr(0, rest.size()) == rest && Cut(field);
            case Piece::Decimal:
            case Piece::Hex: {
                size_t end = pos;
                if (token.piece == Piece::Decimal && end < m_text.size() && m_text[end] == '-') ++end;
                const size_t digits = end;
                while (end < m_text.size() &&
                       (token.piece == Piece::Hex ? IsHex(m_text[end]) : (m_text[end] >= '0' && m_text[end] <= '9'))) {
                    ++end;
                }
                // Without a digit this passes only as a cut at the end of the text, perhaps behind
                // a lone '-', and the conversion is not counted.
                if (end == digits) return CutAllowedIn(field) && end == m_text.size() && Cut(field);
                return Field(field, pos, end) && Match(t + 1, end, field + 1);
            }
            case Piece::Text:
                return MatchText(t, pos, field);
        }
        return false;
    }

private:
    // The last text conversion takes as much as lets the literal after it end
    // the text; an earlier one as little as lets the rest match.
    bool MatchText(size_t t, size_t pos, size_t field) {
        const bool last = m_tokens.LastConversion(t);
        if (last) {
            const std::string_view tail = t + 1 < m_count ? m_tokens[t + 1].literal : std::string_view();
            const std::string_view rest = m_text.substr(pos);
            // The tail is compared at the end of the text, so "%s]" over "a]b]" gives "a]b".
            if (rest.size() >= tail.size() && rest.substr(rest.size() - tail.size()) == tail) {
                return Field(field, pos, m_text.size() - tail.size()) &&
                       Match(t + 1, m_text.size() - tail.size(), field + 1);
            }
            // A tail written in part stays in the field: "%s end" over "abc en" gives "abc en",
            // cut.
            return CutAllowedIn(field) && Field(field, pos, m_text.size()) && Cut(field + 1);
        }
        const std::string_view next = m_tokens[t + 1].piece == Piece::Literal ? m_tokens[t + 1].literal : "";
        // "%s %d" over "a b 7" first tries "a", fails at 'b' where a digit is needed, then goes on
        // to the next blank and takes "a b". Without a literal to search for, each end is tried in
        // turn.
        for (size_t end = pos; end <= m_text.size(); ++end) {
            if (!next.empty()) {
                end = m_text.find(next, end);
                if (end == std::string_view::npos) break;
            }
            if (Field(field, pos, end) && Match(t + 1, end, field + 1)) return true;
        }
        return CutAllowedIn(field) && Field(field, pos, m_text.size()) && Cut(field + 1);
    }

    // The text may end inside conversion number field, or in the literal
    // after the first field conversions.
    bool CutAllowedIn(size_t field) const { return static_cast<long>(field) >= m_cutFrom; }
    bool CutAllowedAfter(size_t fields) const { return static_cast<long>(fields) > m_cutFrom; }

    bool Field(size_t field, size_t from, size_t to) {
        m_match.fields[field] = m_text.substr(from, to - from);
        m_match.count = field + 1;
        return true;
    }

    bool Cut(size_t fields) {
        m_match.cut = true;
        m_match.count = fields;
        return true;
    }

    const FormatPieces& m_tokens;
    size_t m_count;
    std::string_view m_text;
    long m_cutFrom;
    FormatMatch& m_match;
};

}  // namespace

FormatPieces::FormatPieces(std::string_view format) {
    m_known = Tokens(format, m_tokens, m_count);
    if (!m_known) m_count = 0;
    // The first token after which only literals follow.
    m_lastConversion = 0;
    for (size_t i = 0; i < m_count; ++i) {
        if (m_tokens[i].piece != Piece::Literal) m_lastConversion = i;
    }
}

bool MatchFormat(const FormatPieces& format, std::string_view text, int cutFrom, FormatMatch& match) {
    // Only the fields below count are the match's: the others are left as they are.
    match.count = 0;
    match.cut = false;
    if (!format.Known()) return false;
    Matcher matcher(format, text, cutFrom, match);
    if (matcher.Match(0, 0, 0)) return true;
    // A failed try leaves the count of the fields it had filled.
    match.count = 0;
    match.cut = false;
    return false;
}

bool MatchFormat(std::string_view format, std::string_view text, int cutFrom, FormatMatch& match) {
    return MatchFormat(FormatPieces(format), text, cutFrom, match);
}

}  // namespace ledctl
