/*
 * Turns a decoded picture into the bytes of a tile-set file. Both makers look only at the offsets
 * CountedPixels lists, bring colours to 6 bits a level with Cut and end in EncodeSet.
 * MakeSetFromIndexed keeps the indices when those of the tiles fit the set and otherwise expands
 * them for MakeSetFromRgb, which numbers colours by first use and calls the median cut when there
 * are too many. Only the offset list outlives a call.
 */
#include "import/set_maker.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "import/median_cut.h"
#include "tileset/set_name.h"
#include "tileset/tileset.h"

namespace tisimport {

namespace {

constexpr int kSetColours = tileset::kColourCount;
// 2^18 = 262144: a packed colour is itself an index into a table of this length.
constexpr int kColourSpace = 1 << 18;  // every 6-bit colour
constexpr int kNoSlot = -1;

PackedColour Cut(const Rgb8& colour) {
    // Levels 4 to 7 all become 1, so colours that differ in 8 bits can be one colour here.
    return Pack(colour.red >> 2, colour.green >> 2, colour.blue >> 2);
}

// The pixels that count, by offset, in reading order: pixel (0, 0), then
// each row's stretches of tile pixels from left to right.
const std::vector<int>& CountedPixels() {
    static const std::vector<int> offsets = [] {
        std::vector<uint8_t> counted(kPicturePixels, 0);
        // In no tile, but it counts for the colours. At offset 0 it comes first in the result, and
        // MakeSetFromIndexed relies on that to skip it.
        counted[0] = 1;
        for (const tileset::TileCorner& corner : tileset::kTileCorners) {
            for (int y = 0; y < tileset::kTileHeight; ++y) {
                uint8_t* row = counted.data() + (corner.top + y) * kPictureWidth + corner.left;
                std::fill(row, row + tileset::kTileWidth, 1);
            }
        }
        std::vector<int> result;
        // Collecting tile by tile would give another order, and with it other colour numbers in
        // MakeSetFromRgb.
        for (int i = 0; i < kPicturePixels; ++i) {
            if (counted[i] != 0) result.push_back(i);
        }
        return result;
    }();
    return offsets;
}

// The file's bytes for set colours `slot_of_pixel` (a set colour for every
// counted pixel) and `palette` (up to 16 colours, the rest 0 0 0).
std::vector<uint8_t> EncodeSet(const uint8_t* slot_of_pixel,
                               const std::vector<PackedColour>& palette, std::string_view name) {
    std::vector<uint8_t> bytes;
    bytes.reserve(tileset::kMaxFileBytes);
    char field[tileset::kNameBytes] = {};
    tileset::StoreSetName(name, field);
    bytes.insert(bytes.end(), field, field + tileset::kNameBytes);
    bytes.insert(bytes.end(), tileset::kReservedBytes, 0);

    uint8_t image[tileset::kImageBytes];
    for (const tileset::TileCorner& corner : tileset::kTileCorners) {
        // Pixels are only ORed in below, so the tile before must be wiped; this also keeps bytes 1
        // and 3 zero.
        std::memset(image, 0, sizeof image);
        image[0] = tileset::kTileWidth - 1;
        image[2] = tileset::kTileHeight - 1;
        for (int y = 0; y < tileset::kTileHeight; ++y) {
            const uint8_t* row = slot_of_pixel + (corner.top + y) * kPictureWidth + corner.left;
            uint8_t* out = image + 4 + tileset::kBytesPerRow * y;
            for (int x = 0; x < tileset::kTileWidth; ++x) {
                const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
                // Plane 3 comes first in each row, plane 0 last. Colour 5 at x = 10 has bits 0 and
                // 2, so 0x20 goes into byte 1 of the row's fourth and second plane stretches.
                for (int plane = 0; plane < 4; ++plane) {
                    if ((row[x] >> plane & 1) != 0) {
                        out[tileset::kBytesPerPlaneRow * (3 - plane) + x / 8] |= bit;
                    }
                }
            }
        }
        bytes.push_back(tileset::kImageBytes & 0xFF);
        bytes.push_back(tileset::kImageBytes >> 8);
        bytes.insert(bytes.end(), image, image + sizeof image);
    }

    for (int j = 0; j < kSetColours; ++j) {
        const PackedColour c = j < static_cast<int>(palette.size()) ? palette[j] : 0;
        // The longest line, "63 63 63" and its newline, takes 9 characters and the terminator,
        // which is not copied.
        char line[16];
        const int length =
            std::snprintf(line, sizeof line, "%d %d %d\n", RedOf(c), GreenOf(c), BlueOf(c));
        bytes.insert(bytes.end(), line, line + length);
    }
    return bytes;
}

// The counted pixels' 6-bit colours and how often each is there.
struct ColourCount {
    std::vector<uint32_t> count = std::vector<uint32_t>(kColourSpace, 0);
    std::vector<PackedColour> in_order;  // each distinct colour at its first pixel
};

template <typename ColourAt>
ColourCount CountColours(ColourAt colour_at) {
    ColourCount result;
    for (const int offset : CountedPixels()) {
        const PackedColour c = colour_at(offset);
        if (result.count[c]++ == 0) result.in_order.push_back(c);
    }
    return result;
}

}  // namespace

MadeSet MakeSetFromIndexed(const uint8_t* indices, const Rgb8* palette, int palette_entries,
                           std::string_view name) {
    // A null palette is fine with 0 entries: colour_of then never reads it.
    if (indices == nullptr || palette_entries < 0 || palette_entries > kMaxPaletteEntries ||
        (palette_entries > 0 && palette == nullptr)) {
        return MadeSet{};
    }
    const auto colour_of = [&](uint8_t index) {
        return index < palette_entries ? palette[index] : Rgb8{0, 0, 0};
    };
    const std::vector<int>& counted = CountedPixels();
    // Pixel (0, 0) lies in no tile; its index may be anything.
    const bool tiles_below_16 = std::all_of(counted.begin() + 1, counted.end(),
                                            [&](int offset) { return indices[offset] < kSetColours; });
    // One tile pixel with index 16 or more is enough to come here, however few colours there are;
    // they are then numbered by first use, not by index.
    if (!tiles_below_16) {
        std::vector<Rgb8> pixels(kPicturePixels, Rgb8{0, 0, 0});
        for (const int offset : counted) pixels[offset] = colour_of(indices[offset]);
        return MakeSetFromRgb(pixels.data(), name);
    }
    std::vector<PackedColour> set_palette(kSetColours);
    for (int k = 0; k < kSetColours; ++k) set_palette[k] = Cut(colour_of(static_cast<uint8_t>(k)));
    // Entries that Cut makes equal keep their own places in the set but count once in
    // picture_colours. Pixel (0, 0) counts too, so 17 is possible with an exact status.
    MadeSet made;
    made.status = kMadeExact;
    made.picture_colours = static_cast<int>(
        CountColours([&](int offset) { return Cut(colour_of(indices[offset])); }).in_order.size());
    made.bytes = EncodeSet(indices, set_palette, name);
    return made;
}

MadeSet MakeSetFromRgb(const Rgb8* pixels, std::string_view name) {
    if (pixels == nullptr) return MadeSet{};
    const ColourCount colours = CountColours([&](int offset) { return Cut(pixels[offset]); });
    MadeSet made;
    made.picture_colours = static_cast<int>(colours.in_order.size());
    made.status = kMadeExact;

    // Each colour's set colour: its place among the first pixels, or, with
    // more than 16, the place of the reduced colour it is drawn in.
    std::vector<int16_t> slot(kColourSpace, kNoSlot);
    std::vector<PackedColour> set_palette;
    if (colours.in_order.size() <= static_cast<size_t>(kSetColours)) {
        for (const PackedColour c : colours.in_order) {
            slot[c] = static_cast<int16_t>(set_palette.size());
            set_palette.push_back(c);
        }
    } else {
        made.status = kMadeReduced;
        std::vector<WeightedColour> weighted;
        weighted.reserve(colours.in_order.size());
        for (const PackedColour c : colours.in_order) weighted.push_back({c, colours.count[c]});
        const std::vector<PackedColour> reduced = MedianCut(std::move(weighted), kSetColours);
        // Reduced colours take their places by first use too, so the colour
        // of pixel (0, 0) stays colour 0.
        std::array<int16_t, kSetColours> place;
        place.fill(kNoSlot);
        for (const PackedColour c : colours.in_order) {
            const int nearest = Nearest(reduced, c);
            // Colours nearest to the same reduced colour share its place. If the first colour is
            // nearest to reduced[5], place[5] becomes 0 and reduced[5] set colour 0. A reduced
            // colour that is nearest to none gets no place, and EncodeSet fills the gap at the end
            // with 0 0 0.
            if (place[nearest] == kNoSlot) {
                place[nearest] = static_cast<int16_t>(set_palette.size());
                set_palette.push_back(reduced[nearest]);
            }
            slot[c] = place[nearest];
        }
    }

    std::vector<uint8_t> slot_of_pixel(kPicturePixels, 0);
    for (const int offset : CountedPixels()) {
        // in_order holds the colour of every counted pixel, so kNoSlot never gets here.
        slot_of_pixel[offset] = static_cast<uint8_t>(slot[Cut(pixels[offset])]);
    }
    made.bytes = EncodeSet(slot_of_pixel.data(), set_palette, name);
    return made;
}

bool WriteSet(const MadeSet& set, std::FILE* file) {
    // fwrite may only have filled the stream's buffer; a full disk can show as late as the flush.
    // A refused set has no bytes and passes as written, so its status has to be looked at first.
    return std::fwrite(set.bytes.data(), 1, set.bytes.size(), file) == set.bytes.size() &&
           std::fflush(file) == 0;
}

}  // namespace tisimport
