// ledctl against what a folder may hold: only a regular file is read (a
// FIFO, a device behind a symbolic link and a directory are refused by their
// kind, without waiting on them), each document within --max-size as it is
// read, standard input too; and every file name ledctl prints has its
// control characters escaped, so that a crafted name prints no line of its
// own and sends no escape sequence to the terminal.
#include <gtest/gtest.h>

#include <json/json.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document_files.h"
#include "json_line.h"
#include "json_lines.h"
#include "ledctl_fixtures.h"
#include "printable_text.h"
#include "run_command.h"
#include "standin_screen.h"

namespace {

const char kNamesScreen[] = "127.0.66.5";

// ledctl, ended after 20 s should it wait on something that never comes.
tooltest::SplitResult RunBounded(const std::vector<std::string>& args, const std::string& redirect = std::string()) {
    std::vector<std::string> bounded = {"20", LEDCTL_PATH};
    bounded.insert(bounded.end(), args.begin(), args.end());
    return tooltest::RunSplit("/usr/bin/timeout", bounded, redirect);
}

bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }
bool MakeDeviceLink(const std::string& path) { return symlink("/dev/zero", path.c_str()) == 0; }
bool MakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }
// A good document, made larger than 1 KiB by the blanks after it.
bool MakeLarge(const std::string& path) {
    std::ofstream(path, std::ios::binary) << tooltest::Document("AB") << std::string(2048, ' ');
    return true;
}

struct Hostile {
    const char* name;
    const char* file;
    bool (*make)(const std::string& path);
    const char* reason;
    const char* screen;  // the stand-in screen's address
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

class LedctlRefuses : public ::testing::TestWithParam<Hostile> {};

// check goes on past it; show and preview send nothing; each says why by name.
TEST_P(LedctlRefuses, WhatIsNoDocumentFileByNameAndAtOnce) {
    const Hostile& h = GetParam();
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string good = folder.Write("good.json", tooltest::Document("AB"));
    const std::string hostile = folder.Path() + "/" + h.file;
    ASSERT_TRUE(h.make(hostile));
    const std::string said = "ledctl: cannot read " + hostile + ": " + h.reason + "\n";

    const tooltest::SplitResult check = RunBounded({"check", "--max-size", "1K", hostile, good});
    EXPECT_EQ(check.status, 4) << check.err;
    EXPECT_EQ(check.err, said);
    EXPECT_EQ(check.out, good + ": accepted\n");

    screen::StandinScreen screen(h.screen);
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    const tooltest::SplitResult show = RunBounded({"show", "--max-size", "1K", "--target", h.screen, good, hostile});
    EXPECT_EQ(show.status, 4) << show.err;
    EXPECT_EQ(show.err, said);
    EXPECT_EQ(screen.Connections(), 0u) << "every document is read before anything is sent";

    const tooltest::SplitResult preview =
        RunBounded({"preview", "--max-size", "1K", hostile, "--png", folder.Path() + "/p.png"});
    EXPECT_EQ(preview.status, 4) << preview.err;
    EXPECT_EQ(preview.err, said);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Kinds, LedctlRefuses,
    ::testing::Values(Hostile{"Fifo", "pipe.json", MakeFifo, "not a regular file (a FIFO)", "127.0.66.1"},
                      Hostile{"LinkToDevZero", "zero.json", MakeDeviceLink, "not a regular file (a character device)",
                              "127.0.66.2"},
                      Hostile{"Directory", "folder.json", MakeDirectory, "not a regular file (a directory)",
                              "127.0.66.3"},
                      Hostile{"LargerThanMaxSize", "large.json", MakeLarge, "larger than 1 KiB (--max-size)",
                              "127.0.66.4"}),
    [](const ::testing::TestParamInfo<Hostile>& i) { return std::string(i.param.name); });
// clang-format on

TEST(LedctlReads, ASymbolicLinkToADocumentAndStandardInputWithinTheLimit) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string good = folder.Write("good.json", tooltest::Document("AB"));
    const std::string link = folder.Path() + "/link.json";
    ASSERT_EQ(symlink(good.c_str(), link.c_str()), 0);
    const tooltest::SplitResult linked = RunBounded({"check", link});
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_EQ(linked.out, link + ": accepted\n");

