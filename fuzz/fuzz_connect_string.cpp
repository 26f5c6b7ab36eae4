// Connection strings as the host hands them to Connect, through the parser
// only: nothing is started and nothing goes on the network.
//
// The pairs the parser finds are checked against a plain reading of the
// syntax: every text up to a ";" that holds a "=" is a pair, its key before
// the first "=", its value after it; pairs with an empty key or value are
// skipped; keys ignore letter case and a later pair wins. Text after the last
// ";" is no pair.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "DevPlus/DevPlus_Utils.h"
#include "dev/DEV_Types.h"
#include "fuzz_support.h"

namespace {

std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::map<std::string, std::string> Pairs(const std::string& text) {
    std::map<std::string, std::string> pairs;
    size_t start = 0;
    for (size_t semi; (semi = text.find(';', start)) != std::string::npos; start = semi + 1) {
        const std::string piece = text.substr(start, semi - start);
        const size_t eq = piece.find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == piece.size()) continue;
        pairs[Upper(piece.substr(0, eq))] = piece.substr(eq + 1);
    }
    return pairs;
}

std::string Get(const std::map<std::string, std::string>& pairs, const char* key) {
    auto it = pairs.find(Upper(key));
    return it == pairs.end() ? std::string() : it->second;
}

long long PortOf(const std::string& text) {
    errno = 0;
    long long v = strtoll(text.c_str(), nullptr, 10);
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : v);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The parser on its own, embedded zero bytes included.
    CDevConnectString parser;
    parser.Parser(text);
    const std::map<std::string, std::string> want = Pairs(text);
    for (const auto& kv : want) {
        if (parser.GetValue(kv.first) != kv.second || parser.GetValue(Lower(kv.first)) != kv.second) {
            fuzz::Fail("key [" + kv.first + "]: parser has [" + parser.GetValue(kv.first) + "], expected [" +
                       kv.second + "]");
        }
    }
    if (!parser.GetValue("").empty()) fuzz::Fail("the empty key has a value");
    // A key that cannot occur, since keys end at the first "=".
    if (!parser.GetValue("=").empty()) fuzz::Fail("a key holding \"=\" has a value");

    // The device's reading of it, as Connect starts it: the host's text ends
    // at its first zero byte.
    CTarvelDevice device;
    std::string url(text.c_str());
    const std::map<std::string, std::string> got = Pairs(url);
    const DEV_INT rc = device.ParseUrlParam(&url[0]);
    const TarvelDeviceState state = device.Snapshot();
    DEV_INT expected = 0;
    if (Get(got, "CONNECT") != "TCP/IP") {
        expected = DEV_ERR_PARAM_FORMAT;
    } else if (Get(got, "Target").empty() || Get(got, "Port").empty()) {
        expected = DEV_ERR_LOGIN_FAILED;
    }
    if (rc != expected)
        fuzz::Fail("ParseUrlParam answered " + std::to_string(rc) + ", expected " + std::to_string(expected));
    // The address is taken as soon as the transport is right, even when the port is missing.
    if (expected != DEV_ERR_PARAM_FORMAT && !Get(got, "Target").empty() && state.strDevIp != Get(got, "Target")) {
        fuzz::Fail("address [" + state.strDevIp + "], expected [" + Get(got, "Target") + "]");
    }
    if (rc == 0 && state.iPort != PortOf(Get(got, "Port"))) {
        fuzz::Fail("port " + std::to_string(state.iPort) + " from [" + Get(got, "Port") + "]");
    }
    return 0;
}
