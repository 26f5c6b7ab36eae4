// Shared helpers of the configuration tests: small builders for configuration
// documents, and a device's address given as Connect gives it.
#ifndef TESTS_CONFIG_FIXTURES_H
#define TESTS_CONFIG_FIXTURES_H

#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "Tarvel/TarvelDevice.h"

// The address the device's log lines name, read from a connection string
// without starting anything.
inline void GiveAddress(CTarvelDevice& dev, const std::string& ip) {
    std::string url = "CONNECT=TCP/IP;Target=" + ip + ";Port=10000;";
    EXPECT_EQ(0, dev.ParseUrlParam(&url[0]));
}

namespace cfgdoc {

const VXPR_INT32 kCodeA = 0x04335385;
const VXPR_INT32 kCodeB = 0x04335017;

// {"params":{ body }}
inline std::string Params(const std::string& body) { return "{\"params\":{" + body + "}}"; }

// Screen size 64 x 32 and the protocol type, ready to be followed by more members.
inline std::string Head(const std::string& proto) {
    return "\"width\":64,\"height\":32,\"treatyTypeId\":\"" + proto + "\",";
}

inline std::string Contents(std::initializer_list<std::string> lines) {
    std::string s = "\"contents\":[";
    bool first = true;
    for (const std::string& l : lines) {
        if (!first) s += ",";
        s += l;
        first = false;
    }
    return s + "]";
}

// One "contents" entry: {"triggerShow":{ body }}
inline std::string Line(const std::string& triggerShowBody) { return "{\"triggerShow\":{" + triggerShowBody + "}}"; }

inline std::string Tag(int column, const std::string& text) {
    return "{\"column\":" + std::to_string(column) + ",\"tagText\":\"" + text + "\"}";
}

inline std::string Custom(int column, const std::string& text) {
    return "{\"column\":" + std::to_string(column) + ",\"customText\":\"" + text + "\"}";
}

// A font size and an area (the whole 64 x 32 screen of Head()) as members of
// "triggerShow", so that the line can be laid out; colour, when given, is a
// "color" member for "fontConfig".
inline std::string Placed(const std::string& colour = "", int size = 16) {
    return "\"fontConfig\":{" + colour + (colour.empty() ? "" : ",") + "\"size\":" + std::to_string(size) +
           "},\"textArea\":{\"x\":0,\"y\":0,\"regionWidth\":64,\"regionHeight\":32}";
}

// A complete document with one line.
inline std::string OneLine(const std::string& proto, const std::string& triggerShowBody,
                           const std::string& defaults = "") {
    return Params(Head(proto) + defaults + Contents({Line(triggerShowBody)}));
}

}  // namespace cfgdoc

#endif
