/*
 * Builds tile-set files in memory and reads screenshot palettes back as 6-bit levels. Both use
 * Rgb6, so a test can compare the colours it put into a set with those a program showed.
 */
#include "hostile_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "support/pictures.h"
#include "support/sets.h"
#include "tileset/tileset.h"

namespace hostile {

namespace fs = std::filesystem;

// For j from 0 to 15, red climbs from 3 to 63 and green falls from 62 to 17, so each level stays
// within six bits.
Rgb6 SetColour(int j) {
    return {static_cast<uint8_t>(3 + 4 * j), static_cast<uint8_t>(62 - 3 * j),
            static_cast<uint8_t>((7 + 11 * j) % 64)};
}

std::vector<uint8_t> TileSetBytes(const std::string& name, int length_of_tile_1) {
    test_support::SetFile set;
    set.name = name;
    for (int k = 0; k < tileset::kTileCount; ++k) {
        const uint8_t colour = static_cast<uint8_t>(1 + k % 15);
        set.images.push_back(test_support::EncodeImage([&](int, int) { return colour; }, 0));
    }
    set.lengths = {tileset::kImageBytes, length_of_tile_1};
    for (int j = 0; j < tileset::kColourCount; ++j) {
        const Rgb6 c = SetColour(j);
        set.palette[j] = {c.r, c.g, c.b};
    }
    return test_support::FileBytes(set);
}

std::vector<Rgb6> ScreenshotPalette6(const std::string& path) {
    const test_support::PngImage png = test_support::ReadPng(path);
    // Adding 127 rounds to the nearest level: 130 gives 8317 / 255 = 32.
    auto level = [](uint8_t l8) { return static_cast<uint8_t>((l8 * 63 + 127) / 255); };
    std::vector<Rgb6> palette;
    for (size_t i = 0; i < png.palette.size() && i < 16; ++i) {
        const test_support::Rgb8 c = png.palette[i];
        palette.push_back({level(c.r), level(c.g), level(c.b)});
    }
    return palette;
}

}  // namespace hostile
