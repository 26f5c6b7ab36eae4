// What check says of an unknown key: "did you mean ...?" for a key within
// the edits its length allows (one for up to four letters, two for more; a
// swap of two neighbours is one edit), the first of two equally near keys,
// and a key that a name of four letters or more is the start or end of.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "document_keys.h"
#include "ledctl_fixtures.h"
#include "nearest_word.h"
#include "run_command.h"

namespace {

// Three layers of a hint are pinned down by tables: the edit distance between two words, the
// number of edits a word's length allows, and the hint that a grammar gives for a holder and a
// key. The hint cases share one struct and run against two grammars, a small one built here and
// the one ledctl uses for documents. A last test runs the program itself on a file in a temporary
// folder and looks for the same hints in what it prints.
struct DistanceCase {
    const char* a;
    const char* b;
    size_t distance;
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// the struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.a << " to " << c.b; }

class KeyEditDistance : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(KeyEditDistance, CountsEachEditOnce) {
    const DistanceCase& c = GetParam();
    // The last argument equals the largest distance in the table, so what comes back for words
    // further apart is left open here. The second check swaps the words, since the distance must
    // not depend on which one was typed.
    EXPECT_EQ(cli::EditDistance(c.a, c.b, 2), c.distance);
    EXPECT_EQ(cli::EditDistance(c.b, c.a, 2), c.distance);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ledctl, KeyEditDistance, ::testing::Values(
    DistanceCase{"ab",     "ba",     1},   // a swap of the only two letters
    DistanceCase{"isze",   "size",   1},   // of the first two
    DistanceCase{"szie",   "size",   1},   // further in
    DistanceCase{"sizee",  "size",   1},
    DistanceCase{"sixx",   "size",   2},
    DistanceCase{"cloro",  "color",  2},   // two swaps
    DistanceCase{"size",   "size",   0}));
// clang-format on

struct AllowedCase {
    const char* word;
    size_t edits;
};

void PrintTo(const AllowedCase& c, std::ostream* os) { *os << c.word; }

class KeyEditsAllowed : public ::testing::TestWithParam<AllowedCase> {};

// The step lies between "sixx", four letters and one edit, and "cloro", five letters and two. That
// is why "sixx", two edits from "size", gets no hint in the tables below.
TEST_P(KeyEditsAllowed, OneUpToFourLettersTwoBeyond) {
    EXPECT_EQ(cli::EditsAllowed(GetParam().word), GetParam().edits);
}

INSTANTIATE_TEST_SUITE_P(Ledctl, KeyEditsAllowed,
                         ::testing::Values(AllowedCase{"z", 1}, AllowedCase{"sze", 1}, AllowedCase{"sixx", 1},
                                           AllowedCase{"cloro", 2}, AllowedCase{"regionwidth", 2}));

struct HintCase {
    const char* name;
    // The holder is the dotted path of the object the key was found in, and the key is the bare
    // name without that path.
    const char* holder;
    const char* key;
    const char* hint;  // empty: none
};

void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

// A grammar of its own, where each case's other keys are far off.
const ledctl::KeyGrammar& Made() {
    // Built on the first call and const from then on, so all cases share one grammar and cannot
    // disturb each other.
    static const ledctl::KeyGrammar grammar = [] {
        ledctl::KeyGrammar g;
        // The last part of a path is the key and what precedes it is the holder. "cat" is added
        // before "car", yet "cax", one edit from both, expects "car": "first" is therefore not the
        // order of adding.
        for (const char* p : {"pet", "pet.cat", "pet.car", "pet.dog", "pet.zebra", "pet.size", "pet.tailLength", "room",
                              "room.table"}) {
            g.Add(p);
        }
        return g;
    }();
    return grammar;
}

class KeyHintsOfAGrammar : public ::testing::TestWithParam<HintCase> {};

TEST_P(KeyHintsOfAGrammar, NamesTheKeyMeant) {
    const HintCase& c = GetParam();
    EXPECT_EQ(Made().Hint(c.holder, c.key), c.hint);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ledctl, KeyHintsOfAGrammar, ::testing::Values(
    HintCase{"FourLettersOneEdit",      "pet",  "sizx",   "did you mean size?"},
    HintCase{"FourLettersTwoEdits",     "pet",  "sixx",   ""},
    HintCase{"FiveLettersTwoEdits",     "pet",  "zxbrx",  "did you mean zebra?"},
    HintCase{"SwapOfTheFirstTwo",       "pet",  "isze",   "did you mean size?"},
    HintCase{"SwapOfTheFirstTwoOfThree", "pet", "odg",    "did you mean dog?"},
    HintCase{"FirstOfTwoEquallyNear",   "pet",  "cax",    "did you mean car?"},
    HintCase{"FirstOfTwoInAnyCase",     "pet",  "CAX",    "did you mean car?"},
    HintCase{"NearerOfTwo",             "pet",  "catt",   "did you mean cat?"},
    HintCase{"FourLettersEndOfAKey",    "pet",  "ngth",   "did you mean tailLength?"},
    HintCase{"FourLettersStartOfAKey",  "pet",  "tail",   "did you mean tailLength?"},
    HintCase{"ThreeLettersEndOfAKey",   "pet",  "gth",    ""},
    HintCase{"KeyOfAnotherHolder",      "pet",  "table",  "table belongs in room"}),
    [](const ::testing::TestParamInfo<HintCase>& i) { return std::string(i.param.name); });
// clang-format on

const char kFont[] = "params.contents[].triggerShow.fontConfig";
// An array is written as [] in a holder path, while check's output in the last test names the
// element, as in contents[0].
const char kArea[] = "params.contents[].triggerShow.textArea";
const char kShow[] = "params.contents[].triggerShow.showConfig";

class KeyHintsOfTheDocument : public ::testing::TestWithParam<HintCase> {};

TEST_P(KeyHintsOfTheDocument, NamesTheKeyMeant) {
    const HintCase& c = GetParam();
    // These hints depend on the keys the real grammar holds, so a new key close to one of the
    // misspelt words may change what is expected here.
    EXPECT_EQ(ledctl::KeyGrammar::Get().Hint(c.holder, c.key), c.hint);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ledctl, KeyHintsOfTheDocument, ::testing::Values(
    HintCase{"SizeOneEditAway",   kFont, "sizx",  "did you mean size?"},
    HintCase{"SizeTwoEditsAway",  kFont, "sixx",  ""},
    HintCase{"SizeFirstTwoSwapped", kFont, "isze", "did you mean size?"},
    HintCase{"ZBetweenXAndY",     kArea, "z",     "did you mean x?"},
    HintCase{"EndOfRegionHeight", kArea, "ight",  "did you mean regionHeight?"},
    HintCase{"WidthOfRegionWidth", kArea, "width", "did you mean regionWidth?"},
    HintCase{"ModeOfShowMode",    kShow, "mode",  "did you mean showMode?"},
    HintCase{"TooShortAPart",     kShow, "ode",   ""}),
    [](const ::testing::TestParamInfo<HintCase>& i) { return std::string(i.param.name); });
// clang-format on

// As a user runs it: each unknown key of a document is a warning with the hint.
TEST(KeyHints, CheckTellsEachUnknownKeyWithItsHint) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    // Five keys are unknown: mode, isze, sixx, z and ight. The right keys size, x and regionHeight
    // stand beside their misspellings, which shows that a key already present is still suggested.
    const std::string path =
        folder.Write("keys.json",
                     "{\"params\":{\"width\":64,\"height\":16,\"treatyTypeId\":\"trt8\","
                     "\"showConfig\":{\"showMode\":1,\"horAlign\":0},\"contents\":[{\"triggerShow\":{"
                     "\"showConfig\":{\"mode\":1},"
                     "\"tagTexts\":[{\"column\":1,\"tagText\":\"AB\"}],"
                     "\"fontConfig\":{\"color\":{\"red\":255,\"green\":0,\"blue\":0},\"size\":16,\"isze\":1,"
                     "\"sixx\":1},"
                     "\"textArea\":{\"x\":0,\"y\":0,\"z\":0,\"ight\":1,\"regionWidth\":64,\"regionHeight\":16}}}]}}");
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"check", path});
    // Unknown keys are only warnings, so the status stays 0.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Both streams are joined so that the test does not depend on which one carries the warnings.
    const std::string all = r.out + r.err;
    const std::string unknown = ": unknown key, ignored by the plugin";
    // The newline closing each text matters most for sixx, where it proves that the line ends
    // without a hint. Warnings beyond these five would not fail the test.
    for (const std::string& said : {
             "params.contents[0].triggerShow.showConfig.mode" + unknown + "; did you mean showMode?\n",
             "params.contents[0].triggerShow.fontConfig.isze" + unknown + "; did you mean size?\n",
             "params.contents[0].triggerShow.fontConfig.sixx" + unknown + "\n",
             "params.contents[0].triggerShow.textArea.z" + unknown + "; did you mean x?\n",
             "params.contents[0].triggerShow.textArea.ight" + unknown + "; did you mean regionHeight?\n",
         }) {
        EXPECT_NE(all.find("warning: " + said), std::string::npos) << "missing: " << said << all;
    }
}

}  // namespace
