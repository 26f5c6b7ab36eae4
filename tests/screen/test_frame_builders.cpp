// The two ways the tests write frames agree: assembled section by section
// (wire_bytes.h's builders, which the emulator's tests use for any line) and
// the worked frames written out byte by byte.
#include <gtest/gtest.h>

#include "wire_bytes.h"

namespace {

TEST(FrameBuilders, AssembleTheWorkedV6Frame) {
    const Section line{"AB"};
    EXPECT_EQ(ToHex(V6SectionBytes(line)), ToHex(WorkedV6Section()));
    EXPECT_EQ(ToHex(V6Frame({line}, 64, 16)), ToHex(WorkedV6Frame()));
    EXPECT_EQ(ToHex(V6FrameAround(V6Parameters(64, 16, V6Program(53, 1, V6SectionBytes(line))))),
              ToHex(WorkedV6Frame()));
}

TEST(FrameBuilders, AssembleTheWorkedV5Transfer) {
    const Section line{"AB"};
    EXPECT_EQ(ToHex(V5SectionBytes(line, 1)), ToHex(WorkedV5Section()));
    EXPECT_EQ(ToHex(V5Transfer({line})), ToHex(WorkedV5Transfer()));
    EXPECT_EQ(ToHex(V5FrameAround(V5Program(52, 1, V5SectionBytes(line, 1)))), ToHex(WorkedV5Frame()));
}

// Speed and wait stand where each generation keeps them.
TEST(FrameBuilders, PlaceSpeedAndWaitByGeneration) {
    Section s{"A"};
    s.speed = 7;
    s.wait = 9;
    EXPECT_EQ(ToHex(V6SectionBytes(s)),
              "01 1B 00 00 00 0E 00 00 00 00 3F 00 0F 00 01 00 00 01 07 09 00 10 01 00 00 00 41");
    EXPECT_EQ(ToHex(V5SectionBytes(s, 3)),
              "03 1B 00 00 00 0E 00 00 00 00 3F 00 0F 00 01 00 00 01 FF 07 09 10 01 00 00 00 41");
}

}  // namespace
