// Document colours and show modes to device codes, and the names of the modes.
#include <gtest/gtest.h>

#include <string>

#include "Tarvel/LineMapping.h"
#include "Tarvel/TarvelDevice.h"

namespace {

// Runs the static colour and show mode conversions of CTarvelDevice, and
// LineMapping::ShowModeName, over tables of inputs and expected results; no device object is
// needed. Values without a counterpart give FontColor_NO, code 0 or a null name.
TEST(LineMapping, ColourSelection) {
    struct Case {
        int r, g, b, code;
    } cases[] = {
        {255, 0, 0, FontColor_RED},      {0, 255, 0, FontColor_GREEN}, {0, 0, 255, FontColor_BLUE},
        {255, 255, 0, FontColor_YELLOW}, {254, 0, 0, FontColor_NO},    {0, 0, 0, FontColor_NO},
        {255, 255, 255, FontColor_NO},   {256, 0, 0, FontColor_NO},    {0, 0, 256 + 255, FontColor_NO},
        {0, 0, 0xFF00FF, FontColor_NO},
    };
    // There is no nearest match: red 254 gives FontColor_NO, as do black, white and the components
    // above 255.
    for (Case c : cases)
        EXPECT_EQ(CTarvelDevice::ColorSelect(c.r, c.g, c.b), c.code) << c.r << "," << c.g << "," << c.b;
}

// Red starts at bit 16, green at bit 8 and blue at bit 0, with no masking. Blue 256 therefore
// lands in green's byte as 0x100, the same value as green 1.
TEST(LineMapping, PackedColourSpillsUnmaskedComponents) {
    EXPECT_EQ(CTarvelDevice::RGBtoHexColor(256, 0, 0), 256 * 65536);
    EXPECT_EQ(CTarvelDevice::RGBtoHexColor(0, 0, 256), 0x100);
    EXPECT_EQ(CTarvelDevice::RGBtoHexColor(0x12, 0x34, 0x56), 0x123456);
}

TEST(LineMapping, ShowModesToDeviceCodes) {
    // document mode, V6 code, V5 code
    const int table[][3] = {{1, 1, 1}, {6, 6, 41}, {14, 97, 28}, {15, 94, 26}, {16, 96, 29}, {17, 95, 27},
                            {0, 0, 0}, {7, 0, 0},  {8, 0, 0},    {18, 0, 0},   {94, 0, 0},   {255, 0, 0}};
    // Modes 0, 7 and 8 have names in the next test but no device code. Mode 94 gives 0 although 94
    // is V6's code for mode 15.
    for (const auto& row : table) {
        VXPR_UINT8 mode = static_cast<VXPR_UINT8>(row[0]);
        EXPECT_EQ(CTarvelDevice::ConverttoTRShowMode(mode), row[1]) << row[0];
        EXPECT_EQ(CTarvelDevice::ConverttoTRShowModeT1(mode), row[2]) << row[0];
    }
}

TEST(LineMapping, ShowModeNames) {
    struct Case {
        int mode;
        const char* name;  // null: the value names no mode
    } cases[] = {
        {0, "random"}, {1, "static"}, {6, "flash"}, {7, "snow"},  {8, "bubble"}, {14, "felt"},  {15, "up"},
        {16, "right"}, {17, "down"},  {2, nullptr}, {5, nullptr}, {18, nullptr}, {94, nullptr}, {-1, nullptr},
    };
    for (Case c : cases) {
        const char* name = LineMapping::ShowModeName(c.mode);
        if (c.name == nullptr) {
            EXPECT_EQ(name, nullptr) << c.mode;
        } else {
            // Has to end the test on null, since building a std::string from a null pointer is
            // undefined.
            ASSERT_NE(name, nullptr) << c.mode;
            EXPECT_EQ(std::string(name), c.name) << c.mode;
        }
    }
}

}  // namespace
