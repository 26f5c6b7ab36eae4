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
    std::string_view fields[kMaxFields];  // what each conversion wrote, in order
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
bool MatchFormat(std::string_view format, std::string_view text, int cutFrom, FormatMatch& match);

}  // namespace ledctl

#endif
