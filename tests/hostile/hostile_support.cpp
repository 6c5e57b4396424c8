#include "hostile_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "support/pictures.h"
#include "tileset/tileset.h"

namespace hostile {

namespace fs = std::filesystem;

Rgb6 SetColour(int j) {
    return {static_cast<uint8_t>(3 + 4 * j), static_cast<uint8_t>(62 - 3 * j),
            static_cast<uint8_t>((7 + 11 * j) % 64)};
}

namespace {

std::vector<uint8_t> TileImageOfColour(int colour) {
    std::vector<uint8_t> image(tileset::kImageBytes, 0);
    image[0] = tileset::kTileWidth - 1;
    image[2] = tileset::kTileHeight - 1;
    for (int y = 0; y < tileset::kTileHeight; ++y) {
        for (int plane = 0; plane < 4; ++plane) {
            if (((colour >> plane) & 1) == 0) continue;
            uint8_t* slice =
                &image[4 + tileset::kBytesPerRow * y + tileset::kBytesPerPlaneRow * (3 - plane)];
            for (int b = 0; b < tileset::kBytesPerPlaneRow; ++b) slice[b] = b == 5 ? 0xF0 : 0xFF;
        }
    }
    return image;
}

void PutWord(std::vector<uint8_t>* bytes, int word) {
    bytes->push_back(static_cast<uint8_t>(word & 0xFF));
    bytes->push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
}

}  // namespace

std::vector<uint8_t> TileSetBytes(const std::string& name, int length_of_tile_1) {
    std::vector<uint8_t> bytes(tileset::kHeaderBytes, 0);
    std::memcpy(bytes.data(), name.data(), std::min<size_t>(name.size(), tileset::kNameBytes));
    for (int k = 0; k < tileset::kTileCount; ++k) {
        const std::vector<uint8_t> image = TileImageOfColour(1 + k % 15);
        const int length = k == 1 ? length_of_tile_1 : tileset::kImageBytes;
        PutWord(&bytes, length);
        for (int i = 0; i < length; ++i)
            bytes.push_back(i < tileset::kImageBytes ? image[i] : 0x5A);
    }
    for (int j = 0; j < tileset::kColourCount; ++j) {
        const Rgb6 c = SetColour(j);
        const std::string line =
            std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\n";
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    return bytes;
}

std::vector<Rgb6> ScreenshotPalette6(const std::string& path) {
    const test_support::PngImage png = test_support::ReadPng(path);
    auto level = [](uint8_t l8) { return static_cast<uint8_t>((l8 * 63 + 127) / 255); };
    std::vector<Rgb6> palette;
    for (size_t i = 0; i < png.palette.size() && i < 16; ++i) {
        const test_support::Rgb8 c = png.palette[i];
        palette.push_back({level(c.r), level(c.g), level(c.b)});
    }
    return palette;
}

}  // namespace hostile
