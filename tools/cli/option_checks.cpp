#include "option_checks.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <utility>

namespace cli {

bool ReadNumber(const std::string& text, long lo, long hi, long& out) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    long v = strtol(text.c_str(), nullptr, 10);
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ReadByteSize(const std::string& text, unsigned long long lo, unsigned long long hi, unsigned long long& out) {
    const size_t digits = text.find_first_not_of("0123456789");
    const size_t count = digits == std::string::npos ? text.size() : digits;
    if (count == 0 || count > 12 || (digits != std::string::npos && digits + 1 != text.size())) return false;
    unsigned shift = 0;
    if (digits != std::string::npos) {
        switch (text[digits]) {
            case 'K':
            case 'k':
                shift = 10;
                break;
            case 'M':
            case 'm':
                shift = 20;
                break;
            case 'G':
            case 'g':
                shift = 30;
                break;
            default:
                return false;
        }
    }
    const unsigned long long n = strtoull(text.substr(0, count).c_str(), nullptr, 10);
    if (n > (hi >> shift)) return false;
    const unsigned long long v = n << shift;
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

namespace {

// 1073741824 as "1G", 1500 as "1500".
std::string SizeWritten(unsigned long long bytes) {
    for (const auto& u : {std::make_pair(30u, 'G'), std::make_pair(20u, 'M'), std::make_pair(10u, 'K')}) {
        if (bytes != 0 && bytes % (1ull << u.first) == 0) return std::to_string(bytes >> u.first) + u.second;
    }
    return std::to_string(bytes);
}

}  // namespace

CLI::Validator ByteSize(unsigned long long lo, unsigned long long hi) {
    const std::string refusal =
        "not a size from " + SizeWritten(lo) + " to " + SizeWritten(hi) + " (bytes, or a number with K, M or G): ";
    return CLI::Validator(
        [lo, hi, refusal](std::string& value) {
            unsigned long long n = 0;
            if (!ReadByteSize(value, lo, hi, n)) return refusal + value;
            value = std::to_string(n);
            return std::string();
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
