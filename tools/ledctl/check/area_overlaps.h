// Which earlier area each area of the screen overlaps first, without
// comparing every pair: a document of many lines side by side would
// otherwise cost the check a time that grows with the square of its lines.
#ifndef LEDCTL_AREA_OVERLAPS_H
#define LEDCTL_AREA_OVERLAPS_H

#include <cstddef>
#include <vector>

namespace ledctl {

// Pixels from left to right and from top to bottom, both ends included.
struct Area {
    long long left, top, right, bottom;
};

// For each area, the first one before it in the list that shares a pixel
// with it (the corners compared as they are), or npos for none.
std::vector<size_t> FirstEarlierOverlaps(const std::vector<Area>& areas);

}  // namespace ledctl

#endif
