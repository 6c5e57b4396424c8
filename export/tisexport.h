// tisexport SET.TIS PICTURE: a tile set back into a 640 x 480 picture with
// its 44 tiles at their places of the tile order and its 16 colours, the set
// read by the tile-set reader the viewer's loader uses.
#pragma once

#include "export/picture.h"
#include "tileset/tileset.h"

namespace tisexport {

inline constexpr int kShortSetStatus = 1;  // a picture was written from a short or odd set
inline constexpr int kErrorStatus = 8;     // nothing was written

enum class PictureFormat { kUnknown, kPcx, kPng };

// By the name's suffix, ".pcx" or ".png" in any case.
PictureFormat FormatOf(const char* name);

// Every pixel colour 0, then tile k's 44 x 60 pixels at tile k's corner.
void PlaceTiles(const tileset::TileImage* const* tiles, Picture* picture);

// Runs the whole export. Ends the program through std::exit with status 8
// when nothing was written; returns 0, or 1 when the set was short or odd.
int RunTisExport(int argc, const char* const* argv);

}  // namespace tisexport
