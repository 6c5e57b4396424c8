// Pixels into a tile set: the 44 tiles cut from a 640 x 480 picture at the
// places of the format's tile order, the picture's colours made the set's 16.
// No picture library: the caller decodes the picture (tisimport with libpng
// or the PCX decoder, the web edition with the browser) and hands over its
// pixels.
//
// Levels: an 8-bit level v becomes the 6-bit level v >> 2, as the PCX
// palette's levels do. Only the tiles' pixels and pixel (0, 0) count;
// whatever lies outside the tile spots is ignored.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace tisimport {

inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 480;
inline constexpr int kPicturePixels = kPictureWidth * kPictureHeight;
inline constexpr int kMaxPaletteEntries = 256;

struct Rgb8 {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};
// Pixels are handed over as packed triples, as a browser's RGB bytes lie.
static_assert(sizeof(Rgb8) == 3);

enum MakeStatus : int {
    kMadeExact = 0,    // every tile pixel has the picture's colour at that place
    kMadeReduced = 1,  // the picture had more than 16 colours; they were reduced to 16
    kMadeRefused = 8,  // the arguments make no picture (null pixels, palette size); nothing made
};

struct MadeSet {
    int status = kMadeRefused;
    // Distinct colours of the counted pixels, 6 bits a level.
    int picture_colours = 0;
    // The whole tile-set file; empty when refused.
    std::vector<uint8_t> bytes;
};

// A picture of 640 x 480 palette indices, row by row, and its palette of
// `palette_entries` colours (0 to 256; an index past them reads 0 0 0).
// When every tile pixel's index is below 16, set colour k is palette entry
// k for k = 0 to 15, used or not, so a picture tisexport wrote comes back
// as the set it came from. Otherwise the indices are taken as the colours
// they stand for, as by MakeSetFromRgb.
MadeSet MakeSetFromIndexed(const uint8_t* indices, const Rgb8* palette, int palette_entries,
                           std::string_view name);

// A picture of 640 x 480 colours, row by row. With at most 16 distinct
// colours they are the set's, in the order of their first pixel in reading
// order, pixel (0, 0) first, so it is colour 0; unused colours are 0 0 0.
// More are reduced to 16 by a median cut, without dithering, the same way
// every time; the status then is kMadeReduced.
MadeSet MakeSetFromRgb(const Rgb8* pixels, std::string_view name);

// `name` in both: the set's name as typed, stored as tileset::StoreSetName
// stores it (UTF-8 in code page 437, the first 40 characters).

// Writes the set's bytes to `file`; false when they could not all be written.
bool WriteSet(const MadeSet& set, std::FILE* file);

}  // namespace tisimport
