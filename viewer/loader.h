// The viewer's reader of tile-set files: the one loaded set, the path it is
// read from, and the loader that fills the set and programs the colours.
#pragma once

#include <cstdint>
#include <string>

#include "tileset/reader.h"
#include "tileset/tileset.h"

namespace tilvane {

inline constexpr int kSetNameBytes = tileset::kNameBytes + 1;  // the field and its terminator

// The name, and buffers taken once at start-up and reused by every load.
using TileSetRecord = tileset::SetRecord;

inline TileSetRecord TileSet;

// The file LoadTileSet reads: directory prefix and file name as stored on disk.
inline std::string TileSetPath;

using PaletteLevels = tileset::PaletteLevels;

// What the last load found. The loader itself reports nothing to the user;
// this is for its callers (the main loop, tests). The palette holds the levels
// colour registers 0 to 15 received.
struct TileSetLoad : tileset::ReadReport {
    uint8_t opened = 0;
};

inline TileSetLoad LastLoad;

// Reads TileSetPath into TileSet with the tile-set reader, clears the viewport
// and loads the file's 16 colours into the colour registers, colour j bound
// to register j. A file that cannot be opened changes nothing but
// LastLoad.opened.
void LoadTileSet();

}  // namespace tilvane
