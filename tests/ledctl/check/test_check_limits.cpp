// ledctl check at its limits, as a user runs it: the characters without a
// GB2312 code it reports of one document (ten, then no more), the length of a
// value it quotes in a message (24 characters, then "..."), and which
// alignments it warns of for each show mode, with what --strict makes of the
// warning.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "json_lines.h"
#include "ledctl_fixtures.h"
#include "run_command.h"

namespace {

// What ledctl printed, with the document's name taken off every line: "1:161:
// error: ...", ": accepted".
std::vector<std::string> Said(const std::string& out, const std::string& path) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(at, end - at);
        if (line.compare(0, path.size(), path) == 0) line.erase(0, path.size());
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

std::string Repeated(const std::string& piece, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += piece;
    return s;
}

// A V6 document for a 256 x 32 screen, one line whose area holds 64 bytes of text.
std::string OneLine(const std::string& text, const std::string& showConfig = std::string()) {
    return "{\"params\":{\"width\":256,\"height\":32,\"treatyTypeId\":\"trt8\","
           "\"showConfig\":{\"showMode\":1,\"horAlign\":0},\"contents\":[{\"triggerShow\":{"
           "\"tagTexts\":[{\"column\":1,\"tagText\":\"" +
           text + "\"}],\"fontConfig\":{\"color\":{\"red\":255,\"green\":0,\"blue\":0},\"size\":16}," + showConfig +
           "\"textArea\":{\"x\":0,\"y\":0,\"regionWidth\":256,\"regionHeight\":32}}}]}}";
}

const char kEuro[] = "\xE2\x82\xAC";  // U+20AC: no GB2312 code

struct CapCase {
    size_t characters;  // without a GB2312 code, one after the other
    size_t reported;
};

void PrintTo(const CapCase& c, std::ostream* os) { *os << c.characters << " characters"; }

class CheckCharacterCap : public ::testing::TestWithParam<CapCase> {};

// Each character is an error of its own up to the tenth; those after it go unsaid.
TEST_P(CheckCharacterCap, ReportsTheFirstTen) {
    const CapCase& c = GetParam();
    const tooltest::TempFolder folder;
    const std::string doc = OneLine(Repeated(kEuro, c.characters));
    const std::string path = folder.Write("doc.json", doc);
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"check", path});
    EXPECT_EQ(r.status, 5) << r.out << r.err;

    std::vector<std::string> expected;
    const size_t text = doc.find(kEuro);
    for (size_t k = 1; k <= c.reported; ++k) {
        expected.push_back(":1:" + std::to_string(text + k) +
                           ": error: params.contents[0].triggerShow.tagTexts[0].tagText: '\xE2\x82\xAC' (U+20AC), "
                           "character " +
                           std::to_string(k) +
                           " of the text, has no GB2312 code; the plugin cuts the document here and refuses it");
    }
    expected.push_back(": refused by the plugin (SetRemoteConfig returned -1, code 0x04335385)");
    EXPECT_EQ(Said(r.out, path), expected) << r.out;

    const tooltest::SplitResult j = tooltest::RunSplit(LEDCTL_PATH, {"check", "--json", path});
    const std::vector<Json::Value> objects = tooltest::JsonLines(j.out);
    ASSERT_EQ(objects.size(), 1u) << j.out;
    EXPECT_EQ(objects[0]["errors"].asUInt64(), c.reported);
    EXPECT_EQ(objects[0]["diagnostics"].size(), c.reported);
    EXPECT_EQ(objects[0]["verdict"].asString(), "refused");
}

INSTANTIATE_TEST_SUITE_P(AtAndPastTheCap, CheckCharacterCap,
                         ::testing::Values(CapCase{9, 9}, CapCase{10, 10}, CapCase{11, 10}, CapCase{25, 10}),
                         [](const ::testing::TestParamInfo<CapCase>& i) {
                             return std::to_string(i.param.characters) + "Characters";
                         });

struct QuoteCase {
    const char* name;
    std::string value;   // the string given for params.width, without its quotes
    std::string quoted;  // what the message quotes of it
};

void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }

class CheckQuotedValue : public ::testing::TestWithParam<QuoteCase> {};

// A value is quoted up to 24 characters (its quotes count), as written;
// one longer is cut there and "..." follows.
TEST_P(CheckQuotedValue, UpToTwentyFourCharacters) {
    const QuoteCase& c = GetParam();
    const tooltest::TempFolder folder;
    std::string doc = OneLine("AB");
    const std::string width = "\"width\":256";
    doc.replace(doc.find(width), width.size(), "\"width\":\"" + c.value + "\"");
    const std::string path = folder.Write("doc.json", doc);
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"check", path});
    EXPECT_EQ(r.status, 5) << r.out << r.err;
    EXPECT_EQ(Said(r.out, path),
              (std::vector<std::string>{":1:12: error: params.width: must be an integer, not a string (" + c.quoted +
                                            "); the plugin refuses the document (code 0x04335385)",
                                        ": refused by the plugin (SetRemoteConfig returned -1, code 0x04335385)"}))
        << r.out;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lengths, CheckQuotedValue, ::testing::Values(
    QuoteCase{"TwentyFour", std::string(22, 'a'), "\"" + std::string(22, 'a') + "\""},
    QuoteCase{"TwentyFive", std::string(23, 'a'), "\"" + std::string(23, 'a') + "..."},
    QuoteCase{"TwentyFourOfThreeBytes", Repeated("\xE4\xB8\xAD", 22), "\"" + Repeated("\xE4\xB8\xAD", 22) + "\""},
    QuoteCase{"TwentyFiveOfThreeBytes", Repeated("\xE4\xB8\xAD", 23), "\"" + Repeated("\xE4\xB8\xAD", 23) + "..."}),
    [](const ::testing::TestParamInfo<QuoteCase>& i) { return std::string(i.param.name); });
