// The option table and its parser, which both tools' command lines are
// described in: the ladder of checks on a table of its own.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "option_help.h"
#include "option_table.h"

namespace {

// A table of four options writes into a Got through pointers to its members, and ParseOptions
// walks an argument list against that table under one of two grammars, with or without operands.
// The tests check accepted lists by the fields they fill, refused ones by the exact error text,
// and the help printed from the same rows. Each test starts from a fresh Got, so a field that was
// not given keeps its default.
struct Got {
    bool flag = false;
    std::string text;
    std::string path;
    int number = 0;
    std::vector<std::string> operands;
};

// The static table is built on first use and lives until the program ends, so the row pointers
// that ParseOptions hands back stay valid.
const cli::OptionTable<Got>& Table() {
    static const cli::OptionTable<Got> table = {
        {"--flag", "-f", nullptr, cli::Flag(&Got::flag), "a flag"},
        {"--text", nullptr, "T", cli::Text(&Got::text), "a text,\nover two lines", 7},
        {"--path", nullptr, "P", cli::Path(&Got::path), nullptr},
        {"--number", nullptr, "N", cli::Number(2, 20, "count of things", &Got::number), "a number", 0, true},
    };
    return table;
}

// Takes whatever it is given and never sets the error, so a refusal in these tests comes from the
// parser itself.
bool TakeOperand(const std::string& a, Got& g, std::string&) {
    g.operands.push_back(a);
    return true;
}

const cli::Grammar<Got> kWithOperands = {"unknown option: ", TakeOperand};
// With no operand function, a plain word, a lone dash and even "--" are all unknown arguments.
const cli::Grammar<Got> kWithout = {"unknown argument: ", nullptr};

TEST(OptionTable, TakesOptionsAndOperandsInAnyOrder) {
    Got g;
    std::string error;
    std::vector<const cli::Option<Got>*> given;
    // The value -x is used up by --text and so is not looked up as an option. The lone dash is an
    // operand, and 20 shows that the upper end of the range is included.
    ASSERT_TRUE(cli::ParseOptions(Table(), kWithOperands,
                                  {"a", "-f", "--text", "-x", "b", "--number", "20", "-", "--path", "p"}, g, error,
                                  &given))
        << error;
    EXPECT_TRUE(g.flag);
    EXPECT_EQ(g.text, "-x") << "a value is taken whatever it looks like";
    EXPECT_EQ(g.number, 20);
    EXPECT_EQ(g.path, "p");
    EXPECT_EQ(g.operands, (std::vector<std::string>{"a", "b", "-"}));
    ASSERT_EQ(given.size(), 4u);
    // Given as -f but recorded as its table row, whose name is the long one.
    EXPECT_STREQ(given[0]->name, "--flag");
    EXPECT_STREQ(given[3]->name, "--path");
    EXPECT_EQ(given[1]->tag, 7u);
}

TEST(OptionTable, DoubleDashEndsTheOptionsOfACommandLineWithOperands) {
    Got g;
    std::string error;
    // Only the first "--" ends the options; the second is already an operand, like the -f before
    // it.
    ASSERT_TRUE(cli::ParseOptions(Table(), kWithOperands, {"--", "-f", "--"}, g, error)) << error;
    EXPECT_FALSE(g.flag);
    EXPECT_EQ(g.operands, (std::vector<std::string>{"-f", "--"}));
    EXPECT_FALSE(cli::ParseOptions(Table(), kWithout, {"--"}, g, error));
    EXPECT_EQ(error, "unknown argument: --");
}

// One argument list that must fail: operands picks the grammar, and error is the whole message
// expected.
struct Refusal {
    const char* name;
    std::vector<std::string> args;
    bool operands;
    const char* error;
};

// GoogleTest finds this by the argument's type and prints the case name instead of the struct's
// bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class OptionTableRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(OptionTableRefuses, WithTheReason) {
    Got g;
    std::string error;
    EXPECT_FALSE(cli::ParseOptions(Table(), GetParam().operands ? kWithOperands : kWithout, GetParam().args, g, error));
    EXPECT_EQ(error, GetParam().error);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionTableRefuses,
    ::testing::Values(Refusal{"UnknownOption", {"--flg"}, true, "unknown option: --flg"},
                      Refusal{"OperandWithoutOperands", {"a"}, false, "unknown argument: a"},
                      Refusal{"LoneDashWithoutOperands", {"-"}, false, "unknown argument: -"},
                      Refusal{"MissingValue", {"-f", "--text"}, true, "--text needs a value"},
                      Refusal{"EmptyPath", {"--path", ""}, true, "--path: empty path"},
                      Refusal{"NumberBelowRange", {"--number", "1"}, true,
                              "--number: not a count of things from 2 to 20: 1"},
                      Refusal{"NumberWithSign", {"--number", "+5"}, true,
                              "--number: not a count of things from 2 to 20: +5"},
                      Refusal{"FirstRefusalWins", {"--number", "x", "--zzz"}, true,
                              "--number: not a count of things from 2 to 20: x"}),
    [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });
// clang-format on

TEST(OptionHelp, ListsTheRowsAtTheirColumn) {
    // The text starts after 14 characters: "  -f, --flag" has 12 and gets two blanks, "  --text T"
    // has 10 and gets four. The second line of a help text is indented as far. --path has no help
    // text and is not listed, and the blank line stands above --number, the one row that ends in
    // true.
    EXPECT_EQ(cli::OptionHelp(Table(), 14),
              "  -f, --flag  a flag\n"
              "  --text T    a text,\n"
              "              over two lines\n"
              "\n"
              "  --number N  a number\n");
    // A head that reaches the column is followed by two blanks.
    std::string row;
    // The head has 18 characters, past column 10, so the text begins after 20.
    cli::AppendHelpRow(row, "  --very-long-name", "text", 10);
    EXPECT_EQ(row, "  --very-long-name  text\n");
}

}  // namespace
