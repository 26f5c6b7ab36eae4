// The dissector's effect and colour names, and its answer length, are the
// core's: read out of the dissector's source and compared entry by entry.
// The comparison itself is tried on texts of known faults.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Tarvel/FrameLimits.h"
#include "dissector_tables.h"
#include "lua_table_text.h"

namespace {

// A file that cannot be opened gives an empty string, not an error, which is why the tests of the
// name tables check for empty text first.
std::string DissectorSource() {
    std::ifstream in(DISSECTOR_PATH, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ADD_FAILURE does not end the test, so one run shows all the differences.
void ExpectNone(const std::vector<std::string>& differences) {
    for (const std::string& d : differences) ADD_FAILURE() << "tools/wireshark/ledscreen.lua: " << d;
}

TEST(DissectorTables, EffectNamesAreTheCoresShowCodes) {
    const std::string source = DissectorSource();
    ASSERT_FALSE(source.empty()) << "cannot read " << DISSECTOR_PATH;
    ExpectNone(tables::CompareEffectNames(source));
}

TEST(DissectorTables, ColourNamesAreTheCoresColours) {
    const std::string source = DissectorSource();
    ASSERT_FALSE(source.empty()) << "cannot read " << DISSECTOR_PATH;
    ExpectNone(tables::CompareColourNames(source));
}

TEST(DissectorTables, AnswerLengthIsTheCores) {
    long long bytes = 0;
    std::string error;
    // Fatal on failure, because bytes holds the dissector's number only after a successful read.
    // An unreadable file also ends here, as a missing `local ANSWER_BYTES =`.
    ASSERT_TRUE(luatext::ReadLocalInteger(DissectorSource(), "ANSWER_BYTES", bytes, error)) << error;
    EXPECT_EQ(bytes, FrameLimits::kScreenReplyLen) << "ANSWER_BYTES in tools/wireshark/ledscreen.lua";
}

// A Lua text and the differences the comparison must find in it.
struct FaultCase {
    const char* name;
    const char* lua;
    // The messages are expected word for word and in the order in which the comparison gives them:
    // differences found from the Lua side first, then what the Lua table lacks.
    std::vector<std::string> effects;  // of CompareEffectNames
    std::vector<std::string> colours;  // of CompareColourNames
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FaultCase. Failures then show the case's name instead of the bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class Comparison : public ::testing::TestWithParam<FaultCase> {};

// Each text goes through both comparisons, so a case also shows that a fault in one table leaves
// the result for the other alone.
TEST_P(Comparison, FindsEachDifference) {
    const FaultCase& c = GetParam();
    EXPECT_EQ(tables::CompareEffectNames(c.lua), c.effects);
    EXPECT_EQ(tables::CompareColourNames(c.lua), c.colours);
}

// clang-format off
const char kAgreeing[] =
    "local COLOUR_NAMES = { [0] = 'none', [1] = \"red\", [2] = \"green\", -- a comment\n"
    "    [3] = \"blue\", [0x4] = \"yellow\"; }\n"
    "local EFFECT_NAMES = {\n"
    "    -- V5 first\n"
    "    V5 = { [1] = \"static\", [41] = \"flash\", [26] = \"up\", [27] = \"down\", [29] = \"right\", [28] = \"felt\" },\n"
    "    [\"V6\"] = { [1] = \"static\", [6] = \"flash\", [94] = \"up\", [95] = \"down\", [96] = \"right\", [97] = \"felt\", },\n"
    "}\n";

// COLOUR_NAMES_OLD comes first to show that a longer name is not taken for the wanted one. The
// swapped names of 26 and 27 give two messages, and yellow under 5 instead of 4 also gives two: an
// unknown code and a missing one. V6 lacks 97, and V7 is reported although it is empty.
const char kWrong[] =
    "local COLOUR_NAMES_OLD = {}\n"
    "local COLOUR_NAMES = { [0] = \"none\", [1] = \"red\", [2] = \"green\", [3] = \"blue\", [5] = \"yellow\" }\n"
    "local EFFECT_NAMES = {\n"
    "    V5 = { [1] = \"static\", [41] = \"flash\", [26] = \"down\", [27] = \"up\", [29] = \"right\", [28] = \"felt\" },\n"
    "    V6 = { [1] = \"static\", [6] = \"flash\", [94] = \"up\", [95] = \"down\", [96] = \"right\" },\n"
    "    V7 = {},\n"
    "}\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Comparison,
    ::testing::Values(
        FaultCase{"AgreeingTablesWithCommentsAndOtherKeyForms", kAgreeing, {}, {}},
        FaultCase{"WrongNamesMissingAndExtraEntries", kWrong,
                  {"EFFECT_NAMES.V5[26] is \"down\", the core names V5 show code 26 \"up\" (Tarvel/DisplayCodes.h)",
                   "EFFECT_NAMES.V5[27] is \"up\", the core names V5 show code 27 \"down\" (Tarvel/DisplayCodes.h)",
                   "EFFECT_NAMES.V6 has no [97]: the core's V6 show code 97 is \"felt\" (Tarvel/DisplayCodes.h)",
                   "EFFECT_NAMES.V7: no generation of the core (V5, V6)"},
                  {"COLOUR_NAMES[5] = \"yellow\": the core has no colour code 5 (Tarvel/DisplayCodes.h)",
                   "COLOUR_NAMES has no [4]: the core's colour code 4 is \"yellow\" (Tarvel/DisplayCodes.h)"}},
        FaultCase{"AGenerationMissingAndValuesOfAnotherKind",
                  "local EFFECT_NAMES = { V6 = { [1] = \"static\", [6] = 6, [94] = \"up\", [95] = \"down\","
                  " [96] = \"right\", [97] = \"felt\", flash = \"flash\" } }\n"
                  "local COLOUR_NAMES = { [0] = \"none\", [1] = \"red\", [2] = \"green\", [3] = \"blue\","
                  " [4] = { name = \"yellow\" } }\n",
                  {"EFFECT_NAMES.V6[6]: a value that is no string",
                   "EFFECT_NAMES.V6.flash: a key that is no integer code",
                   "EFFECT_NAMES has no V5 table"},
                  {"COLOUR_NAMES[4]: a value that is no string"}},
        FaultCase{"MalformedTables",
                  "local EFFECT_NAMES = {\n"
                  "    V5 = { [1] = \"static\"\n"
                  "           [41] = \"flash\" } }\n"
                  "local COLOUR_NAMES = { [1] \"red\" }\n",
                  {"cannot read EFFECT_NAMES: line 3: ',' or '}' expected"},
                  {"cannot read COLOUR_NAMES: line 4: '=' expected after key 1"}},
        FaultCase{"NoTablesAtAll", "local NAMES = {}\n",
                  {"cannot read EFFECT_NAMES: no \"local EFFECT_NAMES =\""},
                  {"cannot read COLOUR_NAMES: no \"local COLOUR_NAMES =\""}}));
// clang-format on

}  // namespace
