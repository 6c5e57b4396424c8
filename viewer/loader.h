// The viewer's reader of tile-set files: the one loaded set, the path it is
// read from, and the loader that fills the set and programs the colours.
#pragma once

#include <cstdint>
#include <string>

#include "tileset/reader.h"
#include "tileset/tileset.h"
#include "viewer/state.h"

namespace tilvane {

inline TileSetRecord& TileSet = viewerState.TileSet;

// The file LoadTileSet reads: directory prefix and file name as stored on disk.
inline std::string& TileSetPath = viewerState.TileSetPath;

// What the last load found (the loader itself reports nothing to the user).
inline TileSetLoad& LastLoad = viewerState.LastLoad;

// Reads TileSetPath into TileSet with the tile-set reader, clears the viewport
// and loads the file's 16 colours into the colour registers, colour j bound
// to register j. A file that cannot be opened, or whose start is not a
// tile set's (tileset::IsTileSetStart), changes nothing but LastLoad.opened
// and LastLoad.notTileSet.
void LoadTileSet();

}  // namespace tilvane
