#include "viewer/loader.h"

#include <cstdio>

#include "dospc/dos/dos.h"
#include "dospc/file_handle.h"
#include "dospc/graphics/graphics.h"

namespace tilvane {

void LoadTileSet() {
    const dospc::FileHandle file(dospc::fopen(TileSetPath.c_str(), "rb"));
    LastLoad.opened = file != nullptr;
    if (file == nullptr) return;
    tileset::ReadSet(file.get(), &TileSet, &LastLoad);

    dospc::clearviewport();
    for (int j = 0; j < tileset::kColourCount; ++j) {
        const PaletteLevels& levels = LastLoad.palette[j];
        dospc::setpalette(j, j);
        dospc::setrgbpalette(j, levels.red, levels.green, levels.blue);
    }
}

}  // namespace tilvane
