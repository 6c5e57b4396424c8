// The set maker's colour reducer: a median cut over 6-bit colours, no
// dithering, the same result for the same colours every time. Small enough
// to go wherever the set maker goes.
#pragma once

#include <cstdint>
#include <vector>

namespace tisimport {

// A 6-bit colour packed as red << 12 | green << 6 | blue.
using PackedColour = uint32_t;

constexpr PackedColour Pack(int red, int green, int blue) {
    return static_cast<PackedColour>(red << 12 | green << 6 | blue);
}
constexpr int RedOf(PackedColour c) { return static_cast<int>(c >> 12 & 63); }
constexpr int GreenOf(PackedColour c) { return static_cast<int>(c >> 6 & 63); }
constexpr int BlueOf(PackedColour c) { return static_cast<int>(c & 63); }

struct WeightedColour {
    PackedColour colour;
    uint32_t count;  // pixels of this colour
};

// At most `limit` colours (1 or more) standing for `colours` (distinct, any
// order, counts above 0): the box of all colours is split, largest extent
// first, at the weighted median of its longest side, until there are
// `limit` boxes or no box holds two colours; each box gives its weighted
// mean. Fewer distinct colours than `limit` come back as they are. In the
// order of the boxes, which is fixed by the colours alone.
std::vector<PackedColour> MedianCut(std::vector<WeightedColour> colours, int limit);

// The index of the colour of `palette` (not empty) nearest to `colour`,
// the lowest index of equally near ones.
int Nearest(const std::vector<PackedColour>& palette, PackedColour colour);

}  // namespace tisimport
