// GB2312 text as the emulator reads it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "gb2312_text.h"

namespace {

struct TextCase {
    const char* name;
    std::string gb2312;
    std::string utf8;
    size_t chars;
    size_t invalid;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class SimGb2312 : public ::testing::TestWithParam<TextCase> {};

TEST_P(SimGb2312, Decodes) {
    const TextCase& c = GetParam();
    EXPECT_EQ(ledsim::Gb2312ToUtf8(c.gb2312), c.utf8);
    const std::vector<ledsim::TextChar> chars = ledsim::DecodeGb2312(c.gb2312);
    EXPECT_EQ(chars.size(), c.chars);
    size_t invalid = 0;
    size_t bytes = 0;
    for (const ledsim::TextChar& ch : chars) {
        invalid += !ch.valid;
        EXPECT_EQ(ch.offset, bytes);
        bytes += ch.bytes;
    }
    EXPECT_EQ(invalid, c.invalid);
    EXPECT_EQ(bytes, c.gb2312.size());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SimGb2312,
    ::testing::Values(TextCase{"Ascii", "AB 1", "AB 1", 4, 0},
                      TextCase{"Hanzi", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87", 2, 0},
                      TextCase{"FirstAndLastCell", "\xA1\xA1\xF7\xFE", "\xE3\x80\x80\xE9\xBD\x84", 2, 0},
                      TextCase{"RowWithoutCharacters", "\xAA\xA1", "\xEF\xBF\xBD", 1, 1},
                      TextCase{"LoneLeadByteAtTheEnd", "A\xB0", "A\xEF\xBF\xBD", 2, 1},
                      TextCase{"ByteThatBeginsNoCharacter", "\x80" "A", "\xEF\xBF\xBD" "A", 2, 1},
                      TextCase{"Empty", "", "", 0, 0}),
    [](const ::testing::TestParamInfo<TextCase>& i) { return std::string(i.param.name); });
// clang-format on

}  // namespace
