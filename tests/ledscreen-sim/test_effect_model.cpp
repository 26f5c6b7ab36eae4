// The effect model: what a section shows a given time after its frame
// arrived, for every show code of both generations, with the speed and wait
// bytes the section carries.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "effect_model.h"

namespace {

using screen::Generation;

struct EffectCase {
    const char* name;
    Generation generation;
    int code;
    int width, height;  // of the area
    int speed, wait;
    int64_t ms;
    int dx, dy;
    bool visible;
};

void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }

screen::SectionInfo Area(const EffectCase& c) {
    screen::SectionInfo s;
    s.xBegin = 8;
    s.yBegin = 16;
    s.xEnd = static_cast<uint16_t>(8 + c.width - 1);
    s.yEnd = static_cast<uint16_t>(16 + c.height - 1);
    s.showCode = static_cast<uint8_t>(c.code);
    s.speed = static_cast<uint8_t>(c.speed);
    s.waitTime = static_cast<uint8_t>(c.wait);
    return s;
}

class EffectModel : public ::testing::TestWithParam<EffectCase> {};

TEST_P(EffectModel, StateAtTime) {
    const EffectCase& c = GetParam();
    const ledsim::EffectTimeline t = ledsim::SectionTimeline(c.generation, Area(c));
    const ledsim::SectionState s = ledsim::StateAt(t, c.ms);
    EXPECT_EQ(s.dx, c.dx);
    EXPECT_EQ(s.dy, c.dy);
    EXPECT_EQ(s.visible, c.visible);
}

