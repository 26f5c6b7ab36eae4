// The UTF-8 well-formedness check (old one-to-six-byte scheme).

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "string/utf8coder.h"

namespace {

// Runs is_str_utf8 over a table of byte strings and then over one string with several lengths.
// Acceptance takes at least one complete multi-byte sequence, so plain ASCII and empty input give
// false. The old five-byte and six-byte forms and an overlong form are accepted.
struct Case {
    const char* name;
    std::string text;
    bool expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class IsStrUtf8 : public ::testing::TestWithParam<Case> {};

TEST_P(IsStrUtf8, Judges) {
    const Case& c = GetParam();
    EXPECT_EQ(is_str_utf8(c.text.data(), static_cast<int>(c.text.size())), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, IsStrUtf8,
    ::testing::Values(
        Case{"AsciiOnly", "abc", false},
        Case{"Empty", "", false},
        Case{"ThreeByte", "\xE4\xB8\xAD", true},
        Case{"CutThreeByte", "\xE4\xB8", false},
        Case{"LoneContinuation", "\x80", false},
        Case{"MixedText", "a\xC3\xA9 \xE4\xB8\xAD!", true},
        Case{"MissingContinuation", "\xE4\x41\x41", false},
        Case{"FourByte", "\xF0\x9F\x98\x80", true},
        Case{"OldSixByte", "\xFC\x80\x80\x80\x80\x80", true},
        Case{"OldFiveByteFromFE", "\xFE\x80\x80\x80\x80", true},
        Case{"OverlongIsNotChecked", "\xC0\x80", true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
// clang-format on

TEST(IsStrUtf8Length, OnlyTheGivenBytesCount) {
    const char text[] = "\xE4\xB8\xAD";
    // Zero and negative lengths give false although the pointer leads to a valid character.
    EXPECT_FALSE(is_str_utf8(text, 0));
    EXPECT_FALSE(is_str_utf8(text, -3));
    // The third byte is there in memory but lies outside the given length, so the sequence counts
    // as cut.
    EXPECT_FALSE(is_str_utf8(text, 2));
    EXPECT_TRUE(is_str_utf8(text, 3));
}

}  // namespace
