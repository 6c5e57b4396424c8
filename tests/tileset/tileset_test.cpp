#include "tileset/tileset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The tile order of the file format, written out by hand: the converter cuts
// and the viewer shows tiles by this table, so it must never drift.
constexpr std::array<std::array<int, 2>, 44> kExpectedCorners = {{
    {1, 1},     {51, 1},    {101, 1},   {151, 1},   {201, 1},   {251, 1},   {301, 1},
    {351, 1},   {401, 1},   {1, 101},   {51, 101},  {101, 101}, {151, 101}, {201, 101},
    {251, 101}, {301, 101}, {351, 101}, {401, 101}, {1, 201},   {51, 201},  {101, 201},
    {151, 201}, {201, 201}, {251, 201}, {301, 201}, {351, 201}, {401, 201}, {1, 301},
    {51, 301},  {101, 301}, {151, 301}, {251, 301}, {301, 301}, {351, 301}, {1, 401},
    {51, 401},  {101, 401}, {151, 401}, {251, 401}, {301, 401}, {351, 401}, {401, 401},
    {551, 1},   {501, 1},
}};

TEST(TileSetFormat, TileCornersFollowTheFileOrder) {
    for (int k = 0; k < tileset::kTileCount; ++k) {
        SCOPED_TRACE("tile " + std::to_string(k));
        EXPECT_EQ(tileset::kTileCorners[k].left, kExpectedCorners[k][0]);
        EXPECT_EQ(tileset::kTileCorners[k].top, kExpectedCorners[k][1]);
    }
}

TEST(TileSetFormat, SizesOfTheLayout) {
    EXPECT_EQ(tileset::kImageBytes, 1446);
    EXPECT_EQ(tileset::kTileRecordBytes, 1448);
    EXPECT_EQ(tileset::kPaletteOffset, 63808);
    EXPECT_EQ(tileset::kMinFileBytes, 63904);
    EXPECT_EQ(tileset::kMaxFileBytes, 63952);
}

TEST(TileSetFormat, TilePixelReadsOneBitPerPlane) {
    struct Case {
        const char* name;
        int x, y;
        int plane;  // the single plane whose bit is set
    };
    const Case cases[] = {
        {"first pixel, plane 0", 0, 0, 0},      {"first pixel, plane 3", 0, 0, 3},
        {"end of a byte, plane 1", 7, 5, 1},    {"start of the next byte", 8, 5, 2},
        {"last pixel of a row", 43, 59, 0},     {"last pixel, plane 3", 43, 59, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tileset::TileImage image{};
        // The byte and bit of the layout: planes 3, 2, 1, 0 in that order per row.
        image.bytes[4 + 24 * c.y + 6 * (3 - c.plane) + c.x / 8] = 0x80 >> (c.x % 8);
        EXPECT_EQ(tileset::TilePixel(image.bytes, c.x, c.y), 1 << c.plane);
        if (c.x > 0) {
            EXPECT_EQ(tileset::TilePixel(image.bytes, c.x - 1, c.y), 0);
        }
        if (c.x < 43) {
            EXPECT_EQ(tileset::TilePixel(image.bytes, c.x + 1, c.y), 0);
        }
    }
}

// A set's first 1544 bytes end with its first tile's record; bytes 96 to
// 101 are that tile's length word and size words, the same the MIME magic
// looks for. Nothing else is looked at.
TEST(TileSetFormat, ATileSetStartIsTheFirstTilesLengthAndSizeWords) {
    std::vector<uint8_t> start(tileset::kCheckedBytes, 0x77);
    const uint8_t words[] = {0xA6, 0x05, 0x2B, 0x00, 0x3B, 0x00};
    std::copy(std::begin(words), std::end(words), start.begin() + 96);
    struct Case {
        const char* name;
        int changed_byte;  // -1: none
        std::size_t count;
        bool is_set;
    };
    const Case cases[] = {
        {"the first tile's record whole", -1, 1544, true},
        {"one byte short of it", -1, 1543, false},
        {"nothing", -1, 0, false},
        {"the header only", -1, 96, false},
        {"length word's low byte", 96, 1544, false},
        {"length word's high byte", 97, 1544, false},
        {"width word", 98, 1544, false},
        {"width word's high byte", 99, 1544, false},
        {"height word", 100, 1544, false},
        {"height word's high byte", 101, 1544, false},
        {"the byte before the words", 95, 1544, true},
        {"the byte after the words", 102, 1544, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = start;
        if (c.changed_byte >= 0) bytes[c.changed_byte] ^= 0x01;
        EXPECT_EQ(tileset::IsTileSetStart(bytes.data(), c.count), c.is_set);
    }
}

}  // namespace
