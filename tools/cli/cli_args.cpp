/*
 * Checks option values strictly: the whole text must be valid, not just its beginning.
 */
#include "cli_args.h"

#include <arpa/inet.h>

#include <cstdlib>

namespace cli {

bool ReadNumber(const std::string& text, long lo, long hi, long& out) {
    // Nine digits give at most 999999999, which fits a 32-bit long, so strtol cannot overflow.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    long v = strtol(text.c_str(), nullptr, 10);
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

bool IsDottedIPv4(const std::string& text) {
    struct in_addr addr;
    return inet_pton(AF_INET, text.c_str(), &addr) == 1;
}

}  // namespace cli
