// The word a user most likely meant: a mistyped command, option or key
// answered with "did you mean ...?".
#ifndef TOOLS_CLI_NEAREST_WORD_H
#define TOOLS_CLI_NEAREST_WORD_H

#include <cstddef>
#include <string>
#include <vector>

namespace cli {

// Edits (insert, delete, replace, swap two neighbours) from a to b; any
// number above limit once it is sure to be more than limit.
size_t EditDistance(const std::string& a, const std::string& b, size_t limit);

// The edits a word of that length may be away from what was meant: one for
// a word of up to four letters, two for a longer one.
size_t EditsAllowed(const std::string& word);

// The candidate nearest to word within EditsAllowed (the first of equals),
// or empty.
std::string Nearest(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace cli

#endif
