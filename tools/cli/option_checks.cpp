#include "option_checks.h"

#include <arpa/inet.h>

#include <cstdlib>

namespace cli {

bool ReadNumber(const std::string& text, long lo, long hi, long& out) {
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

CLI::Validator Number(long lo, long hi, const std::string& noun) {
    const std::string refusal = "not a " + noun + " from " + std::to_string(lo) + " to " + std::to_string(hi) + ": ";
    return CLI::Validator(
        [lo, hi, refusal](std::string& value) {
            long n = 0;
            return ReadNumber(value, lo, hi, n) ? std::string() : refusal + value;
        },
        std::string());
}

CLI::Validator DottedIPv4() {
    return CLI::Validator(
        [](std::string& value) {
            return IsDottedIPv4(value) ? std::string() : "not an IPv4 address in dotted form: " + value;
        },
        std::string());
}

CLI::Validator NonEmptyPath() {
    return CLI::Validator([](std::string& value) { return value.empty() ? std::string("empty path") : std::string(); },
                          std::string());
}

}  // namespace cli
