// Connection strings: pairs ended by ";", case-insensitive keys.
#include <gtest/gtest.h>

#include <map>

#include "DevPlus/DevPlus_Utils.h"

namespace {

// One row of the table: the text to parse, the values GetValue must give, and the keys that must
// read as empty. Spaces are not trimmed, so " Port = 80 ;" stores " 80 " under " PORT " and leaves
// "PORT" empty.
struct ParseCase {
    const char* text;
    std::map<std::string, std::string> entries;  // upper-cased key -> value
    // GetValue answers an empty string for a key it does not hold, so "B=;" and a key that never
    // occurred look the same here.
    std::vector<std::string> absent;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ConnectStringParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ConnectStringParse, Entries) {
    const ParseCase& c = GetParam();
    CDevConnectString cs;
    // Parser answers true even for an empty string or text without a complete pair; what it
    // dropped shows only in the look-ups.
    EXPECT_TRUE(cs.Parser(c.text));
    for (const auto& kv : c.entries) EXPECT_EQ(cs.GetValue(kv.first), kv.second) << c.text << " " << kv.first;
    for (const std::string& key : c.absent) EXPECT_EQ(cs.GetValue(key), "") << c.text << " " << key;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ConnectStringParse,
    ::testing::Values(
        ParseCase{"", {}, {"CONNECT", "TARGET"}},
        ParseCase{"Target=10.0.0.1", {}, {"TARGET"}},
        ParseCase{"a=1;A=2;", {{"A", "2"}}, {}},
        ParseCase{"=1;B=;", {}, {"B", ""}},
        ParseCase{"K=a=b;", {{"K", "a=b"}}, {}},
        ParseCase{"junk;Port=80;", {{"PORT", "80"}}, {"JUNK"}},
        ParseCase{"CONNECT=TCP/IP;Target=192.168.1.20;Port=10000;",
                  {{"CONNECT", "TCP/IP"}, {"TARGET", "192.168.1.20"}, {"PORT", "10000"}}, {}},
        ParseCase{"Port=80;tail without end", {{"PORT", "80"}}, {"TAIL WITHOUT END"}},
        ParseCase{" Port = 80 ;", {{" PORT ", " 80 "}}, {"PORT"}},
        ParseCase{"a=1;a=;", {{"A", "1"}}, {}}));
// clang-format on

TEST(ConnectString, KeysAnyCaseValuesAsWritten) {
    CDevConnectString cs;
    cs.Parser("Port=80;Name=MiXeD;");
    for (const char* key : {"port", "PORT", "Port", "pOrT"}) EXPECT_EQ(cs.GetValue(key), "80") << key;
    EXPECT_EQ(cs.GetValue("name"), "MiXeD");
    EXPECT_EQ(cs.GetValue(""), "");
}

TEST(ConnectString, EachParseStartsAfresh) {
    CDevConnectString cs;
    cs.Parser("Port=80;");
    // Nothing is merged: after this call Port reads as empty, no longer as 80.
    cs.Parser("Target=1.2.3.4;");
    EXPECT_EQ(cs.GetValue("Port"), "");
    EXPECT_EQ(cs.GetValue("Target"), "1.2.3.4");
}

TEST(ConnectString, UpCaseTouchesOnlyLetters) {
    // The three bytes after the digits lie above 0x7f, as parts of a multi-byte character do, and
    // must come through unchanged.
    std::string s = "abz-AZ09\xe4\xb8\xad";
    StringUpCase(s);
    EXPECT_EQ(s, "ABZ-AZ09\xe4\xb8\xad");
}

}  // namespace