    // Endless input stops at the limit: the one given, or 16 MiB.
    const tooltest::SplitResult small = RunBounded({"check", "--max-size", "1K", "-"}, "< /dev/zero");
    EXPECT_EQ(small.status, 4);
    EXPECT_EQ(small.err, "ledctl: cannot read standard input: larger than 1 KiB (--max-size)\n");
    const tooltest::SplitResult standard = RunBounded({"check", "-"}, "< /dev/zero");
    EXPECT_EQ(standard.status, 4);
    EXPECT_EQ(standard.err, "ledctl: cannot read standard input: larger than 16 MiB (--max-size)\n");
    // A document of exactly the limit is taken.
    const std::string doc = tooltest::Document("AB");
    const tooltest::SplitResult exact =
        RunBounded({"check", "--max-size", std::to_string(doc.size()), "-"}, "< " + tooltest::ShellQuote(good));
    EXPECT_EQ(exact.status, 0) << exact.err;
    EXPECT_EQ(exact.out, "standard input: accepted\n");
}

TEST(PrintableText, EscapesWhatATerminalWouldObeyAndLeavesTheRest) {
    // clang-format off
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"plain.json", "plain.json"},
        {"a\tb\nc\rd.json", "a\\tb\\nc\\rd.json"},
        {"\x1b[2J\x07\x01.json", "\\x1b[2J\\x07\\x01.json"},
        {"del\x7f.json", "del\\x7f.json"},
        {"csi\xc2\x9b" "31m.json", "csi\\u009b31m.json"},          // U+009B, a C1 control
        {"txt.\xe2\x80\xae" "nosj", "txt.\\u202enosj"},            // U+202E turns the text round
        {"line\xe2\x80\xa8" "sep", "line\\u2028sep"},              // U+2028 breaks the line
        {"lone\x9b" "byte\xff.json", "lone\\x9bbyte\\xff.json"},   // bytes that are no UTF-8
        {"\xe4\xb8\xad\xe6\x96\x87.json", "\xe4\xb8\xad\xe6\x96\x87.json"},  // 中文 stays
        {"caf\xc3\xa9 back\\slash.json", "caf\xc3\xa9 back\\slash.json"},
        // Past long runs of plain bytes, read eight at a time, and at the ends of the plain range.
        {"0123456789abcdef\x1f.json", "0123456789abcdef\\x1f.json"},
        {"0123456789abcdef\x7f.json", "0123456789abcdef\\x7f.json"},
        {"0123456789abcdefgh\x80", "0123456789abcdefgh\\x80"},
        {"01234567 ~~~~~~~~ ~~~~~~~~\t", "01234567 ~~~~~~~~ ~~~~~~~~\\t"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const std::string shown = ledctl::Printable(c.text);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(ledctl::Printable(shown), shown) << "escaping escaped text changes nothing";
    }
    EXPECT_EQ(ledctl::DocumentLabel("-"), "standard input");
    EXPECT_EQ(ledctl::DocumentLabel("a\nb"), "a\\nb");
    // The JSON lines escape what JsonCpp passes on as it is.
    Json::Value v(Json::objectValue);
    v["document"] = "\x1b\x7f\xc2\x9b\xe2\x80\xae\xff\xe4\xb8\xad";
    EXPECT_EQ(ledctl::JsonLine(v), "{\"document\":\"\\u001b\\u007f\\u009b\\u202e\\ufffd\xe4\xb8\xad\"}");
}

