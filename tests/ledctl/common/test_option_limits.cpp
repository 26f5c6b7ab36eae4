// ledctl's common options at their limits: --wait from 1 to 600 seconds
// (0 and 601 refused), and a document file of exactly --max-size bytes read
// while one byte more is refused before it is read.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "command_table.h"
#include "document_files.h"
#include "ledctl_fixtures.h"
#include "ledctl_options.h"
#include "run_command.h"

namespace {

// A command of its own that takes --wait and nothing else.
const ledctl::CommandSpec kWaiting = {
    "waiting", "[--wait S]",           "waits", "Waits.", "", "Exit status: 0.", ledctl::kOptWait, false,
    false,     ledctl::Operands::None, false,   nullptr,
};

// The value stays text because it goes to the parser as a command-line argument and comes back
// word for word in the refusal; a taken value is turned into a number only for the comparison.
struct WaitCase {
    const char* value;
    bool bTaken;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of WaitCase.
void PrintTo(const WaitCase& c, std::ostream* os) { *os << "--wait " << c.value; }

// Carries no state of its own. The instantiation registers its tests as Ledctl/WaitLimits, which
// keeps them apart from the plain TEST below that uses the same suite name.
class WaitLimits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitLimits, TakesOneTo600Seconds) {
    const WaitCase& c = GetParam();
    ledctl::CtlOptions o;
    // Parsed in this process against a table of one command, so the result depends on the option's
    // own limits and not on a real command's other rules.
    const cli::ParseOutcome outcome = ledctl::ReadCtlCommandLine({&kWaiting}, {"waiting", "--wait", c.value}, "0", o);
    if (c.bTaken) {
        // An ASSERT, as the options mean nothing to the checks below once the line is refused; the
        // refusal's text is printed instead.
        ASSERT_EQ(outcome.kind, cli::ParseOutcome::Run) << outcome.text;
        // Compares addresses: the command found must be the very entry passed in the table, not a
        // copy.
        EXPECT_EQ(o.command, &kWaiting);
        EXPECT_EQ(o.waitSeconds, std::stoi(c.value));
    } else {
        ASSERT_EQ(outcome.kind, cli::ParseOutcome::Refused);
        EXPECT_EQ(outcome.text, std::string("--wait: not a number of seconds from 1 to 600: ") + c.value);
        EXPECT_EQ(outcome.where, "ledctl waiting");
    }
}

// Both sides of each limit: 0 and 1 at the lower end, 600 and 601 at the upper.
INSTANTIATE_TEST_SUITE_P(Ledctl, WaitLimits,
                         ::testing::Values(WaitCase{"0", false}, WaitCase{"1", true}, WaitCase{"2", true},
                                           WaitCase{"599", true}, WaitCase{"600", true}, WaitCase{"601", false}));

// show, as a user runs it, refuses the same values before it loads anything.
TEST(WaitLimits, ShowRefusesZeroAnd601) {
    for (const char* value : {"0", "601"}) {
        const tooltest::SplitResult r =
            tooltest::RunSplit(LEDCTL_PATH, {"show", "--wait", value, "--target", "127.0.121.60", "a.json"});
        EXPECT_EQ(r.status, 2) << value << ": " << r.err;
        EXPECT_EQ(r.out, "");
        // The whole of stderr is compared, so a complaint about a.json, which this test never
        // writes, would fail it as well.
        EXPECT_EQ(r.err, std::string("ledctl: --wait: not a number of seconds from 1 to 600: ") + value +
                             "\nTry 'ledctl show --help' for more information.\n");
    }
}

// The name becomes the end of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct SizeCase {
    const char* name;
    size_t fileSize;
    size_t maxSize;
    bool bRead;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class DocumentFileSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DocumentFileSize, ReadUpToMaxSizeAndRefusedBeyond) {
    const SizeCase& c = GetParam();
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::string text;
    // The letters repeat after 26 bytes (byte 26 is 'a' again), so lost or shifted bytes show up
    // in the comparison of the text. The content is not JSON: only the reading is tested here.
    for (size_t i = 0; i < c.fileSize; ++i) text += static_cast<char>('a' + i % 26);
    const std::string path = folder.Write("doc.json", text);
    ledctl::Document doc;
    std::string error;
    // The word struct is needed, since stat is also the name of a function.
    struct stat info = {};
    ASSERT_EQ(ledctl::ReadDocumentFile(path, c.maxSize, doc, error, &info), c.bRead) << error;
    if (c.bRead) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(doc.text, text);
        EXPECT_EQ(static_cast<size_t>(info.st_size), c.fileSize);
    } else {
        // The message gives the limit and not the file's size: 1025 bytes against 1024 is told as
        // SizeText(1024).
        EXPECT_EQ(error, "larger than " + ledctl::SizeText(c.maxSize) + " (--max-size)");
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ledctl, DocumentFileSize, ::testing::Values(
    SizeCase{"OneByteOfOne",          1,    1,    true},
    SizeCase{"TwoBytesOfOne",         2,    1,    false},
    SizeCase{"ExactlyOneKiB",         1024, 1024, true},
    SizeCase{"OneByteMoreThanOneKiB", 1025, 1024, false},
    SizeCase{"OneByteLessThanOneKiB", 1023, 1024, true},
    SizeCase{"Empty",                 0,    1,    true}),
    [](const ::testing::TestParamInfo<SizeCase>& i) { return std::string(i.param.name); });
// clang-format on

// As a user runs it: check takes a document of exactly --max-size bytes and
// refuses one a byte longer, naming the file (status 4).
TEST(DocumentFileSize, CheckTakesExactlyMaxSize) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    // Both limits below are computed from this text's length, so they still fit if the fixture's
    // document changes.
    const std::string doc = tooltest::Document("AB");
    const std::string path = folder.Write("doc.json", doc);
    const tooltest::SplitResult exact =
        tooltest::RunSplit(LEDCTL_PATH, {"check", "--max-size", std::to_string(doc.size()), path});
    EXPECT_EQ(exact.status, 0) << exact.out << exact.err;
    // Other output on stderr is allowed; only a mention of the option would mean the limit was
    // hit.
    EXPECT_EQ(exact.err.find("--max-size"), std::string::npos) << exact.err;
    // The same file with the limit lowered by one, which makes it exactly one byte too long.
    const tooltest::SplitResult under =
        tooltest::RunSplit(LEDCTL_PATH, {"check", "--max-size", std::to_string(doc.size() - 1), path});
    EXPECT_EQ(under.status, 4) << under.out << under.err;
    EXPECT_EQ(under.err,
              "ledctl: cannot read " + path + ": larger than " + ledctl::SizeText(doc.size() - 1) + " (--max-size)\n");
}

}  // namespace
