// The viewer's state in one record: the loaded set and its path, the tile
// sheet's hit rectangles, and what the file selector keeps from one pick to
// the next. Its defaults are the load-time values; every power-on puts them
// back. The names the program uses are references into it (loader.h,
// sheet.h, tilvane.h).
#pragma once

#include <cstdint>
#include <string>

#include "tileset/reader.h"
#include "tileset/tileset.h"
#include "toolkit/filesel/filelist.h"
#include "toolkit/shared/rect.h"

namespace tilvane {

inline constexpr int kSetNameBytes = tileset::kNameBytes + 1;  // the field and its terminator

// The name, and buffers taken once at start-up and reused by every load.
using TileSetRecord = tileset::SetRecord;

using PaletteLevels = tileset::PaletteLevels;

// What the last load found. The loader itself reports nothing to the user;
// this is for its callers (the main loop, tests). The palette holds the levels
// colour registers 0 to 15 received.
struct TileSetLoad : tileset::ReadReport {
    uint8_t opened = 0;
    uint8_t notTileSet = 0;  // opened, but its start is not a set's: nothing read
};

// The last answer of the driver's button-press call.
struct ButtonPress {
    int16_t state = 0;
    int16_t count = 0;
    int16_t x = 0;
    int16_t y = 0;
};

struct ViewerState {
    TileSetRecord TileSet;
    // The file LoadTileSet reads: directory prefix and file name as stored on disk.
    std::string TileSetPath;
    TileSetLoad LastLoad;

    toolkit::Rect TileRects[tileset::kTileCount];
    toolkit::Rect* TileRectPtrs[tileset::kTileCount] = {};
    ButtonPress SheetPress;

    // The directory the file selector searches, kept from one pick to the
    // next ("" is the current directory); the selector's options menu edits it.
    std::string SelectorPath;
    std::string SelectorSpec = "*.tis";
    toolkit::FileList Files;
    int16_t ChosenEntry = 0;
    int16_t TickedEntries = 0;
};

extern ViewerState viewerState;

}  // namespace tilvane
