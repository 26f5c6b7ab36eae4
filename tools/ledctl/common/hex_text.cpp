/*
 * Turns hexadecimal text into bytes, appended to the caller's vector. IsOffsetDump looks at the
 * first line that is not blank and decides for the whole text: either ReadDump follows the offsets
 * from line to line, or each line is read alone, as a log line of the plugin if it is one and else
 * as plain words. A Reader carries the output, the limit and the line number through all of these,
 * and the first failure ends the reading with its line and column. Bytes read before a failure
 * stay in the output.
 */
#include "hex_text.h"

#include "plugin_log_line.h"

namespace ledctl {
namespace {

// '\r' counts as blank, so lines ending in CR LF read like the others.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsSeparator(char c) { return IsBlank(c) || c == ','; }

int Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool AllHex(std::string_view s) {
    for (char c : s) {
        if (Digit(c) < 0) return false;
    }
    // An empty string has no digits and is refused, which "0x" words and pairs rely on.
    return !s.empty();
}

// A word of the text, for the refusal: at most 16 characters of it.
std::string Shown(std::string_view word) {
    std::string s(word.substr(0, 16));
    for (char& c : s) {
        // Bytes outside printable ASCII become '?', so a UTF-8 character cut at the 16th byte
        // leaves no broken sequence in the message.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    }
    return word.size() > 16 ? s + "..." : s;
}

std::string Hex(uint64_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    // The loop runs at least once, so that 0 gives "0x0".
    do {
        s.insert(s.begin(), kDigits[n % 16]);
        n /= 16;
    } while (n != 0);
    return "0x" + s;
}

// Digits run together, two a byte.
bool ReadPairs(std::string_view digits, std::vector<uint8_t>& out) {
    // Everything is checked before the first byte is appended, so a refused word leaves out as it
    // was.
    if (digits.empty() || digits.size() % 2 != 0 || !AllHex(digits)) return false;
    for (size_t k = 0; k < digits.size(); k += 2) {
        out.push_back(static_cast<uint8_t>(Digit(digits[k]) * 16 + Digit(digits[k + 1])));
    }
    return true;
}

// One word of plain text: "0x5", "0x55", "55AA01" or "55:aa:01".
bool ReadWord(std::string_view word, std::vector<uint8_t>& out) {
    // One or two digits may follow the prefix: "0x5" gives 5, while "0x55AA" is refused as more
    // than a byte.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        const std::string_view digits = word.substr(2);
        if (digits.size() > 2 || !AllHex(digits)) return false;
        int value = 0;
        for (char c : digits) value = value * 16 + Digit(c);
        out.push_back(static_cast<uint8_t>(value));
        return true;
    }
    if (word.find(':') == std::string_view::npos) return ReadPairs(word, out);
    // Bytes between colons: two digits each.
    const size_t before = out.size();
    size_t at = 0;
    while (true) {
        const size_t colon = word.find(':', at);
        const std::string_view part = word.substr(at, colon == std::string_view::npos ? colon : colon - at);
        if (part.size() != 2 || !ReadPairs(part, out)) {
            // The parts before the bad one were already appended: "55:aa:1" takes 55 and aa back
            // out.
            out.resize(before);
            return false;
        }
        if (colon == std::string_view::npos) return true;
        at = colon + 1;
    }
}

// The state shared by the ways of reading. Whoever walks the lines must raise lineNumber before
// reading one, as Fail reports it; columns are passed from 0 and reported from 1.
struct Reader {
    std::vector<uint8_t>& out;
    HexTextError& error;
    size_t limit;
    size_t lineNumber = 0;

    bool Fail(size_t column, std::string what) {
        error.line = lineNumber;
        error.column = column + 1;
        error.what = std::move(what);
        return false;
    }
    // The limit holds for all of out, including bytes the caller had in it before. It is tested
    // after a line's bytes are appended, so out may pass it by what that line gave.
    bool Room() {
        return out.size() <= limit ||
               Fail(0, "the text gives more than " + std::to_string(limit) + " bytes (--max-size)");
    }

    // Plain words from column from of line on.
    bool Plain(std::string_view line, size_t from) {
        size_t i = from;
        while (i < line.size()) {
            if (IsSeparator(line[i])) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < line.size() && !IsSeparator(line[end])) ++end;
            const std::string_view word = line.substr(i, end - i);
            if (!ReadWord(word, out)) {
                return Fail(i, "'" + Shown(word) + "' is not hexadecimal (pairs of digits, or 0x and a byte)");
            }
            i = end;
        }
        return Room();
    }

