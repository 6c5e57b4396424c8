/*
 * Vets the start of the file at TileSetPath before the shared set is overwritten, then leaves the
 * outcome in LastLoad for callers to check.
 */
#include "viewer/loader.h"

#include <cstdio>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "files/file_handle.h"

namespace tilvane {

void LoadTileSet() {
    const files::FileHandle file(dospc::fopen(TileSetPath.c_str(), "rb"));
    LastLoad.opened = file != nullptr;
    // Cleared before the early return, so a failed open carries no verdict from an earlier load.
    LastLoad.notTileSet = 0;
    if (file == nullptr) return;
    // Looked at before anything is read into the set, so the last one stays.
    uint8_t start[tileset::kCheckedBytes];
    const size_t count = std::fread(start, 1, sizeof start, file.get());
    if (!tileset::IsTileSetStart(start, count)) {
        LastLoad.notTileSet = 1;
        return;
    }
    // The check consumed the first bytes; the reader must start again at byte 0.
    std::rewind(file.get());
    tileset::ReadSet(file.get(), &TileSet, &LastLoad);

    dospc::clearviewport();
    for (int j = 0; j < tileset::kColourCount; ++j) {
        const PaletteLevels& levels = LastLoad.palette[j];
        dospc::setpalette(j, j);
        dospc::setrgbpalette(j, levels.red, levels.green, levels.blue);
    }
}

}  // namespace tilvane