// A step lasts `speed` ms; a move crosses the area's width or height; the
// text then rests `wait` s (one step at least); flash phases last 20 steps.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectModel,
    ::testing::Values(
        // FELT moves left: in from the right edge, one LED per step.
        EffectCase{"V6FeltStartsBeyondTheRightEdge", Generation::V6, 97, 128, 16, 10, 3, 0, 128, 0, true},
        EffectCase{"V6FeltOneStepIn", Generation::V6, 97, 128, 16, 10, 3, 10, 127, 0, true},
        EffectCase{"V6FeltBetweenSteps", Generation::V6, 97, 128, 16, 10, 3, 19, 127, 0, true},
        EffectCase{"V6FeltHalfWay", Generation::V6, 97, 128, 16, 10, 3, 640, 64, 0, true},
        EffectCase{"V6FeltInPlace", Generation::V6, 97, 128, 16, 10, 3, 1280, 0, 0, true},
        EffectCase{"V6FeltRestsForTheWait", Generation::V6, 97, 128, 16, 10, 3, 4279, 0, 0, true},
        EffectCase{"V6FeltStartsOver", Generation::V6, 97, 128, 16, 10, 3, 4280, 128, 0, true},
        EffectCase{"V5FeltAtItsSpeed", Generation::V5, 28, 64, 16, 50, 1, 100, 62, 0, true},
        EffectCase{"V5FeltCycleIsMoveAndWait", Generation::V5, 28, 64, 16, 50, 1, 64 * 50 + 1000, 64, 0, true},
        // RIGHT moves right: in from the left edge.
        EffectCase{"V6RightFromTheLeft", Generation::V6, 96, 128, 16, 10, 3, 0, -128, 0, true},
        EffectCase{"V6RightOnItsWay", Generation::V6, 96, 128, 16, 10, 3, 500, -78, 0, true},
        EffectCase{"V5RightFromTheLeft", Generation::V5, 29, 64, 32, 50, 1, 50, -63, 0, true},
        // UP moves up: in from the bottom, over the area's height.
        EffectCase{"V6UpFromTheBottom", Generation::V6, 94, 128, 16, 10, 3, 0, 0, 16, true},
        EffectCase{"V6UpOnItsWay", Generation::V6, 94, 128, 16, 10, 3, 100, 0, 6, true},
        EffectCase{"V6UpInPlace", Generation::V6, 94, 128, 16, 10, 3, 160, 0, 0, true},
        EffectCase{"V5UpFromTheBottom", Generation::V5, 26, 64, 32, 50, 1, 0, 0, 32, true},
        // DOWN moves down: in from the top.
        EffectCase{"V6DownFromTheTop", Generation::V6, 95, 128, 16, 10, 3, 0, 0, -16, true},
        EffectCase{"V5DownOnItsWay", Generation::V5, 27, 64, 32, 50, 1, 500, 0, -22, true},
        // Flash: shown, hidden, three times, then shown for the wait.
        EffectCase{"V6FlashShownFirst", Generation::V6, 6, 128, 16, 10, 3, 199, 0, 0, true},
        EffectCase{"V6FlashThenHidden", Generation::V6, 6, 128, 16, 10, 3, 200, 0, 0, false},
        EffectCase{"V6FlashShownAgain", Generation::V6, 6, 128, 16, 10, 3, 400, 0, 0, true},
        EffectCase{"V6FlashLastHidden", Generation::V6, 6, 128, 16, 10, 3, 1199, 0, 0, false},
        EffectCase{"V6FlashThenRests", Generation::V6, 6, 128, 16, 10, 3, 1200, 0, 0, true},
        EffectCase{"V6FlashStartsOver", Generation::V6, 6, 128, 16, 10, 3, 4200 + 200, 0, 0, false},
        EffectCase{"V5FlashAtItsSpeed", Generation::V5, 41, 64, 16, 50, 1, 1000, 0, 0, false},
        EffectCase{"FlashWithoutWaitKeepsFlashing", Generation::V6, 6, 128, 16, 10, 0, 1400, 0, 0, false},
        // Static, none and codes of the other generation stay at rest.
        EffectCase{"V6Static", Generation::V6, 1, 128, 16, 10, 3, 777, 0, 0, true},
        EffectCase{"NoneIsStill", Generation::V5, 0, 64, 16, 50, 1, 50, 0, 0, true},
        EffectCase{"V6CodeInV5IsStill", Generation::V5, 97, 64, 16, 50, 1, 50, 0, 0, true},
        EffectCase{"V5FlashCodeInV6IsStill", Generation::V6, 41, 64, 16, 10, 3, 200, 0, 0, true},
        // Odd bytes: speed 0 counts as 1 ms a step; wait 0 still shows the text in place.
        EffectCase{"SpeedZeroIsOneMsAStep", Generation::V6, 97, 128, 16, 0, 3, 5, 123, 0, true},
        EffectCase{"WaitZeroRestsOneStep", Generation::V6, 97, 128, 16, 10, 0, 1285, 0, 0, true},
        EffectCase{"WaitZeroThenStartsOver", Generation::V6, 97, 128, 16, 10, 0, 1290, 128, 0, true},
        // A move never starts more than 1024 LEDs away.
        EffectCase{"WideAreaMovesAtMost1024", Generation::V6, 97, 3000, 16, 10, 3, 0, 1024, 0, true}),
    [](const ::testing::TestParamInfo<EffectCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST(EffectModelOnce, PlaysOnceThenRests) {
    const ledsim::EffectTimeline t = ledsim::BuildTimeline(ledsim::Motion::MoveLeft, 64, 16, 10, 1);
    EXPECT_EQ(t.cycleMs, 640 + 1000);
    EXPECT_EQ(ledsim::StateOnce(t, 0).dx, 64);
    EXPECT_EQ(ledsim::StateOnce(t, 320).dx, 32);
    EXPECT_EQ(ledsim::StateOnce(t, 1640).dx, 0);  // the repeating clock would start over here
    EXPECT_EQ(ledsim::StateAt(t, 1640).dx, 64);
    EXPECT_EQ(ledsim::StateOnce(t, 100000).dx, 0);
}

TEST(EffectModelNames, EveryCodeOfTheTablesHasItsNameAndMotion) {
    struct Named {
        Generation g;
        int code;
        const char* name;
        ledsim::Motion motion;
    };
    const Named table[] = {
        {Generation::V6, 1, "static", ledsim::Motion::Still},
        {Generation::V6, 6, "flash", ledsim::Motion::Flash},
        {Generation::V6, 94, "up", ledsim::Motion::MoveUp},
        {Generation::V6, 95, "down", ledsim::Motion::MoveDown},
        {Generation::V6, 96, "right", ledsim::Motion::MoveRight},
        {Generation::V6, 97, "felt", ledsim::Motion::MoveLeft},
        {Generation::V5, 1, "static", ledsim::Motion::Still},
        {Generation::V5, 41, "flash", ledsim::Motion::Flash},
        {Generation::V5, 26, "up", ledsim::Motion::MoveUp},
        {Generation::V5, 27, "down", ledsim::Motion::MoveDown},
        {Generation::V5, 29, "right", ledsim::Motion::MoveRight},
        {Generation::V5, 28, "felt", ledsim::Motion::MoveLeft},
    };
    for (const Named& n : table) {
        const ledsim::EffectKind* e = ledsim::FindEffect(n.g, n.code);
        ASSERT_NE(e, nullptr) << n.code;
        EXPECT_STREQ(e->name, n.name) << n.code;
        EXPECT_EQ(e->motion, n.motion) << n.code;
    }
    EXPECT_EQ(ledsim::FindEffect(Generation::V6, 28), nullptr);
    EXPECT_STREQ(ledsim::EffectName(Generation::V6, 0), "none");
    EXPECT_STREQ(ledsim::EffectName(Generation::V6, 200), "unknown");
}

}  // namespace
