// The tile-set reader on its own, on files made in memory: no emulated PC.
// What lands in the name and the buffers, the counts and the levels.
#include "tileset/reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/sets.h"
#include "tileset/tileset.h"

namespace {

using test_support::Bytes;

constexpr uint8_t kOld = 0xA5;  // what buffers hold before a read

struct Read {
    std::vector<tileset::TileImage> tiles = std::vector<tileset::TileImage>(tileset::kTileCount);
    tileset::SetRecord set;
    tileset::ReadReport report;
    long consumed = 0;  // the file position the read left
};

Read ReadBytes(const Bytes& bytes) {
    Read read;
    for (int k = 0; k < tileset::kTileCount; ++k) {
        std::memset(read.tiles[k].bytes, kOld, tileset::kImageBytes);
        read.set.tiles[k] = &read.tiles[k];
    }
    std::memset(read.set.name, 'Q', sizeof read.set.name);
    Bytes copy = bytes;
    copy.push_back(0);  // fmemopen takes no empty buffer; the size below leaves it out
    std::FILE* file = fmemopen(copy.data(), bytes.size(), "rb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return read;
    tileset::ReadSet(file, &read.set, &read.report);
    read.consumed = std::ftell(file);
    std::fclose(file);
    return read;
}

// Name "Set", every tile's bytes its number, then `palette`.
Bytes SetBytes(const std::string& palette) {
    test_support::SetFile set;
    set.name = "Set";
    set.images.resize(tileset::kTileCount);
    for (int k = 0; k < tileset::kTileCount; ++k) set.images[k].fill(static_cast<uint8_t>(k));
    return test_support::FileBytes(set, palette);
}

std::string Lines(int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

TEST(TileSetReader, NameTilesAndCounts) {
    const Bytes whole = SetBytes(Lines(16, "1 2 3\n"));
    const size_t tile5 = tileset::kHeaderBytes + 5 * tileset::kTileRecordBytes;
    Bytes odd = whole;
    odd[tile5] = 16;  // tile 5 is 16 bytes long; the next word lies inside its image
    odd[tile5 + 1] = 0;
    struct Case {
        const char* name;
        Bytes bytes;
        int missing, cut, odd_length, colours;
        int first_old_tile;  // the first tile left as it was, or 44
    };
    const Case cases[] = {
        {"whole", whole, 0, 0, 0, 16, 44},
        {"empty", {}, 44, 0, 0, 0, 0},
        {"cut inside tile 5", Bytes(whole.begin(), whole.begin() + tile5 + 100), 38, 1, 0, 0, 6},
        {"cut after tile 4", Bytes(whole.begin(), whole.begin() + tile5), 39, 0, 0, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadBytes(c.bytes);
        EXPECT_EQ(read.set.name[tileset::kNameBytes], '\0');
        EXPECT_EQ(read.report.tilesMissing, c.missing);
        EXPECT_EQ(read.report.tilesCut, c.cut);
        EXPECT_EQ(read.report.tilesOddLength, c.odd_length);
        EXPECT_EQ(read.report.coloursRead, c.colours);
        for (int k = 0; k < tileset::kTileCount; ++k) {
            const uint8_t first = read.tiles[k].bytes[0];
            const uint8_t last = read.tiles[k].bytes[tileset::kImageBytes - 1];
            if (k >= c.first_old_tile) {
                EXPECT_EQ(first, kOld) << "tile " << k;
                EXPECT_EQ(last, kOld) << "tile " << k;
            } else if (k == c.first_old_tile - 1 && c.cut == 1) {
                EXPECT_EQ(first, k) << "tile " << k;
                EXPECT_EQ(last, 255) << "tile " << k << ": bytes past the end read as 255";
            } else {
                EXPECT_EQ(first, k) << "tile " << k;
                EXPECT_EQ(last, k) << "tile " << k;
            }
        }
    }
    const Read whole_read = ReadBytes(whole);
    EXPECT_STREQ(whole_read.set.name, "Set");

    // A 16-byte tile keeps the rest of its old image and makes the next
    // record start inside its bytes.
    const Read odd_read = ReadBytes(odd);
    EXPECT_EQ(odd_read.tiles[5].bytes[15], 5);
    EXPECT_EQ(odd_read.tiles[5].bytes[16], kOld);
    EXPECT_GE(odd_read.report.tilesOddLength, 1);
}

TEST(TileSetReader, PaletteLevels) {
    struct Case {
        const char* name;
        std::string palette;
        int colours;
        tileset::PaletteLevels first, last;
    };
    const Case cases[] = {
        {"sixteen lines",
         "9 8 7\n" + Lines(14, "0 0 0\n") + "63 62 61\n",
         16,
         {9, 8, 7},
         {63, 62, 61}},
        {"levels kept to 6 bits", Lines(16, "64 65 127\n"), 16, {0, 1, 63}, {0, 1, 63}},
        {"signs", Lines(16, "-1 +5 -64\n"), 16, {63, 5, 0}, {63, 5, 0}},
        {"too large saturates",
         Lines(16, "99999999999 -99999999999 1\n"),
         16,
         {63, 0, 1},
         {63, 0, 1}},
        {"one past the int's range saturates",
         Lines(16, "2147483648 -2147483649 2147483647\n"),
         16,
         {63, 0, 63},
         {63, 0, 63}},
        {"a bad level ends the reading, the rest keep the last levels",
         "1 2 3\n4 x 6\n" + Lines(14, "7 8 9\n"),
         1,
         {1, 2, 3},
         {4, 2, 3}},
        {"no palette", "", 0, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadBytes(SetBytes(c.palette));
        EXPECT_EQ(read.report.coloursRead, c.colours);
        const tileset::PaletteLevels first = read.report.palette[0];
        const tileset::PaletteLevels last = read.report.palette[tileset::kColourCount - 1];
        EXPECT_EQ(first.red, c.first.red);
        EXPECT_EQ(first.green, c.first.green);
        EXPECT_EQ(first.blue, c.first.blue);
        EXPECT_EQ(last.red, c.last.red);
        EXPECT_EQ(last.green, c.last.green);
        EXPECT_EQ(last.blue, c.last.blue);
    }
}

// Whatever follows the tiles, the reader looks at no more of it than its
// bound: the read ends within it, and a file with megabytes after its tiles
// gives what the same file cut at the bound gives.
TEST(TileSetReader, PaletteSectionIsReadOnlyUpToItsBound) {
    constexpr size_t kHuge = 1 << 20;  // many times the bound shows it as well as 300 MB
    const std::string blanks(kHuge, ' ');
    struct Case {
        const char* name;
        std::string palette;
        std::string same_as;  // a palette that reads alike
    };
    const Case cases[] = {
        {"a megabyte of blanks", blanks, ""},
        {"a megabyte of blanks, then the lines", blanks + Lines(16, "1 2 3\n"), ""},
        {"one number of a megabyte of digits", "1" + std::string(kHuge, '7'), "99999999999"},
        {"lines after blanks, CRLF and leading zeros within the bound",
         std::string(3000, ' ') + Lines(16, "0001 02 0000000003\r\n"), Lines(16, "1 2 3\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadBytes(SetBytes(c.palette));
        EXPECT_LE(read.consumed, tileset::kPaletteOffset + tileset::kPaletteReadBytes);
        const Read expected = ReadBytes(SetBytes(c.same_as));
        EXPECT_EQ(read.report.coloursRead, expected.report.coloursRead);
        for (int j = 0; j < tileset::kColourCount; ++j) {
            const tileset::PaletteLevels got = read.report.palette[j];
            const tileset::PaletteLevels want = expected.report.palette[j];
            EXPECT_EQ(got.red, want.red) << "colour " << j;
            EXPECT_EQ(got.green, want.green) << "colour " << j;
            EXPECT_EQ(got.blue, want.blue) << "colour " << j;
        }
    }
}

}  // namespace
