// The set maker on pixels made here: its colour rules, its median cut and
// the bytes of the set, read back with the format's own pixel rule.
#include "import/set_maker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "import/median_cut.h"
#include "support/pictures.h"
#include "tileset/reader.h"
#include "tileset/tileset.h"

namespace {

using test_support::TileAt;
using tisimport::MadeSet;
using tisimport::PackedColour;
using tisimport::Rgb8;
using tisimport::WeightedColour;

constexpr int kWidth = tisimport::kPictureWidth;
constexpr int kHeight = tisimport::kPictureHeight;

// A set's bytes as the tile-set reader reads them.
struct ReadBack {
    // The set record points into this vector. Moving a ReadBack keeps those pointers good, since
    // the heap block moves along with it, but a copy's set would still point at the tiles of the
    // original.
    std::vector<tileset::TileImage> tiles = std::vector<tileset::TileImage>(tileset::kTileCount);
    tileset::SetRecord set;
    tileset::ReadReport report;
};

// Takes the bytes through the real reader by way of a stream in memory, so the tests check what a
// loader would see and not the maker's own idea of the format. If the stream can't be opened, the
// test is marked failed and an unread ReadBack comes back.
ReadBack Read(const std::vector<uint8_t>& bytes) {
    ReadBack back;
    // ReadSet stores tiles through these pointers, so they must be set before the call.
    for (int k = 0; k < tileset::kTileCount; ++k) back.set.tiles[k] = &back.tiles[k];
    // fmemopen takes a writable buffer, hence a copy of the const bytes. It must outlive the
    // stream.
    std::vector<uint8_t> copy = bytes;
    std::FILE* file = fmemopen(copy.data(), copy.size(), "rb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return back;
    tileset::ReadSet(file, &back.set, &back.report);
    std::fclose(file);
    return back;
}

// The set colour of picture pixel (x, y) of a tile.
int SetColourAt(const ReadBack& back, int x, int y) {
    // TileAt is negative outside the tiles, which would index before the start of the corner
    // table. Callers must skip such pixels first.
    const int k = TileAt(x, y);
    const tileset::TileCorner c = tileset::kTileCorners[k];
    return tileset::TilePixel(back.tiles[k].bytes, x - c.left, y - c.top);
}

// The levels in the report are six-bit ones, 0 to 63, so the result compares directly with what
// Cut gives for a picture's colour.
PackedColour LevelsOf(const ReadBack& back, int colour) {
    const tileset::PaletteLevels& p = back.report.palette[colour];
    return tisimport::Pack(p.red, p.green, p.blue);
}

// Brings an eight-bit colour to the six bits a set keeps: {3, 4, 252} becomes 0, 1, 63.
PackedColour Cut(const Rgb8& c) {
    return tisimport::Pack(c.red >> 2, c.green >> 2, c.blue >> 2);
}

// A well-formed set file: lengths, sizes, the low bits of each slice's last
// byte and the image's size words.
void ExpectWellFormed(const std::vector<uint8_t>& bytes) {
    // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well. The size checks come first because the loops below index the bytes without
    // further checks.
    ASSERT_GE(bytes.size(), size_t{tileset::kMinFileBytes});
    ASSERT_LE(bytes.size(), size_t{tileset::kMaxFileBytes});
    for (int i = tileset::kNameBytes; i < tileset::kHeaderBytes; ++i) ASSERT_EQ(bytes[i], 0);
    for (int k = 0; k < tileset::kTileCount; ++k) {
        const uint8_t* record =
            bytes.data() + tileset::kHeaderBytes + k * tileset::kTileRecordBytes;
        // Words are stored low byte first. The shift binds tighter than the OR, so this is
        // record[0] | (record[1] << 8).
        ASSERT_EQ(record[0] | record[1] << 8, tileset::kImageBytes) << "tile " << k;
        const uint8_t* image = record + 2;
        // The size words hold the width and height less one, not the sizes themselves.
        ASSERT_EQ(image[0] | image[1] << 8, tileset::kTileWidth - 1);
        ASSERT_EQ(image[2] | image[3] << 8, tileset::kTileHeight - 1);
        for (int row = 0; row < tileset::kTileHeight; ++row) {
            for (int plane = 0; plane < 4; ++plane) {
                // After the four bytes of size words, each row takes 24 bytes: four planes of six
                // bytes one after another. The last byte for row 1, plane 2 is at 4 + 24 + 12 + 5
                // = 45. Its low four bits lie past the tile's right edge and have to be zero.
                ASSERT_EQ(image[4 + 24 * row + 6 * plane + 5] & 0x0F, 0) << "tile " << k;
            }
        }
    }
    ASSERT_EQ(bytes.back(), '\n');
}

// These stay sixteen different colours after the low two bits of each level are dropped. Two that
// fell together would upset the tests that count colours or tell them apart.
const std::vector<Rgb8> kSixteen = {
    {0, 0, 0},    {3, 4, 252},     {255, 128, 64}, {16, 200, 40},  {252, 255, 3},  {100, 20, 180},
    {40, 60, 80}, {200, 200, 200}, {128, 0, 128},  {0, 160, 240},  {64, 255, 128}, {220, 100, 20},
    {12, 24, 48}, {244, 104, 236}, {180, 140, 96}, {255, 255, 255}};

// --- the median cut ---------------------------------------------------------

TEST(MedianCut, ReducesByTheRules) {
    using tisimport::Pack;
    // The expected colours are compared in order as well as in value, so each row also fixes the
    // order of the result.
    struct Case {
        const char* name;
        std::vector<WeightedColour> colours;
        int limit;
        std::vector<PackedColour> expected;
    };
    // Rounded means decide most rows. One box: (3 * 0 + 10 + 11) / 5 = 4.2, giving 4. Two
    // clusters: 0 and 1 average 0.5, which rounds up to 1. Weighted median: (0 + 100 * 10) / 101
    // gives 10 below the cut, (20 + 30) / 2 = 25 above. Equal levels: both colours of red 5 go
    // above the cut with red 9, so red is 109 / 21, giving 5, and green 10 / 21, giving 0.
    const Case cases[] = {
        {"fewer colours than the limit come back sorted",
         {{Pack(9, 0, 0), 1}, {Pack(1, 2, 3), 5}},
         16,
         {Pack(1, 2, 3), Pack(9, 0, 0)}},
        {"one box is the weighted mean, rounded",
         {{Pack(0, 0, 0), 3}, {Pack(0, 0, 10), 1}, {Pack(0, 0, 11), 1}},
         1,
         {Pack(0, 0, 4)}},
        {"two clusters split between them",
         {{Pack(0, 0, 0), 1}, {Pack(1, 1, 1), 1}, {Pack(60, 60, 60), 1}, {Pack(62, 62, 62), 1}},
         2,
         {Pack(1, 1, 1), Pack(61, 61, 61)}},
        // The median by pixels falls on the heavy colour: it goes below the cut alone.
        {"the cut falls at the weighted median",
         {{Pack(0, 0, 0), 1}, {Pack(0, 10, 0), 100}, {Pack(0, 20, 0), 1}, {Pack(0, 30, 0), 1}},
         2,
         {Pack(0, 10, 0), Pack(0, 25, 0)}},
        {"the longest side is cut, not the first",
         {{Pack(0, 0, 0), 1}, {Pack(2, 0, 0), 1}, {Pack(0, 0, 40), 1}, {Pack(2, 0, 40), 1}},
         2,
         {Pack(1, 0, 0), Pack(1, 0, 40)}},
        {"equal levels never fall on both sides of a cut",
         {{Pack(0, 0, 0), 1}, {Pack(5, 0, 0), 10}, {Pack(5, 1, 0), 10}, {Pack(9, 0, 0), 1}},
         2,
         {Pack(0, 0, 0), Pack(5, 0, 0)}},
        {"a box of one colour is never split",
         {{Pack(7, 7, 7), 50}, {Pack(8, 8, 8), 50}},
         2,
         {Pack(7, 7, 7), Pack(8, 8, 8)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tisimport::MedianCut(c.colours, c.limit), c.expected);
    }
}

TEST(MedianCut, ManyColoursGiveTheLimitOfDistinctOnesWhateverTheirOrder) {
    // A fixed seed gives the same colours on each run, so a failure can be repeated.
    std::mt19937 random(33);
    std::vector<WeightedColour> colours;
    std::set<PackedColour> seen;
    while (colours.size() < 300) {
        const PackedColour c = tisimport::Pack(random() % 64, random() % 64, random() % 64);
        // A colour drawn twice is dropped, so the input holds 300 distinct colours, each once,
        // with weights from 1 to 9.
        if (seen.insert(c).second) colours.push_back({c, 1 + static_cast<uint32_t>(random() % 9)});
    }
    const std::vector<PackedColour> reduced = tisimport::MedianCut(colours, 16);
    ASSERT_EQ(reduced.size(), 16u);
    // Putting the result in a set would shrink it if two boxes had averaged to the same colour.
    EXPECT_EQ(std::set<PackedColour>(reduced.begin(), reduced.end()).size(), 16u);
    std::shuffle(colours.begin(), colours.end(), random);
    EXPECT_EQ(tisimport::MedianCut(colours, 16), reduced) << "the order of the input counted";
}

TEST(MedianCut, NearestTakesTheLowestIndexOfEquallyNearOnes) {
    using tisimport::Pack;
    // In squared distance, (5, 5, 0) is 50 from each of the three, so index 0 wins. (5, 6, 0) is
    // 61 from the first two but 25 + 16 = 41 from the last.
    const std::vector<PackedColour> palette = {Pack(0, 0, 0), Pack(10, 0, 0), Pack(0, 10, 0)};
    EXPECT_EQ(tisimport::Nearest(palette, Pack(9, 1, 0)), 1);
    EXPECT_EQ(tisimport::Nearest(palette, Pack(5, 5, 0)), 0) << "three equally near";
    EXPECT_EQ(tisimport::Nearest(palette, Pack(5, 6, 0)), 2);
}

// --- colours of a picture ---------------------------------------------------

std::vector<Rgb8> Picture(Rgb8 fill) {
    return std::vector<Rgb8>(kWidth * kHeight, fill);
}

TEST(SetMaker, UpToSixteenColoursTakeTheOrderOfTheirFirstPixel) {
    // Pixel (0, 0) first, then the tiles row by row; the outside is ignored.
    std::vector<Rgb8> pixels = Picture(kSixteen[7]);
    // This pixel lies outside the tiles and still has to become colour 0.
    pixels[0] = kSixteen[3];
    std::mt19937 random(5);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (TileAt(x, y) >= 0) {
                // Only entries 1 to 14 are drawn, and the corner's entry 3 is among them. At most
                // fourteen colours are in use, which leaves set colours at the end that must read
                // 0 0 0.
                pixels[y * kWidth + x] = kSixteen[1 + random() % 14];
            } else if ((x + y) % 3 == 0 && (x | y) != 0) {
                // A stray colour found nowhere in the tiles: if the maker counted the outside,
                // picture_colours would come out one too high. The test on x | y keeps pixel (0,
                // 0) as it was set above.
                pixels[y * kWidth + x] = {1, 99, 200};
            }
        }
    }
    const MadeSet made = tisimport::MakeSetFromRgb(pixels.data(), "Order");
    ASSERT_EQ(made.status, tisimport::kMadeExact);
    ASSERT_NO_FATAL_FAILURE(ExpectWellFormed(made.bytes));
    const ReadBack back = Read(made.bytes);
    // Builds the expected palette apart from the maker. The scan follows whole picture rows across
    // neighbouring tiles, not one tile at a time, and that decides which colour is met first.
    std::vector<PackedColour> first_seen = {Cut(pixels[0])};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (TileAt(x, y) < 0) continue;
            const PackedColour c = Cut(pixels[y * kWidth + x]);
            if (std::find(first_seen.begin(), first_seen.end(), c) == first_seen.end())
                first_seen.push_back(c);
            ASSERT_EQ(LevelsOf(back, SetColourAt(back, x, y)), c) << "(" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(made.picture_colours, static_cast<int>(first_seen.size()));
    for (size_t j = 0; j < 16; ++j) {
        EXPECT_EQ(LevelsOf(back, static_cast<int>(j)),
                  j < first_seen.size() ? first_seen[j] : tisimport::Pack(0, 0, 0))
            << "colour " << j;
    }
}

TEST(SetMaker, LevelsKeepTheirTopSixBits) {
    struct Case {
        uint8_t level;
        int expected;
    };
    const Case cases[] = {{0, 0}, {3, 0}, {4, 1}, {128, 32}, {252, 63}, {255, 63}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level));
        // The temporary picture lives until the end of this statement, so the pointer is good for
        // the whole call. With a single colour in the picture, the level under test lands in
        // colour 0.
        const MadeSet made = tisimport::MakeSetFromRgb(Picture({c.level, 0, c.level}).data(), "");
        const ReadBack back = Read(made.bytes);
        EXPECT_EQ(back.report.palette[0].red, c.expected);
        EXPECT_EQ(back.report.palette[0].blue, c.expected);
        EXPECT_EQ(made.picture_colours, 1);
    }
}

