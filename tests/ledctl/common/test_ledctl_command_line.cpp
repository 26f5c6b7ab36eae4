// ledctl's command line as a user meets it: the usage forms it takes, a
// usage error as one line and a pointer to the help (status 2, nothing on
// standard output), the help of each command, results on standard output and
// what goes wrong on standard error, and a standard output that cannot be
// written (status 7).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "json_lines.h"
#include "ledctl_fixtures.h"
#include "run_command.h"
#include "standin_screen.h"

namespace {

// A wrong command line and the exact refusal it must produce.
struct UsageCase {
    const char* name;
    // What follows the program name; the empty list in NoCommand runs ledctl bare.
    std::vector<std::string> args;
    // The text between "ledctl: " and the end of the first line, compared in full, suggestions
    // such as "(did you mean check?)" included.
    const char* problem;
    const char* help;  // the command line whose --help the refusal points to
};

// GoogleTest calls this to print a failing parameter. It is found through the type's own
// namespace, so it has to stay beside the type.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class LedctlUsageError : public ::testing::TestWithParam<UsageCase> {};

// Each row runs the real program with the two output streams kept apart, because the stream a
// message goes to is part of what is tested.
TEST_P(LedctlUsageError, OneLineAndAPointerToTheHelp) {
    const UsageCase& c = GetParam();
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, c.args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "");
    // Compares the whole of standard error, so an extra line fails too. For NoCommand it must read
    // "ledctl: no command given", then "Try 'ledctl --help' for more information.", each ended by
    // a newline.
    EXPECT_EQ(r.err, std::string("ledctl: ") + c.problem + "\nTry '" + c.help + " --help' for more information.\n");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, LedctlUsageError,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "no command given", "ledctl"},
        UsageCase{"UnknownCommand", {"paint"}, "unknown command: paint", "ledctl"},
        UsageCase{"MistypedCommand", {"chek", "a.json"}, "unknown command: chek (did you mean check?)", "ledctl"},
        UsageCase{"HelpOfNoCommand", {"help", "stauts"}, "unknown command: stauts (did you mean status?)", "ledctl"},
        UsageCase{"HelpOfTwoCommands", {"help", "show", "log"}, "help takes one command, not log", "ledctl"},
        UsageCase{"FlagWithAValue", {"keys", "--json=false"}, "option '--json' doesn't take a value", "ledctl keys"},
        UsageCase{"FlagWithAnEmptyValue", {"keys", "--json="}, "option '--json' doesn't take a value", "ledctl keys"},
        UsageCase{"StrictWithAValue", {"check", "--strict=maybe", "a.json"}, "option '--strict' doesn't take a value",
                  "ledctl check"},
        UsageCase{"VerboseWithAValue", {"--verbose=1", "keys"}, "option '--verbose' doesn't take a value",
                  "ledctl keys"},
        UsageCase{"PluginOfACommandThatLoadsNone", {"--plugin", "x.so", "decode", "a.bin"},
                  "--plugin is not an option of decode: it reads files alone and loads no plugin", "ledctl decode"},
        UsageCase{"ColourOfNoKind", {"--color=blue", "keys"}, "--color: expected auto, always or never, got blue",
                  "ledctl keys"},
        UsageCase{"VerboseOfACommandThatLoadsNone", {"log", "-v"},
                  "-v/--verbose is not an option of log: it reads files alone and loads no plugin", "ledctl log"},
        UsageCase{"UnknownOption", {"--colour", "keys"}, "unknown option: --colour (did you mean --color?)",
                  "ledctl keys"},
        UsageCase{"UnknownOptionOfACommand", {"status", "--tagret=127.0.64.1"}, "unknown option: --tagret (did you mean --target?)",
                  "ledctl status"},
        UsageCase{"OptionOfAnotherCommand", {"check", "--wait", "3", "a.json"}, "--wait belongs to show and watch",
                  "ledctl check"},
        UsageCase{"CommandOptionBeforeTheCommand", {"--json", "keys"},
                  "--json is an option of keys: give it after the command", "ledctl keys"},
        UsageCase{"ValueAfterAnEqualsSign", {"status", "--target=127.0.64.2", "--port=0"},
                  "--port: not a port number from 1 to 65535: 0", "ledctl status"},
        UsageCase{"MissingValue", {"show", "a.json", "--target"}, "--target needs a value", "ledctl show"},
        UsageCase{"NotAnAddress", {"show", "--target", "127.0.64", "a.json"},
                  "--target: not an IPv4 address in dotted form: 127.0.64", "ledctl show"},
        UsageCase{"OperandOfACommandWithout", {"keys", "all"}, "unexpected argument: all", "ledctl keys"},
        UsageCase{"OperandAfterDoubleDash", {"status", "--target", "127.0.64.3", "--", "x"}, "unexpected argument: x",
                  "ledctl status"},
        UsageCase{"SizeNotWxH", {"preview", "--size=12", "a.json"},
                  "--size: expected WIDTHxHEIGHT with each side from 1 to 65535, got 12", "ledctl preview"},
        UsageCase{"EmptyPluginPath", {"--plugin", "", "keys"}, "--plugin: empty path", "ledctl keys"},
        UsageCase{"DecodeWithoutFile", {"decode"}, "decode needs at least one file", "ledctl decode"},
        UsageCase{"UnknownForm", {"decode", "--format", "wav", "a.bin"},
                  "--format: expected auto, raw, hex or pcap, got wav", "ledctl decode"},
        UsageCase{"PngOfAnotherCommand", {"check", "--png", "x", "a.json"}, "--png belongs to preview, decode and log",
                  "ledctl check"},
        UsageCase{"NotATime", {"log", "--since", "noon"},
                  "--since: expected YYYY-MM-DD[ HH:MM[:SS[.FFFFFF]]], got noon", "ledctl log"},
        UsageCase{"WindowTheWrongWayRound", {"log", "--since", "2026-12-22", "--until", "2026-12-21"},
                  "--since 2026-12-22 is not before --until 2026-12-21", "ledctl log"},
        UsageCase{"ScreenNotAnAddress", {"log", "--screen", "screen1"},
                  "--screen: not an IPv4 address in dotted form: screen1", "ledctl log"},
        UsageCase{"StandardInputTwice", {"log", "-", "-"}, "- (standard input) given more than once", "ledctl log"}),
    [](const ::testing::TestParamInfo<UsageCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST(LedctlHelp, EachCommandHasItsOwn) {
    // decode and log read files alone: their usage has no --plugin.
    const struct {
        const char* name;
        // The trailing blank makes the match end at a whole word. The same text is looked for in
        // the general help and, after "Usage: ", at the start of the command's own.
        const char* usage;
    } commands[] = {
        {"version", "ledctl [--plugin PATH] version "},
        {"keys", "ledctl [--plugin PATH] keys "},
        {"check", "ledctl [--plugin PATH] check "},
        {"show", "ledctl [--plugin PATH] show "},
        {"watch", "ledctl [--plugin PATH] watch "},
        {"status", "ledctl [--plugin PATH] status "},
        {"preview", "ledctl [--plugin PATH] preview "},
        {"decode", "ledctl decode "},
        {"log", "ledctl log "},
    };
    // The general help, kept as the reference for the checks in the loop.
    const tooltest::SplitResult all = tooltest::RunSplit(LEDCTL_PATH, {"--help"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.err, "");
    // rfind with position 0 tests for a prefix: it can match only at the very start. The tests
    // below use it in the same way.
    EXPECT_EQ(all.out.rfind("Usage: ledctl [--plugin PATH] version", 0), 0u) << all.out;
    EXPECT_NE(all.out.find("\nExit status: "), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("  or:  ledctl help [COMMAND]\n"), std::string::npos) << all.out;
    EXPECT_EQ(tooltest::RunSplit(LEDCTL_PATH, {"help"}).out, all.out);
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        // The newline and two blanks tie the name to the start of a list entry, so a mention
        // inside a sentence does not count.
        EXPECT_NE(all.out.find(std::string("\n  ") + command.name + " "), std::string::npos) << "listed in the help";
        EXPECT_NE(all.out.find(command.usage), std::string::npos) << all.out;
        const tooltest::SplitResult one = tooltest::RunSplit(LEDCTL_PATH, {command.name, "--help"});
        EXPECT_EQ(one.status, 0);
        EXPECT_EQ(one.err, "");
        EXPECT_EQ(one.out.rfind(std::string("Usage: ") + command.usage, 0), 0u) << one.out;
        // "  or:  " introduces a further usage form, as in the general help, so finding it here
        // would mean that other forms were printed too.
        EXPECT_EQ(one.out.find("  or:  "), std::string::npos) << "only the command's own usage\n" << one.out;
        EXPECT_NE(one.out.find("\n  --json "), std::string::npos) << one.out;
        EXPECT_NE(one.out.find("\nExit status: "), std::string::npos) << one.out;
        // Asked before the command, after an option that wants a value, or
        // with help, the same help.
        EXPECT_EQ(tooltest::RunSplit(LEDCTL_PATH, {"-h", command.name}).out, one.out);
        // --target has no value here, which would be a usage error on its own, as the MissingValue
        // row shows. A request for help has to win over it.
        EXPECT_EQ(tooltest::RunSplit(LEDCTL_PATH, {command.name, "--help", "--target"}).out, one.out);
        EXPECT_EQ(tooltest::RunSplit(LEDCTL_PATH, {"help", command.name}).out, one.out);
    }
}

TEST(LedctlHelp, VersionWhereverAsked) {
    const tooltest::SplitResult before = tooltest::RunSplit(LEDCTL_PATH, {"--version"});
    EXPECT_EQ(before.status, 0);
    EXPECT_EQ(before.out.rfind("ledctl ", 0), 0u) << before.out;
    // The first newline is also the last character, so the version is a single, finished line.
    EXPECT_EQ(before.out.find('\n'), before.out.size() - 1) << before.out;
    // status without its target still prints the version: the option is answered before the
    // command is carried out.
    EXPECT_EQ(tooltest::RunSplit(LEDCTL_PATH, {"status", "--version"}).out, before.out);
}

// --opt=value and --opt value; the global options on either side of the command.
TEST(LedctlCommandLine, TakesBothFormsOfAValueAndGlobalOptionsAfterTheCommand) {
    screen::StandinScreen screen("127.0.64.10");
    // The screen must be listening before ledctl runs, or status would find nothing to reach.
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    // Four spellings of one request. The first gives no port and must still reach port 10000,
    // which pins the default.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"status", "--target=127.0.64.10"},
                                               {"status", "--target", "127.0.64.10", "--port=10000"},
                                               {"-v", "status", "--port", "10000", "--target", "127.0.64.10"},
                                               {"status", "--target", "127.0.64.10", "--verbose"}}) {
        const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, args);
        // args[1] tells the rows apart on failure; it exists because each row has at least two
        // arguments.
        EXPECT_EQ(r.status, 0) << args[1] << "\n" << r.err;
        // Only the beginning is compared; what the screen reports after "reachable: " is left
        // open.
        EXPECT_EQ(r.out.rfind("127.0.64.10:10000 reachable: ", 0), 0u) << r.out;
    }
    // A path that does not exist shows that the option was really read after the command: the load
    // fails with status 3 and names that path.
    const tooltest::SplitResult plugin =
        tooltest::RunSplit(LEDCTL_PATH, {"keys", "--plugin", "/nonexistent/libscreen.so"});
    EXPECT_EQ(plugin.status, 3);
    EXPECT_EQ(plugin.out, "");
    EXPECT_EQ(plugin.err.rfind("ledctl: cannot load the plugin: /nonexistent/libscreen.so", 0), 0u) << plugin.err;
}

