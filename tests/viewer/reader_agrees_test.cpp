// The tile-set reader that tisexport uses and the viewer's loader read every
// set alike: the same name, tile buffers, counts and levels, and the colour
// registers hold the levels the reader reports. Ordinary and odd sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "tests/support/pc.h"
#include "tests/support/run.h"
#include "tests/support/scratch.h"
#include "tests/support/sets.h"
#include "tileset/reader.h"
#include "tileset/tileset.h"
#include "viewer/loader.h"

namespace {

using test_support::Bytes;
using test_support::FileBytes;
using test_support::PatternSet;

using Buffers = std::array<tileset::TileImage, tileset::kTileCount>;

// Buffers and name start scribbled, so a tile a read leaves alone shows.
void Scribble(Buffers* buffers, tileset::SetRecord* set) {
    for (int k = 0; k < tileset::kTileCount; ++k) {
        std::memset((*buffers)[k].bytes, 0xA5, tileset::kImageBytes);
        // The set only points at the buffers, so they must outlive every read into it.
        set->tiles[k] = &(*buffers)[k];
    }
    // The whole field is filled, with no terminating zero, so names are compared with memcmp over
    // the field and not as strings.
    std::memset(set->name, 'Q', sizeof set->name);
}

// Works on a copy, so `whole` stays intact for the next case. The min keeps resize from padding: a
// size past the end returns the bytes unchanged.
Bytes Cut(Bytes bytes, size_t size) {
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

// Overwrites just the length word in front of a tile's image, low byte first: 2000 is 0x07D0 and
// is stored as D0 07. The image bytes stay as they were, so word and data disagree. Expects bytes
// that reach past the word.
Bytes WithLength(Bytes bytes, int tile, int length) {
    const size_t at = tileset::kHeaderBytes + static_cast<size_t>(tile) * tileset::kTileRecordBytes;
    bytes[at] = static_cast<uint8_t>(length & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((length >> 8) & 0xFF);
    return bytes;
}

// Everything from kPaletteOffset on is dropped before the text goes in, so no rest of the old
// palette follows a shorter new one.
Bytes WithPalette(Bytes bytes, const std::string& text) {
    bytes.resize(tileset::kPaletteOffset);
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// The C++ standard fixes the sequence of mt19937, so a seed gives the same bytes on every run and
// a failure can be repeated.
Bytes Noise(uint32_t seed, size_t size) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

TEST(ReaderAndLoader, ReadEveryOrdinaryAndOddSetAlike) {
    const Bytes whole = FileBytes(PatternSet("Dragons of the East"));
    const size_t tile10 = tileset::kHeaderBytes + 10 * tileset::kTileRecordBytes;
    // Keeps the set up to the end of tile 0 and puts noise where tile 1's record would start, so
    // the later length words are random too.
    Bytes noise_after_tile0 = Cut(whole, tileset::kCheckedBytes);
    const Bytes noise = Noise(7, 64000);
    noise_after_tile0.insert(noise_after_tile0.end(), noise.begin(), noise.end());
    struct Case {
        const char* name;
        Bytes bytes;
        bool is_set = true;  // else the loader reads nothing of it
    };
    // tile10 is where tile 10's length word starts: one byte more leaves half the word, 2 + 700
    // more leave the word and 700 image bytes. Five records after the header keep tiles 0 to 4
    // whole. 0xFFFF is -1 as a signed 16-bit word.
    const Case cases[] = {
        {"whole set", whole},
        {"empty file", {}, false},
        {"cut inside the name", Cut(whole, 20), false},
        {"noise", noise, false},
        {"cut right after tile 0", Cut(whole, tileset::kCheckedBytes)},
        {"cut between tiles 4 and 5",
         Cut(whole, tileset::kHeaderBytes + 5 * tileset::kTileRecordBytes)},
        {"cut inside a length word", Cut(whole, tile10 + 1)},
        {"cut inside tile 10", Cut(whole, tile10 + 2 + 700)},
        {"cut inside the palette", Cut(whole, tileset::kPaletteOffset + 20)},
        {"short length word", WithLength(whole, 2, 16)},
        {"long length word", WithLength(whole, 43, 2000)},
        {"negative length word", WithLength(whole, 3, 0xFFFF)},
        {"palette with signs, large and bad levels",
         WithPalette(whole, "1 2 3\n-5 99 +7\n64 65 127\n99999999999 -1 0\n x 1 2\n")},
        {"tile 0, then noise", noise_after_tile0},
    };
    test_support::PowerOnInGraphics();
    const std::string folder = test_support::FreshFolder("reader_agrees");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/SET.TIS";
        test_support::WriteFileOrThrow(path, c.bytes);

        Buffers read_buffers;
        tileset::SetRecord read_set;
        Scribble(&read_buffers, &read_set);
        tileset::ReadReport report;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        tileset::ReadSet(file, &read_set, &report);
        std::fclose(file);

        Buffers load_buffers;
        Scribble(&load_buffers, &tilvane::TileSet);
        // Cleared by hand, since the machine is not powered on between cases and an earlier case's
        // counts could pass for new ones.
        tilvane::LastLoad = {};
        tilvane::TileSetPath = path;
        tilvane::LoadTileSet();
        ASSERT_EQ(tilvane::LastLoad.opened, 1);
        EXPECT_EQ(tilvane::LastLoad.notTileSet, c.is_set ? 0 : 1);
        // A refused file is checked against a second scribbled set, not against the reader's
        // result: name and tiles must still hold the scribble. Counts and colours are then
        // skipped.
        if (!c.is_set) {
            Buffers untouched;
            tileset::SetRecord untouched_set;
            Scribble(&untouched, &untouched_set);
            EXPECT_EQ(
                std::memcmp(untouched_set.name, tilvane::TileSet.name, sizeof untouched_set.name),
                0);
            for (int k = 0; k < tileset::kTileCount; ++k) {
                ASSERT_EQ(
                    std::memcmp(untouched[k].bytes, load_buffers[k].bytes, tileset::kImageBytes), 0)
                    << "tile " << k;
            }
            continue;
        }

        EXPECT_EQ(std::memcmp(read_set.name, tilvane::TileSet.name, sizeof read_set.name), 0);
        for (int k = 0; k < tileset::kTileCount; ++k) {
            ASSERT_EQ(
                std::memcmp(read_buffers[k].bytes, load_buffers[k].bytes, tileset::kImageBytes), 0)
                << "tile " << k;
        }
        EXPECT_EQ(report.tilesMissing, tilvane::LastLoad.tilesMissing);
        EXPECT_EQ(report.tilesCut, tilvane::LastLoad.tilesCut);
        EXPECT_EQ(report.tilesOddLength, tilvane::LastLoad.tilesOddLength);
        EXPECT_EQ(report.coloursRead, tilvane::LastLoad.coloursRead);
        for (int j = 0; j < tileset::kColourCount; ++j) {
            // The reader's levels are compared with two results of the load, the colour registers
            // and the levels kept in LastLoad, so a failure tells which of them is off.
            const tileset::PaletteLevels read = report.palette[j];
            const dospc::Rgb6 shown = dospc::ShownColour(j);
            EXPECT_EQ(read.red, shown.red) << "colour " << j;
            EXPECT_EQ(read.green, shown.green) << "colour " << j;
            EXPECT_EQ(read.blue, shown.blue) << "colour " << j;
            const tilvane::PaletteLevels& kept = tilvane::LastLoad.palette[j];
            EXPECT_EQ(read.red, kept.red) << "colour " << j;
            EXPECT_EQ(read.green, kept.green) << "colour " << j;
            EXPECT_EQ(read.blue, kept.blue) << "colour " << j;
        }
    }
    dospc::closegraph();
    // The buffers were local to the loop and are gone, so the global set must not keep pointers to
    // them. The reference makes the assignment reach the array itself.
    for (auto*& tile : tilvane::TileSet.tiles) tile = nullptr;
    std::filesystem::remove_all(folder);
}

}  // namespace
