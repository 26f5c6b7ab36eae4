// What both tools' command lines share: CLI11 reading a tool with a
// command, the refusal of a line as one problem and a pointer to the help,
// the help's layout, and the checks of option values.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "help_formatter.h"
#include "option_checks.h"

namespace {

// A tool "paint" with one command, "wall", as the tools build theirs.
struct Paint {
    CLI::App app{"Paints walls.", "paint"};
    // 16 is the column at which descriptions start in the help: "  --coats N" takes 11 characters
    // and is padded with five blanks. Declared after app, which it is built from.
    std::shared_ptr<cli::HelpFormatter> help = cli::UseHelpFormatter(app, 16);
    // Not owned here: CLI11 keeps the subcommand inside app.
    CLI::App* wall = nullptr;
    bool verbose = false;
    std::string brush;
    int coats = 1;
    std::string at;
    std::vector<std::string> walls;

    Paint() {
        // Arguments CLI11 does not know are kept instead of raising an error, so that the callback
        // in Parse can name them. This, the fallthrough and the footer are set before
        // add_subcommand because CLI11 copies them into a subcommand when it is created.
        app.allow_extras();
        // Lets an option that wall does not know go up to app, which is how -v and --version work
        // after the command.
        app.fallthrough();
        // At most one command, and none is accepted as well, so a line without a command still
        // reaches the callback.
        app.require_subcommand(0, 1);
        app.footer("Exit status: 0 painted.");
        app.add_flag("-v,--verbose", verbose, "say each stroke");
        app.add_option("--brush", brush, "the brush")->type_name("PATH")->check(cli::NonEmptyPath());
        app.set_version_flag("--version", "paint 2.0", "print the version");
        wall = app.add_subcommand("wall", "Paints the walls given.");
        wall->group("Commands");
        // The summary is shown in the tool's list of commands; the description given to
        // add_subcommand appears in the command's own help.
        help->SetSummary(wall, "paint walls,\nas many as given");
        help->SetUsage(&app, {"paint wall [--coats N] WALL...", "paint --version"});
        help->SetUsage(wall, {"paint wall [--coats N] [--at ADDR] WALL..."});
        wall->add_option("--coats", coats, "coats of paint, one\nafter the other")
            ->type_name("N")
            ->check(cli::Number(1, 9, "number of coats"));
        wall->add_option("--at", at, "where")->type_name("ADDR")->check(cli::DottedIPv4());
        wall->add_option("WALL", walls, "a wall");
    }