TEST(SetMaker, MoreThanSixteenColoursAreReducedTheSameWayEveryTime) {
    std::mt19937 random(300);
    std::vector<Rgb8> pixels = Picture({9, 9, 9});
    pixels[0] = {250, 10, 10};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (TileAt(x, y) < 0) continue;
            // Red and green together identify the shade, and the factor 4 keeps shades apart once
            // the low two bits go. Blue runs from 200 to 202, which all cut to 50 and add no
            // colours. Shade 299 gives 76, 56, 202, cut to 19, 14, 50.
            const int shade = static_cast<int>(random() % 300);
            pixels[y * kWidth + x] = {static_cast<uint8_t>(4 * (shade % 20)),
                                      static_cast<uint8_t>(4 * (shade / 20)),
                                      static_cast<uint8_t>(200 + shade % 3)};
        }
    }
    const MadeSet made = tisimport::MakeSetFromRgb(pixels.data(), "Many");
    ASSERT_EQ(made.status, tisimport::kMadeReduced);
    // The 300 shades plus the corner pixel. The fill of 9, 9, 9 shows only outside the tiles and
    // is not counted.
    EXPECT_EQ(made.picture_colours, 301);
    ASSERT_NO_FATAL_FAILURE(ExpectWellFormed(made.bytes));
    EXPECT_EQ(tisimport::MakeSetFromRgb(pixels.data(), "Many").bytes, made.bytes);

    const ReadBack back = Read(made.bytes);
    std::vector<PackedColour> palette;
    for (int j = 0; j < 16; ++j) palette.push_back(LevelsOf(back, j));
    EXPECT_EQ(palette[0], Cut(pixels[0])) << "pixel (0, 0), alone in its corner, keeps colour 0";
    // Each tile pixel is drawn in the set colour nearest to it.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (TileAt(x, y) < 0) continue;
            const PackedColour c = Cut(pixels[y * kWidth + x]);
            const int shown = SetColourAt(back, x, y);
            // Squared distance between six-bit levels, the measure by which the maker has to
            // choose.
            const auto distance = [&](PackedColour p) {
                const int dr = tisimport::RedOf(p) - tisimport::RedOf(c);
                const int dg = tisimport::GreenOf(p) - tisimport::GreenOf(c);
                const int db = tisimport::BlueOf(p) - tisimport::BlueOf(c);
                return dr * dr + dg * dg + db * db;
            };
            for (int j = 0; j < 16; ++j) {
                // Less or equal, since another set colour may be just as near; this check leaves
                // ties open.
                ASSERT_LE(distance(palette[shown]), distance(palette[j]))
                    << "(" << x << ", " << y << ") shown in " << shown << ", nearer " << j;
            }
        }
    }
}