    // The plugin's whole log line of a frame or an answer: the dump inside
    // its brackets. The line may begin with the message's own prefix
    // ("[Func:57] - "), or with the record's head before it.
    bool LogLine(std::string_view line, bool& read) {
        // read tells whether the line was a dump of the plugin, the result whether reading went
        // well: true with read false means the caller should try plain words.
        read = false;
        if (line.find('[') == std::string_view::npos) return true;
        size_t from = 0;
        while (from != std::string_view::npos) {
            // The reader is tried at the start of the line and again behind each "] - ", so that a
            // head before the message does not hide it.
            const PluginLine l = ReadPluginLine(line.substr(from));
            if (l.event == PluginEvent::FrameDump || l.event == PluginEvent::AnswerDump) {
                read = true;
                // The line is cut at the end of the dump but not at its start, so that columns in
                // errors still count from the start of the whole line. l.text has to be a view
                // into line for these pointer differences to hold.
                return Plain(line.substr(0, static_cast<size_t>(l.text.data() + l.text.size() - line.data())),
                             static_cast<size_t>(l.text.data() - line.data()));
            }
            const size_t dash = line.find("] - ", from);
            from = dash == std::string_view::npos ? dash : dash + 4;
        }
        return true;
    }
};

// Where an offset of a dump's line ends: its digits, and the colon after
// them if there is one; 0 when the line begins with no offset.
size_t OffsetEnd(std::string_view line, bool& colon) {
    size_t end = 0;
    while (end < line.size() && Digit(line[end]) >= 0) ++end;
    colon = end < line.size() && line[end] == ':';
    // 16 digits are the most a uint64_t offset holds. Fewer than 4 are taken for data, so
    // "55:aa:01" is no offset.
    if (end < 4 || end > 16) return 0;
    const size_t after = end + (colon ? 1 : 0);
    return after == line.size() || IsBlank(line[after]) ? after : 0;
}

// True when the first line of text begins a dump with offsets: an offset
// with a colon, or one of zeros followed by more on its line.
bool IsOffsetDump(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
        if (line.empty() || line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        bool colon = false;
        const size_t offsetEnd = OffsetEnd(line, colon);
        if (offsetEnd == 0) return false;
        if (colon) return true;
        // Without a colon "55AA01FF 02" could as well be plain data, so only zeros count as a
        // first offset, and a line of nothing but zeros is left to plain reading.
        if (line.substr(0, offsetEnd).find_first_not_of('0') != std::string_view::npos) return false;
        return line.find_first_not_of(" \t\r", offsetEnd) != std::string_view::npos;
    }
    return false;
}

// Reads a dump whose offsets must follow on from each other. A line holding just an offset, as
// hexdump writes at the end, adds no bytes but is still checked against next.
bool ReadDump(Reader& r, std::string_view text) {
    uint64_t next = 0;  // the offset the next line must have
    bool first = true, repeat = false, blank = false;
    std::vector<uint8_t> last;  // the bytes of the line before
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++r.lineNumber;
        while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
        size_t indent = 0;
        while (indent < line.size() && IsBlank(line[indent])) ++indent;
        if (indent == line.size()) {
            blank = true;
            continue;
        }
        // The repeat is only noted here; how many lines it stands for shows at the next offset.
        if (line.substr(indent) == "*") {
            if (last.empty()) return r.Fail(indent, "'*' repeats no line of bytes before it");
            repeat = true;
            continue;
        }
        const std::string_view rest = line.substr(indent);
        bool colon = false;
        const size_t offsetEnd = OffsetEnd(rest, colon);
        if (offsetEnd == 0) {
            size_t e = 0;
            while (e < rest.size() && !IsBlank(rest[e])) ++e;
            return r.Fail(indent,
                          "'" + Shown(rest.substr(0, e)) + "' is no offset (each line of the dump begins with one)");
        }
        uint64_t offset = 0;
        for (size_t k = 0; k < offsetEnd - (colon ? 1 : 0); ++k) offset = offset * 16 + Digit(rest[k]);
        // The first offset may be any number, for a dump that starts inside a file. After a blank
        // line, offset 0 begins another dump, whose bytes are appended to those before; with a '*'
        // still open it does not.
        if (first || (blank && offset == 0 && !repeat)) {
            next = offset;
        } else if (repeat) {
            // The gap must be a whole number of lines: with 16 bytes a line, next 0x10 and offset
            // 0x40, it is 0x30, three copies. An offset at or below next is refused first, since
            // the unsigned difference would wrap.
            if (offset <= next || (offset - next) % last.size() != 0) {
                return r.Fail(indent, "offset " + Hex(offset) + " does not end a repeat of the " +
                                          std::to_string(last.size()) + "-byte line before '*' from " + Hex(next));
            }
            for (uint64_t n = (offset - next) / last.size(); n > 0; --n) {
                // Tested for each copy, as a large offset after '*' could ask for far more memory
                // than the limit. The last insert takes out past the limit, so Room fails with its
                // message.
                if (r.out.size() + last.size() > r.limit) {
                    r.out.insert(r.out.end(), last.begin(), last.end());
                    return r.Room();
                }
                r.out.insert(r.out.end(), last.begin(), last.end());
            }
            next = offset;
        } else if (offset != next) {
            return r.Fail(indent, "offset " + Hex(offset) + " where " + Hex(next) +
                                      " was expected (the dump has a gap or lines out of order)");
        }
        first = repeat = blank = false;
        // The bytes: up to an ASCII column, which hexdump -C puts between
        // bars and the others after two blanks or more.
        std::string_view bytes = rest.substr(0, rest.find("  |", offsetEnd));
        // hexdump -C also puts two blanks in the middle of its bytes, so a wide gap ends the bytes
        // only on lines without bars.
        const bool bars = bytes.size() != rest.size();
        size_t i = offsetEnd;
        while (i < bytes.size() && IsBlank(bytes[i])) ++i;
        std::vector<uint8_t> got;
        while (i < bytes.size()) {
            size_t e = i;
            while (e < bytes.size() && !IsBlank(bytes[e])) ++e;
            const std::string_view word = bytes.substr(i, e - i);
            // xxd groups its digits (two, four or more a group); the others
            // write each byte alone.
            const bool good = colon ? ReadPairs(word, got) : (word.size() == 2 && ReadPairs(word, got));
            if (!good) {
                return r.Fail(indent + i, "'" + Shown(word) + "' is not a byte of the dump (" +
                                              (colon ? "pairs of hexadecimal digits" : "two hexadecimal digits") + ")");
            }
            size_t gap = e;
            while (gap < bytes.size() && IsBlank(bytes[gap])) ++gap;
            // In "00000000: 55aa 0102  U..." reading stops behind 0102, where two blanks follow.
            // The blanks after the offset were skipped before the loop and do not count as such a
            // gap.
            if (!bars && (gap - e >= 2 || (gap > e && bytes[e] == '\t'))) break;  // the ASCII column
            i = gap;
        }
        r.out.insert(r.out.end(), got.begin(), got.end());
        if (!r.Room()) return false;
        next += got.size();
        // A line without bytes leaves last alone, as a later '*' needs a line to repeat and its
        // size is a divisor.
        if (!got.empty()) last.swap(got);
    }
    if (repeat) return r.Fail(0, "the '*' line before is followed by no offset to repeat it up to");
    return true;
}

}  // namespace

bool ReadHexText(std::string_view text, std::vector<uint8_t>& out, HexTextError& error, size_t limit) {
    error = HexTextError();
    Reader r{out, error, limit};
    // Tested first because plain reading would take the offsets of many dumps for data.
    if (IsOffsetDump(text)) return ReadDump(r, text);
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++r.lineNumber;
        bool logLine = false;
        if (!r.LogLine(line, logLine)) return false;
        if (!logLine && !r.Plain(line, 0)) return false;
    }
    return true;
}

bool ReadHexText(std::string_view text, std::vector<uint8_t>& out, std::string& error) {
    HexTextError e;
    // The limit is left at its default here, and error is written only on failure.
    if (ReadHexText(text, out, e)) return true;
    error = "line " + std::to_string(e.line) + ", column " + std::to_string(e.column) + ": " + e.what;
    return false;
}

bool IsHexText(std::string_view text) {
    std::vector<uint8_t> bytes;
    HexTextError error;
    // Blank text reads without an error, so at least one byte is asked for as well.
    return ReadHexText(text, bytes, error) && !bytes.empty();
}

}  // namespace ledctl