    cli::ParseOutcome Parse(const std::vector<std::string>& args, const std::string& refusal = std::string()) {
        // The callback returns the problem to report, or an empty string to accept the line. A
        // leftover argument is reported ahead of the refusal the test passed in.
        return cli::Parse(app, args, [this, refusal](const std::vector<std::string>& operands) {
            // Appended, not assigned, because CLI11 has already put the walls it read itself, such
            // as north, into the same vector.
            walls.insert(walls.end(), operands.begin(), operands.end());
            const std::string rest = cli::FirstRemaining(app);
            return rest.empty() ? refusal : "left over: " + rest;
        });
    }
};

TEST(CommandLine, ValuesAfterABlankOrAnEqualsSignAndGlobalOptionsOnEitherSide) {
    Paint p;
    const cli::ParseOutcome o =
        p.Parse({"wall", "--coats=3", "north", "--at", "127.0.64.1", "-v", "--", "-south", "--coats=4"});
    // --coats=3 comes before -- and sets the option; --coats=4 comes after it and is only a wall's
    // name, so coats stays 3.
    EXPECT_EQ(o.kind, cli::ParseOutcome::Run) << o.text;
    EXPECT_EQ(p.coats, 3);
    EXPECT_EQ(p.at, "127.0.64.1");
    EXPECT_TRUE(p.verbose) << "a global option after the command";
    EXPECT_EQ(p.walls, (std::vector<std::string>{"north", "-south", "--coats=4"})) << "after --, every argument is one";
    EXPECT_EQ(o.where, "paint wall");
}

// One refused line. The problem is given without the tool's name, and where tells which command
// the parse had reached: "paint" alone when the unknown option came before any command.
struct Refusal {
    const char* name;
    std::vector<std::string> args;
    const char* problem;
    const char* where;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refusal.
// It makes failures show the case name instead of raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class CommandLineRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(CommandLineRefuses, WithOneProblem) {
    Paint p;
    const cli::ParseOutcome o = p.Parse(GetParam().args);
    EXPECT_EQ(o.kind, cli::ParseOutcome::Refused);
    EXPECT_EQ(o.text, GetParam().problem);
    EXPECT_EQ(o.where, GetParam().where);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineRefuses,
    ::testing::Values(Refusal{"MissingValue", {"wall", "--coats"}, "--coats needs a value", "paint wall"},
                      Refusal{"NumberOutOfRange", {"wall", "--coats", "10"}, "--coats: not a number of coats from 1 to 9: 10",
                              "paint wall"},
                      Refusal{"NumberWithSign", {"wall", "--coats=+5"}, "--coats: not a number of coats from 1 to 9: +5",
                              "paint wall"},
                      Refusal{"NotAnAddress", {"wall", "--at", "127.1"}, "--at: not an IPv4 address in dotted form: 127.1",
                              "paint wall"},
                      Refusal{"EmptyPath", {"--brush", "", "wall"}, "--brush: empty path", "paint wall"},
                      Refusal{"LeftToTheTool", {"wall", "--colour", "x"}, "left over: --colour", "paint wall"},
                      Refusal{"BeforeAnyCommand", {"--colour"}, "left over: --colour", "paint"}),
    [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });
// clang-format on

TEST(CommandLine, SizesInBytesOrWithKMOrG) {
    // bytes counts only where taken is true. The limits are 1 and 1 << 30, so 1G is the largest
    // size taken and 1073741825, one byte more, is refused. 99999999999999G does not fit in 64
    // bits and must be refused, not wrapped into the range.
    const struct {
        const char* text;
        bool taken;
        unsigned long long bytes;
    } cases[] = {
        {"1", true, 1},           {"1500", true, 1500},     {"1K", true, 1024},
        {"16m", true, 16u << 20}, {"1G", true, 1u << 30},   {"0", false, 0},
        {"2G", false, 0},         {"1073741825", false, 0}, {"", false, 0},
        {"K", false, 0},          {"1.5M", false, 0},       {"-1", false, 0},
        {"1KB", false, 0},        {"1 K", false, 0},        {"99999999999999G", false, 0},
        {"16T", false, 0},
    };
    for (const auto& c : cases) {
        unsigned long long bytes = 0;
        EXPECT_EQ(cli::ReadByteSize(c.text, 1, 1ull << 30, bytes), c.taken) << c.text;
        if (c.taken) {
            EXPECT_EQ(bytes, c.bytes) << c.text;
        }
    }
    // As an option, the value becomes its number of bytes; a refusal names the range as sizes.
    CLI::App app{"Takes a size.", "tin"};
    size_t size = 0;
    // transform replaces the text before CLI11 converts it, so "3K" arrives as 3072. A check would
    // leave "3K", which does not convert to size_t.
    app.add_option("--size", size, "the size")->transform(cli::ByteSize(1, 1ull << 30));
    EXPECT_EQ(cli::Parse(app, {"--size", "3K"}, [](const std::vector<std::string>&) { return std::string(); }).kind,
              cli::ParseOutcome::Run);
    EXPECT_EQ(size, 3072u);
    // The same app parses a second time; CLI11 clears the results of the earlier parse first.
    const cli::ParseOutcome refused =
        cli::Parse(app, {"--size", "3X"}, [](const std::vector<std::string>&) { return std::string(); });
    EXPECT_EQ(refused.kind, cli::ParseOutcome::Refused);
    EXPECT_EQ(refused.text, "--size: not a size from 1 to 1G (bytes, or a number with K, M or G): 3X");
}

// WALL is not marked as required, so CLI11 accepts a bare "wall". The refusal comes from the
// callback alone, and its text must come through unchanged.
TEST(CommandLine, TheToolsCheckRefusesWhatCli11Takes) {
    Paint p;
    const cli::ParseOutcome o = p.Parse({"wall"}, "wall needs a wall");
    EXPECT_EQ(o.kind, cli::ParseOutcome::Refused);
    EXPECT_EQ(o.text, "wall needs a wall");
}

TEST(CommandLine, ConcludePrintsWhatTheOutcomeCallsFor) {
    struct Case {
        cli::ParseOutcome outcome;
        // -1 means that the tool should go on and run; the other values are exit statuses, 0 after
        // help or version and 2 after a refusal.
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{cli::ParseOutcome::Run, "", "paint", "paint"}, -1, "", ""},
        {{cli::ParseOutcome::Help, "Usage: paint\n", "paint", "paint"}, 0, "Usage: paint\n", ""},
        {{cli::ParseOutcome::Version, "paint 2.0", "paint", "paint"}, 0, "paint 2.0\n", ""},
        {{cli::ParseOutcome::Refused, "--coats needs a value", "paint", "paint wall"},
         2,
         "",
         "paint: --coats needs a value\nTry 'paint wall --help' for more information.\n"},
    };
    // Help text already ends in a line break and is printed as it is, while the version gets one
    // added. Both streams are compared each time, so text on the wrong one fails.
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(cli::Conclude(c.outcome, out, err), c.status) << c.outcome.text;
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

TEST(CommandLine, HelpAndVersionWhereverAsked) {
    Paint p;
    const cli::ParseOutcome help = p.Parse({"wall", "--help"});
    ASSERT_EQ(help.kind, cli::ParseOutcome::Help);
    // Only the command's own options are listed: -v, --brush and --version belong to app and are
    // absent, though they work here. The footer is the one set on app.
    EXPECT_EQ(help.text,
              "Usage: paint wall [--coats N] [--at ADDR] WALL...\n"
              "\n"
              "Paints the walls given.\n"
              "\n"
              "Arguments:\n"
              "  WALL          a wall\n"
              "\n"
              "Options:\n"
              "  -h, --help    Print this help message and exit\n"
              "  --coats N     coats of paint, one\n"
              "                after the other\n"
              "  --at ADDR     where\n"
              "\n"
              "Exit status: 0 painted.\n");
    // A fresh Paint, so that nothing from the help request above carries over.
    Paint q;
    const cli::ParseOutcome version = q.Parse({"wall", "--version"});
    EXPECT_EQ(version.kind, cli::ParseOutcome::Version);
    EXPECT_EQ(version.text, "paint 2.0");
}

TEST(HelpFormatter, UsageDescriptionCommandsOptionsFooter) {
    Paint p;
    // "  --brush PATH" takes 14 characters and just leaves two blanks before column 16. "  -v,
    // --verbose" takes 15, so its description moves one column to the right to keep two blanks.
    EXPECT_EQ(p.app.help(),
              "Usage: paint wall [--coats N] WALL...\n"
              "  or:  paint --version\n"
              "\n"
              "Paints walls.\n"
              "\n"
              "Commands:\n"
              "  wall          paint walls,\n"
              "                as many as given\n"
              "\n"
              "Options:\n"
              "  -h, --help    Print this help message and exit\n"
              "  -v, --verbose  say each stroke\n"
              "  --brush PATH  the brush\n"
              "  --version     print the version\n"
              "\n"
              "Exit status: 0 painted.\n");
}

TEST(HelpFormatter, RowsAtTheirColumn) {
    std::string rows;
    // The first row is 10 characters wide and is padded to column 14, where its second line starts
    // as well. The second row is already past its column 10, so its text follows after two blanks.
    cli::AppendHelpRow(rows, "  --text T", "a text,\nover two lines", 14);
    cli::AppendHelpRow(rows, "  --very-long-name", "text", 10);
    EXPECT_EQ(rows,
              "  --text T    a text,\n"
              "              over two lines\n"
              "  --very-long-name  text\n");
}

// The name ends at the equals sign. An empty result means that the argument names no option, which
// holds for "-" and "--" as well as for a plain operand.
TEST(OptionName, OfWhatCli11LeftOver) {
    const std::pair<const char*, const char*> cases[] = {
        {"--wait", "--wait"}, {"--wait=3", "--wait"}, {"-x", "-x"}, {"-", ""}, {"--", ""}, {"doc.json", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cli::OptionName(c.first), c.second) << c.first;
}

}  // namespace