TEST(SetMaker, IndexedPicturesKeepTheirFirstSixteenEntriesWhenTheTilesUseOnlyThose) {
    std::vector<Rgb8> palette = kSixteen;
    palette[9] = palette[4];  // two colours the same stay two entries
    struct Case {
        const char* name;
        int entries;
        uint8_t outside;     // the index outside the tiles, (0, 0) included
        uint8_t in_tile_10;  // the index of one pixel of tile 10
        bool kept;           // set colour k is entry k
    };
    // The first four rows draw tiles only with indices below 16, so entry numbers must survive. In
    // the last row a single tile pixel of index 16 is enough to give that up, and only the colours
    // shown still have to match.
    const Case cases[] = {
        {"sixteen entries", 16, 0, 5, true},
        {"entries past 15 are not the set's", 40, 0, 5, true},
        {"an index of 16 or more outside the tiles is ignored", 40, 39, 5, true},
        {"missing entries read 0 0 0", 7, 0, 5, true},
        {"an index of 16 in a tile makes a picture of colours", 40, 0, 16, false},
    };
    while (palette.size() < 40) palette.push_back({static_cast<uint8_t>(palette.size() * 6), 1, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> indices(kWidth * kHeight, c.outside);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (TileAt(x, y) >= 0)
                    indices[y * kWidth + x] = static_cast<uint8_t>((x * 7 + y) % 6 + 1);
            }
        }
        const tileset::TileCorner corner = tileset::kTileCorners[10];
        // Written after the pattern, which would otherwise overwrite it. The pixel is three right
        // and three down from the corner of tile 10.
        indices[(corner.top + 3) * kWidth + corner.left + 3] = c.in_tile_10;
        const MadeSet made =
            tisimport::MakeSetFromIndexed(indices.data(), palette.data(), c.entries, "Indexed");
        ASSERT_EQ(made.status, tisimport::kMadeExact);
        ASSERT_NO_FATAL_FAILURE(ExpectWellFormed(made.bytes));
        const ReadBack back = Read(made.bytes);
        // What an index should look like: entries at or past the count are black, even though the
        // palette vector holds colours there.
        const auto entry = [&](int i) {
            return i < c.entries ? Cut(palette[i]) : tisimport::Pack(0, 0, 0);
        };
        if (c.kept) {
            for (int k = 0; k < 16; ++k) EXPECT_EQ(LevelsOf(back, k), entry(k)) << "colour " << k;
        }
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (TileAt(x, y) < 0) continue;
                const int index = indices[y * kWidth + x];
                const int shown = SetColourAt(back, x, y);
                if (c.kept) {
                    ASSERT_EQ(shown, index) << "(" << x << ", " << y << ")";
                }
                // Holds on both paths: whatever number a colour gets in the set, the pixel must
                // show the entry its index named.
                ASSERT_EQ(LevelsOf(back, shown), entry(index)) << "(" << x << ", " << y << ")";
            }
        }
    }
}

