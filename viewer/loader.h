// The viewer's reader of tile-set files: the one loaded set, the path it is
// read from, and the loader that fills the set and programs the colours.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "tileset/tileset.h"

namespace tilvane {

inline constexpr int kSetNameBytes = tileset::kNameBytes + 1;  // the field and its terminator

struct TileSetRecord {
    char name[kSetNameBytes] = {};
    // Buffers taken once at start-up and reused by every load.
    tileset::TileImage* tiles[tileset::kTileCount] = {};
};

inline TileSetRecord TileSet;

// The file LoadTileSet reads: directory prefix and file name as stored on disk.
inline std::string TileSetPath;

struct PaletteLevels {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// What the last load found. The loader itself reports nothing to the user;
// this is for its callers (the main loop, tools that read sets).
struct TileSetLoad {
    uint8_t opened = 0;
    int16_t tilesMissing = 0;    // length word past the end: the tile kept its old image
    int16_t tilesCut = 0;        // image bytes ran past the end and were stored as 255
    int16_t tilesOddLength = 0;  // a length word other than 1446 (missing ones not counted)
    int16_t coloursRead = 0;     // palette lines whose three levels all parsed
    // The levels colour registers 0 to 15 received, as the hardware keeps them (6 bits).
    PaletteLevels palette[tileset::kColourCount] = {};
};

inline TileSetLoad LastLoad;

// Reads TileSetPath into TileSet, clears the viewport and loads the file's 16
// colours into the colour registers, colour j bound to register j. A file
// that cannot be opened changes nothing but LastLoad.opened.
void LoadTileSet();

// The reading part of LoadTileSet, on an open file: name, reserved bytes, the
// 44 tiles and the palette levels, into `set` and `load`. Touches no screen.
void ReadTileSet(std::FILE* file, TileSetRecord* set, TileSetLoad* load);

}  // namespace tilvane
