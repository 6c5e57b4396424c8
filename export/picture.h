// The picture a tile set is exported to: 640 x 480 colour indices and the
// 16 colours they stand for, as 6-bit VGA levels.
#pragma once

#include <cstdint>

#include "tileset/reader.h"

namespace tisexport {

inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 480;
inline constexpr int kPictureColours = 16;

struct Picture {
    uint8_t pixels[kPictureWidth * kPictureHeight];  // row-major, 0..15
    tileset::PaletteLevels palette[kPictureColours];
};

// An 8-bit level for a 6-bit one, spread over the whole range so that 63
// becomes 255: round(level * 255 / 63). Shifting the result right by two
// gives the 6-bit level back.
constexpr uint8_t WidenLevel(uint8_t level) {
    return static_cast<uint8_t>((level * 255 + 31) / 63);
}

}  // namespace tisexport
