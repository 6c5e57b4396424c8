// Reading a tile-set file: its name, its 44 tile images and the 6-bit levels
// of its 16 colours, from an open file. Files and bytes only: the viewer puts
// the result on its screen, tisexport into a picture.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tileset/tileset.h"

namespace tileset {

// The levels of one colour as the file gives them, kept to 6 bits as a VGA
// colour register keeps them.
struct PaletteLevels {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

struct SetRecord {
    char name[kNameBytes + 1] = {};  // the field and its terminator
    // Where the images go; the caller owns the buffers.
    TileImage* tiles[kTileCount] = {};
};

// What a read found besides the set itself.
struct ReadReport {
    int16_t tilesMissing = 0;    // length word past the end: the tile kept its old image
    int16_t tilesCut = 0;        // image bytes ran past the end and were stored as 255
    int16_t tilesOddLength = 0;  // a length word other than 1446 (missing ones not counted)
    int16_t coloursRead = 0;     // palette lines whose three levels all parsed
    PaletteLevels palette[kColourCount] = {};
};

// The most of the palette section the reader looks at. A written section
// has at most 144 bytes; blanks, CRLF line ends or leading zeros in one made
// by hand still fit many times over, and a file with megabytes after its
// tiles is read no slower than a set. What lies beyond reads as the end.
inline constexpr long kPaletteReadBytes = 4096;

// Reads name, reserved bytes, the 44 tiles and the palette from `file` into
// `set` (every tile pointer set) and `report`. Whatever the bytes, it never
// writes past a buffer: a long tile keeps its first 1446 bytes, a short one
// the rest of its old image.
void ReadSet(std::FILE* file, SetRecord* set, ReadReport* report);

}  // namespace tileset
