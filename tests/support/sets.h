// Tile-set files of any shape, built byte by byte: the writer's layout by
// default, and every part open to change (the name field, the reserved
// bytes, each tile's length word and bytes, the palette lines), for tests,
// benchmarks, fuzz targets and demos alike.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tileset/tileset.h"

namespace test_support {

using Bytes = std::vector<uint8_t>;
using Image = std::array<uint8_t, tileset::kImageBytes>;

// Colour of pixel (x, y) of a tile: depends on the tile, so a tile drawn at
// another's place shows. Never 0, so a tile differs from the cleared screen
// at every pixel.
inline uint8_t PatternPixel(int tile, int x, int y) {
    return static_cast<uint8_t>(1 + (tile * 7 + x + 3 * (y / 4) + (x * y) % 5) % 15);
}

// The planar image of a tile whose pixels `pixel` gives; the two tail bytes
// are `tail` (0xEE, which no reader may show, unless told).
template <typename PixelFn>
Image EncodeImage(PixelFn pixel, uint8_t tail = 0xEE) {
    Image image{};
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
    image[tileset::kImageBytes - 2] = tail;
    image[tileset::kImageBytes - 1] = tail;
    return image;
}

struct Level3 {
    int red, green, blue;
    bool operator==(const Level3&) const = default;
};
using Palette = std::array<Level3, tileset::kColourCount>;

// Sixteen colours whose levels all differ, so a swapped channel or index shows.
Palette DistinctPalette(int shift = 0);

struct SetFile {
    std::string name;
    Bytes reserved = Bytes(tileset::kReservedBytes, 0);
    std::vector<Image> images;
    // lengths[k], where given and not 1446: tile k's length word, followed by
    // that many bytes (its image, then `filler`; none for 0 or less).
    std::vector<int> lengths;
    uint8_t filler = 0x5A;
    Palette palette = DistinctPalette();
};

// The 44 tiles of PatternPixel (tile k drawn as tile k + tile_offset).
SetFile PatternSet(const std::string& name, int tile_offset = 0);

void AppendWord(Bytes* bytes, int word);
// The palette lines as the converter writes them, "r g b\n" each.
std::string PaletteText(const Palette& palette);
// The name field (cut or padded with zeros to 40 bytes) and the reserved bytes.
Bytes Header(const SetFile& set);
// Header, tile records, palette: the whole file, or with other palette lines.
Bytes FileBytes(const SetFile& set);
Bytes FileBytes(const SetFile& set, const std::string& palette_text);

// A file to hand a program, and what it is.
struct NamedFile {
    std::string name;
    Bytes bytes;
};

// Files whose start is not a set's, made from a whole set's bytes and a
// picture's: the empty file, a few bytes of text, the picture, the set cut
// inside its first tile, and the set whose first tile's size words say one
// row fewer.
std::vector<NamedFile> NotTileSets(const Bytes& set, const Bytes& picture);

}  // namespace test_support
