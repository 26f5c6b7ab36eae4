#include "hex_text.h"

namespace ledctl {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

int Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Where(std::string_view text, size_t at) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// A word of the text, for the refusal: at most 16 characters of it.
std::string Shown(std::string_view word) {
    std::string s(word.substr(0, 16));
    for (char& c : s) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    }
    return word.size() > 16 ? s + "..." : s;
}

}  // namespace

bool ReadHexText(std::string_view text, std::vector<uint8_t>& out, std::string& error) {
    size_t i = 0;
    while (i < text.size()) {
        if (IsSeparator(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        const std::string_view word = text.substr(i, end - i);
        bool good = true;
        if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
            // One byte: one or two digits.
            const std::string_view digits = word.substr(2);
            int value = 0;
            good = digits.size() <= 2;
            for (size_t k = 0; good && k < digits.size(); ++k) {
                const int d = Digit(digits[k]);
                good = d >= 0;
                value = value * 16 + d;
            }
            if (good) out.push_back(static_cast<uint8_t>(value));
        } else {
            // Pairs of digits run together.
            good = word.size() % 2 == 0;
            for (size_t k = 0; good && k < word.size(); k += 2) {
                const int hi = Digit(word[k]), lo = Digit(word[k + 1]);
                good = hi >= 0 && lo >= 0;
                if (good) out.push_back(static_cast<uint8_t>(hi * 16 + lo));
            }
        }
        if (!good) {
            error = Where(text, i) + ": '" + Shown(word) + "' is not hexadecimal (pairs of digits, or 0x and a byte)";
            return false;
        }
        i = end;
    }
    return true;
}

bool IsHexText(std::string_view text) {
    std::vector<uint8_t> bytes;
    std::string error;
    return ReadHexText(text, bytes, error) && !bytes.empty();
}

}  // namespace ledctl
