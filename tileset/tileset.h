// The tile-set file: a 40-byte name, 56 reserved bytes, 44 tile records of
// 1448 bytes and 16 palette lines "%d %d %d\n". Shared by the converter,
// which writes it, and the reader (reader.h), which the viewer and tisexport
// share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tileset {

inline constexpr int kNameBytes = 40;
inline constexpr int kReservedBytes = 56;
inline constexpr int kHeaderBytes = kNameBytes + kReservedBytes;  // 96

inline constexpr int kTileCount = 44;
inline constexpr int kShownTileCount = 42;  // the viewer never shows tiles 42 and 43
inline constexpr int kTileWidth = 44;
inline constexpr int kTileHeight = 60;

// Planar image as the graphics library captures it: width - 1, height - 1,
// then per row the slices of planes 3, 2, 1, 0, then two tail bytes.
inline constexpr int kBytesPerPlaneRow = (kTileWidth + 7) / 8;             // 6
inline constexpr int kBytesPerRow = kBytesPerPlaneRow * 4;                 // 24
inline constexpr int kImageBytes = kBytesPerRow * kTileHeight + 6;         // 1446
inline constexpr int kTileRecordBytes = 2 + kImageBytes;                   // 1448
inline constexpr int kTilesBytes = kTileCount * kTileRecordBytes;          // 63712
inline constexpr int kPaletteOffset = kHeaderBytes + kTilesBytes;          // 63808

inline constexpr int kColourCount = 16;
inline constexpr int kMaxLevel = 63;
inline constexpr int kMinFileBytes = kPaletteOffset + kColourCount * 6;   // all levels one digit
inline constexpr int kMaxFileBytes = kPaletteOffset + kColourCount * 9;   // all levels two digits

// The bytes every set starts with, as far as its first tile record: a file
// shorter than that, or whose first tile does not begin with the length word
// 1446 and the size words of 44 x 60, is not a tile set (the first test of
// the MIME type's magic too). Programs check it before they read anything
// into a set.
inline constexpr int kCheckedBytes = kHeaderBytes + kTileRecordBytes;  // 1544
inline constexpr uint8_t kFirstTileStart[6] = {
    kImageBytes & 0xFF, kImageBytes >> 8, kTileWidth - 1, 0, kTileHeight - 1, 0};

// `bytes` are the first `count` bytes of a file, all of it when it is shorter
// than kCheckedBytes.
constexpr bool IsTileSetStart(const uint8_t* bytes, std::size_t count) {
    if (count < static_cast<std::size_t>(kCheckedBytes)) return false;
    for (std::size_t i = 0; i < sizeof kFirstTileStart; ++i) {
        if (bytes[kHeaderBytes + i] != kFirstTileStart[i]) return false;
    }
    return true;
}

// One tile picture in the planar image layout.
struct TileImage {
    uint8_t bytes[kImageBytes];
};

struct TileCorner {
    int16_t left;
    int16_t top;
};

// Where tile k sits in the 640 x 480 source picture, in file order. The two
// tiles of the top right corner come last, the right one first.
inline constexpr std::array<TileCorner, kTileCount> kTileCorners = [] {
    std::array<TileCorner, kTileCount> corners{};
    int k = 0;
    auto row = [&](int first_left, int top, int count) {
        for (int i = 0; i < count; ++i) {
            corners[k++] = {static_cast<int16_t>(first_left + 50 * i), static_cast<int16_t>(top)};
        }
    };
    row(1, 1, 9);
    row(1, 101, 9);
    row(1, 201, 9);
    row(1, 301, 4);
    row(251, 301, 3);
    row(1, 401, 4);
    row(251, 401, 4);
    row(551, 1, 1);
    row(501, 1, 1);
    return corners;
}();

// Colour index of pixel (x, y) of a tile image: bit n comes from plane n.
constexpr uint8_t TilePixel(const uint8_t* image, int x, int y) {
    uint8_t colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        const uint8_t byte = image[4 + kBytesPerRow * y + kBytesPerPlaneRow * (3 - plane) + x / 8];
        colour |= static_cast<uint8_t>(((byte >> (7 - x % 8)) & 1) << plane);
    }
    return colour;
}

}  // namespace tileset