// A file that cannot be read is said on standard error; the others are checked all the same.
// -q prints only what went wrong; --color colours the diagnostics' severity
// where asked, and never under auto when the lines go to no terminal.
TEST(LedctlCheck, QuietAndColourAsAsked) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string ok = folder.Write("ok.json", tooltest::Document("AB"));
    std::string unknownKey = tooltest::Document("AB");
    // Replaces the nine characters "size":16, quotes included, by the same text plus an unknown
    // key, which earns a warning but no refusal. The document must contain exactly that text:
    // otherwise find returns npos and replace throws.
    unknownKey.replace(unknownKey.find("\"size\":16"), 9, "\"size\":16,\"szie\":1");
    const std::string warned = folder.Write("warned.json", unknownKey);
    // Not JSON at all, so it gives an error and a refusal, where the file above gives only a
    // warning.
    const std::string bad = folder.Write("bad.json", "{\"params\": not json");
    // The run without -q or --color is the reference: its status and text are compared with the
    // later runs.
    const tooltest::SplitResult all = tooltest::RunSplit(LEDCTL_PATH, {"check", ok, warned, bad});
    // These three ASSERTs show that the lines are there without -q. Without them, the checks below
    // that the lines are gone could pass for no good reason.
    ASSERT_NE(all.out.find(ok + ": accepted\n"), std::string::npos) << all.out;
    ASSERT_NE(all.out.find(warned + ":"), std::string::npos) << all.out;
    ASSERT_NE(all.out.find(": warning: "), std::string::npos) << all.out;

    const tooltest::SplitResult quiet = tooltest::RunSplit(LEDCTL_PATH, {"-q", "check", ok, warned, bad});
    // -q changes what is printed, not the outcome.
    EXPECT_EQ(quiet.status, all.status);
    EXPECT_EQ(quiet.out.find(ok), std::string::npos) << "a document that passes is not told\n" << quiet.out;
    EXPECT_EQ(quiet.out.find(warned), std::string::npos) << "nor its warnings\n" << quiet.out;
    EXPECT_NE(quiet.out.find(bad + ":1:"), std::string::npos) << "an error is\n" << quiet.out;
    EXPECT_NE(quiet.out.find(bad + ": refused by the plugin"), std::string::npos) << quiet.out;
    // Warnings that refuse a document under --strict are what went wrong.
    const tooltest::SplitResult strict = tooltest::RunSplit(LEDCTL_PATH, {"check", "--quiet", "--strict", warned});
    // The same file passes in the runs above; --strict alone turns its warning into a refusal, and
    // then -q must show the warning as its cause.
    EXPECT_EQ(strict.status, 5);
    EXPECT_NE(strict.out.find(": warning: "), std::string::npos) << strict.out;
    EXPECT_NE(strict.out.find(warned + ": refused under --strict"), std::string::npos) << strict.out;
    // --json: the objects are written all the same.
    const tooltest::SplitResult json = tooltest::RunSplit(LEDCTL_PATH, {"-q", "check", "--json", ok, bad});
    // Standard output keeps one object for each document, the accepted one included, so a program
    // reading it can match objects to files.
    EXPECT_EQ(tooltest::JsonLines(json.out).size(), 2u) << json.out;
    // The readable lines, which --json moves to standard error, are still thinned by -q.
    EXPECT_EQ(json.err.find(ok), std::string::npos) << json.err;

    // Escape and "[" open a terminal colour sequence. The output was captured, not shown on a
    // terminal, so auto must write none.
    EXPECT_EQ(all.out.find("\x1b["), std::string::npos) << "auto colours no pipe";
    const tooltest::SplitResult always = tooltest::RunSplit(LEDCTL_PATH, {"--color=always", "check", warned, bad});
    // 1;35 is bold magenta and 1;31 bold red. The reset stands before the blank, so only the
    // severity word is coloured and the message stays plain.
    EXPECT_NE(always.out.find(": \x1b[1;35mwarning:\x1b[0m "), std::string::npos) << always.out;
    EXPECT_NE(always.out.find(": \x1b[1;31merror:\x1b[0m "), std::string::npos) << always.out;
    const tooltest::SplitResult never = tooltest::RunSplit(LEDCTL_PATH, {"check", "--color", "never", warned, bad});
    // The reference run checked ok first, so its text from the first mention of warned onwards is
    // what a run on the last two files must print. This relies on documents being reported in the
    // order given.
    EXPECT_EQ(never.out, all.out.substr(all.out.find(warned)));
}