// clang-format on

struct AlignCase {
    const char* name;
    const char* showMode;  // the line's own; empty: none, the document's default is defaultMode
    int horAlign;
    int defaultMode;
    bool warned;
};

void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class CheckAlignment : public ::testing::TestWithParam<AlignCase> {};

// Only a static line is aligned: a centred or right-aligned line in any other
// mode is warned of, and under --strict the warning refuses the document.
TEST_P(CheckAlignment, WarnedOfUnlessStatic) {
    const AlignCase& c = GetParam();
    const tooltest::TempFolder folder;
    const std::string own = *c.showMode != '\0' ? std::string("\"showMode\":") + c.showMode + "," : std::string();
    std::string doc = OneLine("AB", "\"showConfig\":{" + own + "\"horAlign\":" + std::to_string(c.horAlign) + "},");
    const std::string defaults = "\"showConfig\":{\"showMode\":1,";
    doc.replace(doc.find(defaults), defaults.size(),
                "\"showConfig\":{\"showMode\":" + std::to_string(c.defaultMode) + ",");
    const std::string path = folder.Write("doc.json", doc);
    const size_t key = doc.find("\"horAlign\"", doc.find("triggerShow"));

    const std::string warning = ":1:" + std::to_string(key + 1) +
                                ": warning: params.contents[0].triggerShow.showConfig.horAlign: only static lines "
                                "(show mode 1) are aligned; the plugin draws this one from its area's left edge";
    const tooltest::SplitResult plain = tooltest::RunSplit(LEDCTL_PATH, {"check", path});
    const tooltest::SplitResult strict = tooltest::RunSplit(LEDCTL_PATH, {"check", "--strict", path});
    if (c.warned) {
        EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
        EXPECT_EQ(Said(plain.out, path), (std::vector<std::string>{warning, ": accepted, 1 warning"}));
        EXPECT_EQ(strict.status, 5) << strict.out << strict.err;
        EXPECT_EQ(Said(strict.out, path), (std::vector<std::string>{warning, ": refused under --strict: 1 warning"}));
    } else {
        EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
        EXPECT_EQ(Said(plain.out, path), std::vector<std::string>{": accepted"});
        EXPECT_EQ(strict.status, 0) << strict.out << strict.err;
        EXPECT_EQ(Said(strict.out, path), std::vector<std::string>{": accepted"});
    }
    const tooltest::SplitResult j = tooltest::RunSplit(LEDCTL_PATH, {"check", "--strict", "--json", path});
    const std::vector<Json::Value> objects = tooltest::JsonLines(j.out);
    ASSERT_EQ(objects.size(), 1u) << j.out;
    EXPECT_EQ(objects[0]["verdict"].asString(), c.warned ? "refused" : "accepted");
    EXPECT_EQ(objects[0]["warnings"].asUInt64(), c.warned ? 1u : 0u);
    EXPECT_TRUE(objects[0]["plugin"]["accepted"].asBool());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ModesAndAlignments, CheckAlignment, ::testing::Values(
    //        name                    line's mode  horAlign  default mode  warned
    AlignCase{"StaticLeft",           "1",         0,        1,            false},
    AlignCase{"StaticCentre",         "1",         1,        1,            false},
    AlignCase{"StaticRight",          "1",         2,        1,            false},
    AlignCase{"FlashLeft",            "6",         0,        1,            false},
    AlignCase{"FlashCentre",          "6",         1,        1,            true},
    AlignCase{"FlashRight",           "6",         2,        1,            true},
    AlignCase{"RightMovingLeft",      "16",        0,        1,            false},
    AlignCase{"RightMovingCentre",    "16",        1,        1,            true},
    AlignCase{"RightMovingRight",     "16",        2,        1,            true},
    AlignCase{"UpCentre",             "15",        1,        1,            true},
    AlignCase{"DownRight",            "17",        2,        1,            true},
    AlignCase{"DefaultStaticCentre",  "",          1,        1,            false},
    AlignCase{"DefaultMovingLeft",    "",          0,        16,           false},
    AlignCase{"DefaultMovingCentre",  "",          1,        16,           true},
    AlignCase{"DefaultMovingRight",   "",          2,        16,           true},
    AlignCase{"OwnStaticOverMoving",  "1",         2,        16,           false}),
    [](const ::testing::TestParamInfo<AlignCase>& i) { return std::string(i.param.name); });
// clang-format on

}  // namespace