// ledctl log's records, written straight into their line: the same line
// JsonLine writes of the tree whose every string is escaped line by line.
TEST(JsonText, WritesWhatJsonLineWritesOfTheEscapedTree) {
    const auto escapedLines = [](const std::string& text) {
        std::string out;
        for (size_t at = 0;;) {
            const size_t nl = text.find('\n', at);
            out += ledctl::Printable(text.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
            if (nl == std::string::npos) return out;
            out += '\n';
            at = nl + 1;
        }
    };
    const char* const texts[] = {"",
                                 "plain",
                                 "say \"hi\" \\ back",
                                 "two\nlines\n",
                                 "tab\tcr\r",
                                 "\x1b[2J\x07\x01\x7f",
                                 "\xc2\x9b\xe2\x80\xae\xe2\x80\xa8",
                                 "lone\x9b\xff",
                                 "\xe4\xb8\xad\xe6\x96\x87 caf\xc3\xa9",
                                 "\\x1b already escaped"};
    Json::Value tree(Json::objectValue), escaped(Json::objectValue);
    Json::Value list(Json::arrayValue), escapedList(Json::arrayValue);
    for (const char* t : texts) {
        list.append(t);
        escapedList.append(escapedLines(t));
    }
    for (Json::Value* v : {&tree, &escaped}) {
        (*v)["zeta"] = Json::Value();
        (*v)["count"] = static_cast<Json::UInt64>(18446744073709551615ull);
        (*v)["delta"] = static_cast<Json::Int64>(-42);
        (*v)["ms"] = 2000.0;
        (*v)["frac"] = 0.1515;
        (*v)["ok"] = false;
        (*v)["empty"] = Json::Value(Json::objectValue);
        (*v)["none"] = Json::Value(Json::arrayValue);
        (*v)["nested"]["b"]["key"] = 1;
    }
    tree["texts"] = list;
    escaped["texts"] = escapedList;
    std::string got;
    ledctl::JsonText(got).Value(tree);
    EXPECT_EQ(got, ledctl::JsonLine(escaped));

    // One member more, in its place among the sorted keys, whatever the place.
    for (const char* key : {"aaa", "frac", "mz", "zz"}) {
        Json::Value with = escaped;
        with[key] = escapedLines("the \x1b time");
        std::string line;
        ledctl::JsonText(line).ValueWith(tree, key, "the \x1b time");
        EXPECT_EQ(line, ledctl::JsonLine(with)) << key;
    }

    // Written member by member, arrays and objects within.
    std::string direct;
    ledctl::JsonText json(direct);
    json.Begin().Key("a").BeginArray().Int(1).String("x\ny").Null().Begin().End().EndArray();
    json.Key("b").StringOrNull("").Key("c").Real(0.5).Key("d").UInt(7).End();
    EXPECT_EQ(direct, "{\"a\":[1,\"x\\ny\",null,{}],\"b\":null,\"c\":0.5,\"d\":7}");
}

// A name made to print a verdict line of its own and to paint the terminal.
TEST(LedctlPrintsNames, WithTheirControlCharactersEscaped) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string crafted = "sign.json: accepted\n\x1b[2Jsign.json";
    const std::string path = folder.Write(crafted, "{\"params\": {\"width\": \"64\"}}");
    const std::string shown = folder.Path() + "/sign.json: accepted\\n\\x1b[2Jsign.json";

    const tooltest::SplitResult check = RunBounded({"check", path, path + "x"});
    EXPECT_EQ(check.status, 4);
    EXPECT_NE(check.out.find(shown + ":1:13: error: params.width: must be an integer"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find(shown + ": refused by the plugin"), std::string::npos) << check.out;
    EXPECT_EQ(check.err, "ledctl: cannot read " + shown + "x: No such file or directory\n");
    for (const std::string* printed : {&check.out, &check.err}) {
        EXPECT_EQ(printed->find('\x1b'), std::string::npos) << *printed;
        std::istringstream lines(*printed);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(line.rfind(shown, 0) == 0 || line.rfind("ledctl: cannot read " + shown, 0) == 0)
                << "a line of its own: " << line;
        }
    }

    // As JSON, the name is the file's own.
    const tooltest::SplitResult json = RunBounded({"check", "--json", path});
    EXPECT_EQ(json.status, 5);
    EXPECT_EQ(json.out.find('\x1b'), std::string::npos) << json.out;
    const std::vector<Json::Value> objects = tooltest::JsonLines(json.out);
    ASSERT_EQ(objects.size(), 1u) << json.out;
    EXPECT_EQ(objects[0]["document"].asString(), path);

    // The send report of show.
    screen::StandinScreen screen(kNamesScreen);
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    const tooltest::SplitResult show = RunBounded({"show", "--target", kNamesScreen, path});
    EXPECT_EQ(show.status, 5) << show.err;
    EXPECT_EQ(show.out.rfind(shown + " -> " + kNamesScreen + ": refused (", 0), 0u) << show.out;
    EXPECT_EQ(show.out.find('\x1b'), std::string::npos) << show.out;
}

}  // namespace