TEST(LedctlCheck, GoesOnPastADocumentItCannotRead) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string ok = folder.Write("ok.json", tooltest::Document("AB"));
    // Named inside the fresh folder but never written, so opening it must fail with "No such file
    // or directory".
    const std::string missing = folder.Path() + "/missing.json";
    const std::string bad = folder.Write("bad.json", "{\"params\": not json");

    const tooltest::SplitResult lines = tooltest::RunSplit(LEDCTL_PATH, {"check", ok, missing, bad});
    EXPECT_EQ(lines.status, 4) << "an unreadable document outranks a refused one";
    // Compared in full: only the unreadable file is reported on standard error, while the verdicts
    // on the other two stay on standard output.
    EXPECT_EQ(lines.err, "ledctl: cannot read " + missing + ": No such file or directory\n");
    EXPECT_NE(lines.out.find(ok + ": accepted\n"), std::string::npos) << lines.out;
    EXPECT_NE(lines.out.find(bad + ": refused by the plugin"), std::string::npos) << lines.out;

    const tooltest::SplitResult json = tooltest::RunSplit(LEDCTL_PATH, {"check", "--json", ok, missing, bad});
    EXPECT_EQ(json.status, 4);
    const std::vector<Json::Value> objects = tooltest::JsonLines(json.out);
    // Stops the test on another count, because the loop and the checks after it index three
    // objects.
    ASSERT_EQ(objects.size(), 3u) << json.out;
    // In step with the documents below: the objects must come in the order of the arguments, with
    // the unreadable file in its place between the others.
    const char* verdicts[] = {"accepted", "unreadable", "refused"};
    const std::string documents[] = {ok, missing, bad};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(objects[i]["document"].asString(), documents[i]);
        EXPECT_EQ(objects[i]["verdict"].asString(), verdicts[i]);
        // An array even for the file that could not be read, so a reader of the output can loop
        // over it without asking for the verdict first.
        EXPECT_TRUE(objects[i]["diagnostics"].isArray());
    }
    // JsonCpp gives null for a missing member as well, so this holds whether the key is left out
    // or written as null.
    EXPECT_TRUE(objects[0]["reason"].isNull());
    EXPECT_EQ(objects[1]["reason"].asString(), "No such file or directory");
    EXPECT_TRUE(objects[1]["plugin"].isNull());
    EXPECT_EQ(objects[2]["errors"].asInt(), 1);
    EXPECT_NE(json.err.find("ledctl: cannot read " + missing), std::string::npos) << json.err;
    EXPECT_NE(json.err.find(ok + ": accepted\n"), std::string::npos) << "the lines go to standard error\n" << json.err;

    // With nothing but an unreadable file there is no verdict to print, so standard output stays
    // empty.
    const tooltest::SplitResult none = tooltest::RunSplit(LEDCTL_PATH, {"check", missing});
    EXPECT_EQ(none.status, 4);
    EXPECT_EQ(none.out, "");
}

