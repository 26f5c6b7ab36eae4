/*
 * Lays out help rows: OptionHead builds the left part, and AppendHelpRow pads it and appends the
 * help text line by line.
 */
#include "option_help.h"

namespace cli {

void AppendHelpRow(std::string& out, const std::string& head, const char* text, size_t column) {
    std::string line = head;
    // With column 20, a head of 18 is padded to 20, while one of 19 grows to 21 to keep two
    // blanks.
    line.resize(head.size() + 2 <= column ? column : head.size() + 2, ' ');
    for (const char* p = text;; ++p) {
        if (*p == '\n' || *p == '\0') {
            out += line + "\n";
            if (*p == '\0') return;
            line.assign(column, ' ');
        } else {
            line += *p;
        }
    }
}

std::string OptionHead(const char* name, const char* alias, const char* valueName) {
    std::string head = "  ";
    if (alias != nullptr) head += std::string(alias) + ", ";
    head += name;
    if (valueName != nullptr) head += std::string(" ") + valueName;
    return head;
}

}  // namespace cli
