// libFuzzer target: any byte string as a tile-set file for the tile-set
// reader the viewer's loader uses. Nothing may be written outside the 41-byte name and the 44 image
// buffers of 1446 bytes, and what lands in them must be what a front-to-back
// read of the file gives: bytes past the end as 255, a tile whose length word
// lies past the end left as it was, at most 1446 bytes kept of a longer tile;
// and the tile sheet drawn from them never reads past a buffer, whatever
// size its first four bytes claim.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "tileset/reader.h"
#include "tileset/tileset.h"
#include "viewer/loader.h"
#include "viewer/sheet.h"

namespace {

using fuzz_support::Check;
using tileset::kImageBytes;
using tileset::kTileCount;

constexpr uint8_t kOldImageByte = 0xA5;  // what the previous set left in every buffer

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // Past the end a byte reads as the end-of-file value cut to 8 bits.
    uint8_t Byte() { return at < size ? data[at++] : 0xFF; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz_support::PowerOnHeadless(0);
        dospc::registerbgifont(&dospc::triplex_font);
        test_support::OpenVga();
        return true;
    }();
    (void)ready;
    // Each buffer its own allocation of exactly one image, so that any write
    // past one, or a drawing that reads past one, is seen.
    static std::unique_ptr<tileset::TileImage> buffers[kTileCount];
    static tilvane::TileSetRecord set;
    if (buffers[0] == nullptr) {
        for (int k = 0; k < kTileCount; ++k) {
            buffers[k] = std::make_unique<tileset::TileImage>();
            set.tiles[k] = buffers[k].get();
        }
    }
    for (auto& buffer : buffers) std::memset(buffer->bytes, kOldImageByte, kImageBytes);
    std::memset(set.name, 'x', sizeof set.name);

    // fmemopen takes no empty buffer; an empty file reads the same.
    std::FILE* file = size == 0 ? std::fopen("/dev/null", "rb")
                                : fmemopen(const_cast<uint8_t*>(data), size, "rb");
    Check(file != nullptr, "the input cannot be opened as a file");
    tilvane::TileSetLoad load;
    tileset::ReadSet(file, &set, &load);
    std::fclose(file);

    Reader in{data, size};
    for (int i = 0; i < tileset::kNameBytes; ++i) {
        Check(static_cast<uint8_t>(set.name[i]) == in.Byte(), "name byte", i);
    }
    Check(set.name[tileset::kNameBytes] == '\0', "name terminator");
    for (int i = 0; i < tileset::kReservedBytes; ++i) in.Byte();

    int missing = 0;
    for (int k = 0; k < kTileCount; ++k) {
        const uint8_t* image = set.tiles[k]->bytes;
        if (size - (in.at < size ? in.at : size) < 2) {
            in.at = size;
            ++missing;
            for (int i = 0; i < kImageBytes; ++i) {
                Check(image[i] == kOldImageByte, "a missing tile was changed", k);
            }
            continue;
        }
        const auto length = static_cast<int16_t>(data[in.at] | data[in.at + 1] << 8);
        in.at += 2;
        for (int i = 0; i < length; ++i) {
            const uint8_t byte = in.Byte();
            if (i < kImageBytes) Check(image[i] == byte, "image byte (tile)", k, i);
        }
        for (int i = length < 0 ? 0 : length; i < kImageBytes; ++i) {
            Check(image[i] == kOldImageByte, "image byte past the tile's length", k, i);
        }
    }
    Check(load.tilesMissing == missing, "tiles missing", load.tilesMissing, missing);
    Check(load.coloursRead >= 0 && load.coloursRead <= tileset::kColourCount, "colours read",
          load.coloursRead);
    for (const tilvane::PaletteLevels& levels : load.palette) {
        Check(levels.red <= 63 && levels.green <= 63 && levels.blue <= 63, "palette level");
    }

    // The sheet draws whatever the file put in the buffers.
    tilvane::TileSet = set;
    tilvane::LastLoad = load;
    tilvane::DrawTileSheet();
    return 0;
}
