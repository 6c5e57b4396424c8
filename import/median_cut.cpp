#include "import/median_cut.h"

#include <algorithm>

namespace tisimport {

namespace {

constexpr int kRed = 0;
constexpr int kGreen = 1;
constexpr int kBlue = 2;

int Level(PackedColour c, int channel) {
    return channel == kRed ? RedOf(c) : channel == kGreen ? GreenOf(c) : BlueOf(c);
}

// A run of colours [begin, end) of the working list, with what choosing
// and splitting it needs.
struct Box {
    size_t begin;
    size_t end;
    uint64_t weight;
    int extent;   // the longest side, in levels; 0 for one colour
    int channel;  // the longest side's channel
};

Box Measure(const std::vector<WeightedColour>& colours, size_t begin, size_t end) {
    Box box{begin, end, 0, 0, kGreen};
    int low[3] = {63, 63, 63};
    int high[3] = {0, 0, 0};
    for (size_t i = begin; i < end; ++i) {
        box.weight += colours[i].count;
        for (int channel = kRed; channel <= kBlue; ++channel) {
            low[channel] = std::min(low[channel], Level(colours[i].colour, channel));
            high[channel] = std::max(high[channel], Level(colours[i].colour, channel));
        }
    }
    // Equal sides go to green, then red: the eye tells green levels apart best.
    for (const int channel : {kGreen, kRed, kBlue}) {
        if (high[channel] - low[channel] > box.extent) {
            box.extent = high[channel] - low[channel];
            box.channel = channel;
        }
    }
    return box;
}

// Where a box sorted along its channel splits: the first colour of the
// upper part, at the weighted median, moved to the nearest change of level
// so that no level lies in both parts and the two means differ.
size_t SplitPoint(const std::vector<WeightedColour>& colours, const Box& box) {
    uint64_t below = 0;
    size_t split = box.begin;
    while (split < box.end && 2 * below < box.weight) below += colours[split++].count;
    const auto changes_at = [&](size_t i) {
        return i > box.begin && i < box.end &&
               Level(colours[i - 1].colour, box.channel) != Level(colours[i].colour, box.channel);
    };
    for (size_t distance = 0; distance < box.end - box.begin; ++distance) {
        if (split >= distance && changes_at(split - distance)) return split - distance;
        if (changes_at(split + distance)) return split + distance;
    }
    return box.begin + 1;  // not reached: a box of extent 1 or more has a change
}

PackedColour Mean(const std::vector<WeightedColour>& colours, const Box& box) {
    uint64_t sum[3] = {0, 0, 0};
    for (size_t i = box.begin; i < box.end; ++i) {
        for (int channel = kRed; channel <= kBlue; ++channel) {
            sum[channel] += uint64_t(Level(colours[i].colour, channel)) * colours[i].count;
        }
    }
    int level[3];
    for (int channel = kRed; channel <= kBlue; ++channel) {
        level[channel] = static_cast<int>((2 * sum[channel] + box.weight) / (2 * box.weight));
    }
    return Pack(level[kRed], level[kGreen], level[kBlue]);
}

}  // namespace

std::vector<PackedColour> MedianCut(std::vector<WeightedColour> colours, int limit) {
    limit = std::max(limit, 1);
    // Sorted first, so the result depends on the colours, not on their order.
    std::sort(colours.begin(), colours.end(),
              [](const WeightedColour& a, const WeightedColour& b) { return a.colour < b.colour; });
    std::vector<PackedColour> result;
    if (colours.size() <= static_cast<size_t>(limit)) {
        for (const WeightedColour& c : colours) result.push_back(c.colour);
        return result;
    }
    std::vector<Box> boxes{Measure(colours, 0, colours.size())};
    while (boxes.size() < static_cast<size_t>(limit)) {
        // The box with the longest side, then the most pixels, then the first.
        size_t chosen = boxes.size();
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].extent == 0) continue;
            if (chosen == boxes.size() || boxes[i].extent > boxes[chosen].extent ||
                (boxes[i].extent == boxes[chosen].extent &&
                 boxes[i].weight > boxes[chosen].weight)) {
                chosen = i;
            }
        }
        if (chosen == boxes.size()) break;
        const Box box = boxes[chosen];
        std::sort(colours.begin() + static_cast<std::ptrdiff_t>(box.begin),
                  colours.begin() + static_cast<std::ptrdiff_t>(box.end),
                  [&](const WeightedColour& a, const WeightedColour& b) {
                      const int la = Level(a.colour, box.channel);
                      const int lb = Level(b.colour, box.channel);
                      return la != lb ? la < lb : a.colour < b.colour;
                  });
        const size_t split = SplitPoint(colours, box);
        boxes[chosen] = Measure(colours, box.begin, split);
        boxes.insert(boxes.begin() + static_cast<std::ptrdiff_t>(chosen) + 1,
                     Measure(colours, split, box.end));
    }
    for (const Box& box : boxes) result.push_back(Mean(colours, box));
    return result;
}

int Nearest(const std::vector<PackedColour>& palette, PackedColour colour) {
    int best = 0;
    int best_distance = 0;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int dr = RedOf(palette[i]) - RedOf(colour);
        const int dg = GreenOf(palette[i]) - GreenOf(colour);
        const int db = BlueOf(palette[i]) - BlueOf(colour);
        const int distance = dr * dr + dg * dg + db * db;
        if (i == 0 || distance < best_distance) {
            best = static_cast<int>(i);
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace tisimport
