// The tile sheet: 42 tiles of the loaded set with its name, picked with the
// mouse, and the magnified view of one tile.
#pragma once

#include <array>
#include <cstdint>

#include "tileset/tileset.h"
#include "toolkit/shared/narrow.h"
#include "toolkit/shared/rect.h"
#include "viewer/state.h"

namespace tilvane {

// Hit rectangles by tile index; 42 and 43 are never set, so never picked.
inline toolkit::Rect (&TileRects)[tileset::kTileCount] = viewerState.TileRects;
// Entry i points at TileRects[i]; the start-up sets them once.
inline toolkit::Rect* (&TileRectPtrs)[tileset::kTileCount] = viewerState.TileRectPtrs;
// The last answer of the driver's button-press call.
inline ButtonPress& SheetPress = viewerState.SheetPress;

struct SheetPlace {
    int16_t tile;
    int16_t x;
    int16_t y;
};

// The shown tiles in drawing order with their top left corners: column by
// column through the first three rows, then the two short rows below, then
// the three tiles right of the gap in the fourth row.
inline constexpr std::array<SheetPlace, tileset::kShownTileCount> kSheetPlaces = [] {
    std::array<SheetPlace, tileset::kShownTileCount> places{};
    int n = 0;
    auto place = [&](int tile, int x, int y) {
        places[n++] = {toolkit::Narrow(tile), toolkit::Narrow(x), toolkit::Narrow(y)};
    };
    for (int i = 0; i <= 8; ++i) {
        place(i, 60 * i, 0);
        place(9 + i, 60 * i, 80);
        place(18 + i, 60 * i, 160);
    }
    for (int i = 0; i <= 3; ++i) {
        place(27 + i, 60 * i, 240);
        place(34 + i, 60 * i, 320);
        place(38 + i, 60 * i, 400);
    }
    for (int i = 0; i <= 2; ++i) place(31 + i, 300 + 60 * i, 240);
    return places;
}();

// A hit rectangle reaches this far right of its tile's corner (the tile is 44 wide).
inline constexpr int16_t kHitWidth = 50;
inline constexpr int16_t kHitHeight = 60;

// The magnified view: one pixel of columns 0 to 49 becomes a 7 x 7 block at
// an 8-pixel pitch, right of the tile itself.
inline constexpr int16_t kMagnifiedLeft = 100;
inline constexpr int16_t kMagnifiedPitch = 8;
inline constexpr int16_t kMagnifiedColumns = 50;

// Draws the 42 tiles, sets their hit rectangles and writes the set's name.
void DrawTileSheet();
// Waits for a press on the sheet. 1: leave the sheet (right button alone; a
// left press beside the tiles or Esc, once every button is up); 0: a tile
// was shown magnified and the screen is clear again.
int16_t PickTile();
// 1-based number of the first of the n rectangles that holds (x, y) strictly
// inside its borders; 0 when none does.
int16_t TileAtPoint(toolkit::Rect* const* table, int16_t x, int16_t y, int16_t n);
// The colour the labels are written in: the one that stands out most from
// colour 0 in the loaded set's palette.
int16_t LabelColour();

}  // namespace tilvane
