// The answer decoder at its length: 18 bytes with head and tail in place are
// an answer; a byte fewer or more is not, whatever the bytes hold.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "answer_decoder.h"

namespace {

// An answer of 18 bytes: head 55 AA 00 00, receiver, source, command, the
// reserved word, the frame number, the check word and the tail 0D 0A.
std::vector<uint8_t> Answer() {
    return {0x55, 0xAA, 0x00, 0x00, 0x00, 0x01, 0x00, 0xDA, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x0A};
}

struct LengthCase {
    const char* name;
    int iDelta;  // bytes taken off (< 0) or added (> 0) at the end
    bool bOk;
};

std::ostream& operator<<(std::ostream& os, const LengthCase& c) { return os << c.name; }

const LengthCase kLengthCases[] = {
    {"Exactly18", 0, true},
    {"OneShort", -1, false},
    {"OneOver", 1, false},
    {"TwoOver", 2, false},
};

class AnswerLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(AnswerLengthTest, OnlyEighteenBytesAreAnAnswer) {
    const LengthCase& c = GetParam();
    std::vector<uint8_t> bytes = Answer();
    if (c.iDelta < 0) bytes.resize(bytes.size() - static_cast<size_t>(-c.iDelta));
    // Bytes past the tail repeat it, so that a decoder reading only the
    // first 18 or the last 2 bytes still finds head and tail in place.
    for (int i = 0; i < c.iDelta; ++i) bytes.push_back(i % 2 == 0 ? 0x0D : 0x0A);
    const screen::AnswerInfo a = screen::DecodeAnswer(bytes.data(), bytes.size());
    EXPECT_EQ(a.ok, c.bOk) << a.error;
    EXPECT_EQ(a.error.empty(), c.bOk);
}

INSTANTIATE_TEST_SUITE_P(Screen, AnswerLengthTest, ::testing::ValuesIn(kLengthCases),
                         [](const ::testing::TestParamInfo<LengthCase>& i) { return std::string(i.param.name); });

}  // namespace