// A command whose output cannot be written, and the status it must end with.
struct FullCase {
    const char* name;
    // The path of the program under test, ledctl or the simulator; both must report the failure in
    // the same words.
    const char* program;
    // An argument that is exactly "{ok}" becomes the path of a valid document, which is known only
    // once the test has made its folder.
    std::vector<std::string> args;
    int status;
};

void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }

class StandardOutputFull : public ::testing::TestWithParam<FullCase> {};

// A failed write must not pass for success: the document is good, so without the check on its
// output the program would have nothing to report.
TEST_P(StandardOutputFull, IsSaidAndEndsWithStatusSeven) {
    const FullCase& c = GetParam();
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    folder.Write("ok.json", tooltest::Document("AB"));
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a == "{ok}" ? folder.Path() + "/ok.json" : a);
    // On Linux each write to /dev/full fails with "no space left on device", which gives a full
    // disk without filling one.
    const tooltest::SplitResult r = tooltest::RunSplit(c.program, args, "> /dev/full");
    EXPECT_EQ(r.status, c.status);
    // Keeps what follows the last slash, so "/x/ledctl" gives "ledctl". Without a slash, rfind
    // returns npos, adding 1 wraps it to 0, and the whole name is kept.
    const std::string tool = std::string(c.program).substr(std::string(c.program).rfind('/') + 1);
    const std::string said = tool + ": cannot write to standard output: No space left on device\n";
    // Guards the subtraction below: with a shorter text it would wrap around and substr would
    // throw.
    ASSERT_GE(r.err.size(), said.size()) << r.err;
    // Only the end is compared, because other lines may come before it: check --json writes its
    // readable lines to standard error as well.
    EXPECT_EQ(r.err.substr(r.err.size() - said.size()), said) << "said last, on standard error";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, StandardOutputFull,
    ::testing::Values(FullCase{"LedctlCheck", LEDCTL_PATH, {"check", "{ok}"}, 7},
                      FullCase{"LedctlCheckJson", LEDCTL_PATH, {"check", "--json", "{ok}"}, 7},
                      FullCase{"LedctlKeys", LEDCTL_PATH, {"keys"}, 7},
                      FullCase{"LedctlHelp", LEDCTL_PATH, {"--help"}, 7},
                      FullCase{"SimHelp", SIM_PATH, {"--help"}, 7},
                      FullCase{"SimVersion", SIM_PATH, {"--version"}, 7}),
    [](const ::testing::TestParamInfo<FullCase>& i) { return std::string(i.param.name); });
// clang-format on

}  // namespace
