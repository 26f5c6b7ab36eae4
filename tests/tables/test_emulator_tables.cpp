// The emulator names and moves every show code and colour of the core's
// table, on the generation the code belongs to, and names nothing else.
#include <gtest/gtest.h>

#include <string>

#include "Tarvel/DisplayCodes.h"
#include "board_image.h"
#include "effect_model.h"
#include "frame_summary.h"

namespace {

using screen::Generation;

// Checks the emulator's effect and colour lookups against the rows of kShowModes and kColours, so
// that a change on one side alone fails here. Table rows are walked for the codes that must
// resolve, and the numbers up to 255 for those that must not. The tests share no state, so their
// order does not matter.
TEST(EmulatorTables, EveryShowCodeIsNamedOnItsGeneration) {
    int shown = 0;
    for (const DisplayCodes::ShowModeRow& r : DisplayCodes::kShowModes) {
        // A zero V6 code skips the whole row, its V5 code included.
        if (r.iCodeV6 == 0) continue;
        ++shown;
        for (const auto& g : {std::make_pair(Generation::V6, r.iCodeV6), std::make_pair(Generation::V5, r.iCodeV5)}) {
            const std::string where = std::string(r.pszName) + " on " + screen::GenerationName(g.first) + ", code " +
                                      std::to_string(g.second);
            EXPECT_STREQ(ledsim::EffectName(g.first, g.second), r.pszName) << where;
            const ledsim::EffectKind* e = ledsim::FindEffect(g.first, g.second);
            // Fatal, because the next two checks dereference e.
            ASSERT_NE(e, nullptr) << where;
            EXPECT_EQ(e->generation, g.first) << where;
            EXPECT_EQ(e->code, g.second) << where;
        }
    }
    // Without this the test would pass if every row were skipped.
    EXPECT_GT(shown, 0);
}

TEST(EmulatorTables, CodesOutsideTheTableAreNoneOrUnknown) {
    for (Generation g : {Generation::V5, Generation::V6}) {
        EXPECT_STREQ(ledsim::EffectName(g, 0), "none");
        for (int code = 1; code < 256; ++code) {
            bool known = false;
            // Codes start at 1, so a row holding 0 for this generation matches none of them.
            for (const DisplayCodes::ShowModeRow& r : DisplayCodes::kShowModes)
                known = known || code == (g == Generation::V6 ? r.iCodeV6 : r.iCodeV5);
            if (!known) {
                EXPECT_STREQ(ledsim::EffectName(g, code), "unknown") << screen::GenerationName(g) << " code " << code;
                EXPECT_EQ(ledsim::FindEffect(g, code), nullptr) << screen::GenerationName(g) << " code " << code;
            }
        }
    }
}

TEST(EmulatorTables, EveryColourIsNamedAndOthersAreUnknown) {
    // Starts at -1 to cover a negative code as well as 0.
    for (int code = -1; code < 256; ++code) {
        const DisplayCodes::ColourRow* c = DisplayCodes::ColourOf(code);
        EXPECT_STREQ(ledsim::ColourName(code), c != nullptr ? c->pszName : "unknown") << "colour code " << code;
    }
}

// Each screen colour lights its LEDs in a look of its own; the line without
// a colour and unknown codes light them white.
TEST(EmulatorTables, EveryScreenColourHasItsOwnLook) {
    const ledsim::Rgb white = ledsim::LedColour(0);
    for (const DisplayCodes::ColourRow& a : DisplayCodes::kColours) {
        if (!a.bScreen) {
            EXPECT_EQ(ledsim::LedColour(a.iCode), white) << a.pszName;
            continue;
        }
        EXPECT_FALSE(ledsim::LedColour(a.iCode) == white) << a.pszName;
        for (const DisplayCodes::ColourRow& b : DisplayCodes::kColours) {
            // Rows are told apart by address, so two screen rows sharing a code would still be
            // compared, and fail.
            if (&a == &b || !b.bScreen) continue;
            EXPECT_FALSE(ledsim::LedColour(a.iCode) == ledsim::LedColour(b.iCode)) << a.pszName << " and " << b.pszName;
        }
    }
    // 200 must stay out of the screen colours: a row using it would have to differ from white
    // above.
    EXPECT_EQ(ledsim::LedColour(200), white);
}

}  // namespace
