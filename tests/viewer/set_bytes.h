// Tile-set files built byte by byte for the viewer's tests, and the machine
// set-up the in-process tests share.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "tests/support/pc.h"
#include "tests/support/scratch.h"
#include "tileset/tileset.h"

namespace viewer_testing {

using Bytes = std::vector<uint8_t>;

using test_support::ExitCalled;
using test_support::ThrowOnExit;

// Colour of pixel (x, y) of a tile: depends on the tile, so a tile drawn at
// another's place shows. Never 0, so a tile differs from the cleared screen
// at every pixel.
inline uint8_t PatternPixel(int tile, int x, int y) {
    return static_cast<uint8_t>(1 + (tile * 7 + x + 3 * (y / 4) + (x * y) % 5) % 15);
}

// The planar image of a tile whose pixels `pixel` gives; the tail bytes are
// 0xEE, which no reader may show.
template <typename PixelFn>
std::array<uint8_t, tileset::kImageBytes> EncodeImage(PixelFn pixel) {
    std::array<uint8_t, tileset::kImageBytes> image{};
    image[0] = tileset::kTileWidth - 1;
    image[2] = tileset::kTileHeight - 1;
    for (int y = 0; y < tileset::kTileHeight; ++y) {
        for (int x = 0; x < tileset::kTileWidth; ++x) {
            const uint8_t colour = pixel(x, y);
            for (int plane = 0; plane < 4; ++plane) {
                if ((colour >> plane & 1) != 0) {
                    image[4 + tileset::kBytesPerRow * y + tileset::kBytesPerPlaneRow * (3 - plane) +
                          x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
        }
    }
    image[tileset::kImageBytes - 2] = 0xEE;
    image[tileset::kImageBytes - 1] = 0xEE;
    return image;
}

struct Level3 {
    int red, green, blue;
    bool operator==(const Level3&) const = default;
};

// Sixteen colours whose levels all differ, so a swapped channel or index shows.
inline std::array<Level3, 16> DistinctPalette(int shift = 0) {
    std::array<Level3, 16> palette{};
    for (int j = 0; j < 16; ++j) {
        palette[j] = {(j * 4 + shift) % 64, (63 - j * 3 + shift) % 64, (j * 11 + 5 + shift) % 64};
    }
    return palette;
}

struct SetFile {
    std::string name;
    Bytes reserved = Bytes(tileset::kReservedBytes, 0);
    std::vector<std::array<uint8_t, tileset::kImageBytes>> images;
    std::array<Level3, 16> palette = DistinctPalette();
};

inline SetFile PatternSet(const std::string& name, int tile_offset = 0) {
    SetFile set;
    set.name = name;
    for (int k = 0; k < tileset::kTileCount; ++k) {
        set.images.push_back(
            EncodeImage([&](int x, int y) { return PatternPixel(k + tile_offset, x, y); }));
    }
    return set;
}

inline void AppendWord(Bytes* bytes, int word) {
    bytes->push_back(static_cast<uint8_t>(word & 0xFF));
    bytes->push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
}

inline std::string PaletteText(const std::array<Level3, 16>& palette) {
    std::string text;
    for (const Level3& l : palette) {
        text += std::to_string(l.red) + " " + std::to_string(l.green) + " " +
                std::to_string(l.blue) + "\n";
    }
    return text;
}

// Name field, reserved bytes, records, palette: the writer's layout.
inline Bytes Header(const SetFile& set) {
    Bytes bytes(set.name.begin(), set.name.end());
    bytes.resize(tileset::kNameBytes, 0);
    bytes.insert(bytes.end(), set.reserved.begin(), set.reserved.end());
    return bytes;
}

inline Bytes FileBytes(const SetFile& set) {
    Bytes bytes = Header(set);
    for (const auto& image : set.images) {
        AppendWord(&bytes, tileset::kImageBytes);
        bytes.insert(bytes.end(), image.begin(), image.end());
    }
    const std::string palette = PaletteText(set.palette);
    bytes.insert(bytes.end(), palette.begin(), palette.end());
    return bytes;
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A fresh folder `name` in a scratch folder of this process's own, so tests
// run in parallel never share one; all of it goes when the process ends.
inline std::string ScratchFolder(const std::string& name) {
    static const test_support::ScratchDir process_folder("viewer");
    const std::string path = process_folder.File(name);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// The shared headless machine in VGA graphics mode, no script, the triplex
// font registered for the title.
inline void PowerOnInGraphics() {
    test_support::PowerOnHeadless({}, "viewer_tests");
    dospc::registerbgifont(&dospc::triplex_font);
    test_support::OpenVga();
}

}  // namespace viewer_testing
