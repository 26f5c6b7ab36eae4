// The first earlier area each area of the screen overlaps, as the check
// finds it without comparing every pair: the same answer as comparing every
// pair, for areas that overlap much, little or not at all.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "area_overlaps.h"

namespace {

using ledctl::Area;

std::vector<size_t> EveryPair(const std::vector<Area>& areas) {
    std::vector<size_t> first(areas.size(), std::string::npos);
    for (size_t i = 0; i < areas.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            const Area& a = areas[i];
            const Area& e = areas[j];
            if (a.left > e.right || e.left > a.right || a.top > e.bottom || e.top > a.bottom) continue;
            first[i] = j;
            break;
        }
    }
    return first;
}

TEST(AreaOverlaps, TheFirstEarlierAreaSharingAPixel) {
    // Side by side, corners touching, one inside another, the same twice.
    const std::vector<Area> areas = {{0, 0, 63, 15}, {64, 0, 127, 15}, {63, 15, 70, 20},
                                     {10, 2, 12, 4}, {64, 0, 127, 15}, {200, 200, 199, 210}};
    EXPECT_EQ(ledctl::FirstEarlierOverlaps(areas),
              (std::vector<size_t>{std::string::npos, std::string::npos, 0, 0, 1, std::string::npos}));
    EXPECT_TRUE(ledctl::FirstEarlierOverlaps({}).empty());
}

TEST(AreaOverlaps, AgreesWithEveryPairOnRandomScreens) {
    std::mt19937 pick(7);
    // Screens from crowded (most areas overlap an early one) to sparse.
    for (const int side : {16, 128, 1024, 8192}) {
        for (const int size : {1, 8, 64}) {
            std::uniform_int_distribution<int> at(0, side), extent(0, size);
            std::vector<Area> areas;
            for (int i = 0; i < 600; ++i) {
                const long long x = at(pick), y = at(pick);
                areas.push_back(Area{x, y, x + extent(pick), y + extent(pick)});
            }
            EXPECT_EQ(ledctl::FirstEarlierOverlaps(areas), EveryPair(areas)) << side << " " << size;
        }
    }
}

}  // namespace