TEST(SetMaker, ArgumentsThatMakeNoPictureAreRefused) {
    const std::vector<uint8_t> indices(kWidth * kHeight, 0);
    // Longer than 257, so the row with 257 entries is refused for its count and not for want of
    // colours.
    const std::vector<Rgb8> palette(300, Rgb8{1, 2, 3});
    struct Case {
        const char* name;
        MadeSet made;
    };
    const Case cases[] = {
        {"no indices", tisimport::MakeSetFromIndexed(nullptr, palette.data(), 16, "")},
        {"257 entries", tisimport::MakeSetFromIndexed(indices.data(), palette.data(), 257, "")},
        {"a negative count", tisimport::MakeSetFromIndexed(indices.data(), palette.data(), -1, "")},
        {"entries without a palette",
         tisimport::MakeSetFromIndexed(indices.data(), nullptr, 4, "")},
        {"no pixels", tisimport::MakeSetFromRgb(nullptr, "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.made.status, tisimport::kMadeRefused);
        EXPECT_TRUE(c.made.bytes.empty());
    }
    // A null palette is refused only together with a count above zero.
    EXPECT_EQ(tisimport::MakeSetFromIndexed(indices.data(), nullptr, 0, "").status,
              tisimport::kMadeExact)
        << "a palette of none: every colour 0 0 0";
}

TEST(SetMaker, NameIsStoredAsTheConverterStoresATypedOne) {
    struct Case {
        const char* name;
        std::string typed;
        std::string stored;
    };
    const std::string forty(40, 'n');
    // Stored names are compared over all 40 bytes, zero padding included; a name that fills the
    // field has no terminator. In code page 437, 0x82 is e acute and 0x81 is u umlaut; the euro
    // sign has no place there and turns into a question mark.
    const Case cases[] = {
        {"empty", "", std::string(40, '\0')},
        {"plain", "My tiles", "My tiles" + std::string(32, '\0')},
        {"UTF-8 into code page 437", "Caf\xC3\xA9 \xC3\xBC",
         "Caf\x82 \x81" + std::string(34, '\0')},
        {"a character it lacks", "\xE2\x82\xAC!", "?!" + std::string(38, '\0')},
        {"not UTF-8, byte for byte", "a\xE9", "a\xE9" + std::string(38, '\0')},
        {"forty-one characters cut to forty", forty + "X", forty},
        {"forty two-byte characters fill the field",
         std::string(80, '\0').replace(0, 80,
                                       [] {
                                           // Makes 41 characters in 82 bytes. All 40 stored bytes
                                           // must be 0x82, which shows that the cut counts
                                           // converted characters: cutting the typed text at 40
                                           // bytes would leave only 20.
                                           std::string s;
                                           for (int i = 0; i < 41; ++i) s += "\xC3\xA9";
                                           return s;
                                       }()),
         std::string(40, '\x82')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MadeSet made = tisimport::MakeSetFromRgb(Picture({1, 2, 3}).data(), c.typed);
        ASSERT_GE(made.bytes.size(), 40u);
        EXPECT_EQ(std::string(made.bytes.begin(), made.bytes.begin() + 40), c.stored);
    }
}

TEST(SetMaker, WriteSetReportsAStreamThatTakesNothing) {
    const MadeSet made = tisimport::MakeSetFromRgb(Picture({1, 2, 3}).data(), "W");
    std::vector<uint8_t> room(made.bytes.size());
    std::FILE* fits = fmemopen(room.data(), room.size() + 1, "wb");
    ASSERT_NE(fits, nullptr);
    EXPECT_TRUE(tisimport::WriteSet(made, fits));
    std::fclose(fits);
    EXPECT_EQ(room, made.bytes);
    // Each write to /dev/full fails for lack of space. Stdio may hold bytes back until a flush, so
    // WriteSet has to notice the failure before it returns, not leave it to fclose.
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
    EXPECT_FALSE(tisimport::WriteSet(made, full));
    std::fclose(full);
}

}  // namespace
