// libFuzzer target: any byte string as a PNG picture, through tisimport's
// PNG reader and the set maker. Chunk checksums are mended first, so that
// mutations reach the chunks' contents instead of stopping at a checksum.
// The reader must refuse or read a 640 x 480 picture whole; the set must be
// a whole tile set whose every tile pixel has the picture's colour there,
// cut to 6 bits, or, with more than 16 colours, the nearest of the set's.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "import/median_cut.h"
#include "import/png_reader.h"
#include "import/set_maker.h"
#include "tileset/tileset.h"

namespace {

using fuzz_support::Check;
using namespace tisimport;

// The bytes are widened before shifting because a promoted uint8_t is a signed int, where a top
// byte of 0x80 or more would not fit after a shift by 24.
uint32_t BigEndian(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Walks the chunks from just after the signature, which is not checked, and rewrites each checksum
// in place. A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so 12 bytes
// besides the data. With length 13 at offset 8, the type is at 12, the checksum at 29 and the next
// chunk at 33.
void MendChunkChecksums(std::vector<uint8_t>* bytes) {
    size_t at = sizeof kPngSignature;
    while (at + 12 <= bytes->size()) {
        const uint32_t length = BigEndian(bytes->data() + at);
        // The loop condition keeps this subtraction from wrapping. A length that runs past the end
        // stops the walk, and the bytes from there on stay as they came.
        if (length > bytes->size() - at - 12) return;
        const uint8_t* typed = bytes->data() + at + 4;
        // The checksum covers the type and the data but not the length field, hence length + 4
        // bytes from the type on.
        const uLong crc = crc32(crc32(0, nullptr, 0), typed, length + 4);
        uint8_t* out = bytes->data() + at + 8 + length;
        for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

// Drops the low two bits of each level, so 255 becomes 63 and 7 becomes 1.
PackedColour Cut(Rgb8 c) {
    return Pack(c.red >> 2, c.green >> 2, c.blue >> 2);
}

// Squared distance between 6-bit levels, at most 3 * 63 * 63 = 11907. Only comparisons use it, so
// no root is taken.
int Distance(PackedColour a, PackedColour b) {
    const int dr = RedOf(a) - RedOf(b);
    const int dg = GreenOf(a) - GreenOf(b);
    const int db = BlueOf(a) - BlueOf(b);
    return dr * dr + dg * dg + db * db;
}

// Reads the palette back from the set's text, then collects every tile pixel, and only then judges
// the colours, because the reduced case needs the complete list of used entries.
void CheckSet(const PngPicture& picture, const MadeSet& made) {
    Check(made.status == kMadeExact || made.status == kMadeReduced, "status", made.status, 0);
    Check(
        made.bytes.size() >= tileset::kMinFileBytes && made.bytes.size() <= tileset::kMaxFileBytes,
        "set size", static_cast<long>(made.bytes.size()), tileset::kMinFileBytes);
    Check(made.status == kMadeExact || made.picture_colours > 16, "reduced with few colours",
          made.picture_colours, 17);
    // An indexed picture may be exact at any count; one with direct colours may be exact only up
    // to 16.
    Check(made.status == kMadeReduced || picture.indexed || made.picture_colours <= 16,
          "not reduced with many colours", made.picture_colours, 16);
    PackedColour palette[16] = {};
    const char* text = reinterpret_cast<const char*>(made.bytes.data()) + tileset::kPaletteOffset;
    // The copy gives sscanf the terminating null that the raw bytes need not have.
    const std::string lines(text, made.bytes.size() - tileset::kPaletteOffset);
    size_t at = 0;
    for (int j = 0; j < 16; ++j) {
        int r = -1, g = -1, b = -1;
        Check(std::sscanf(lines.c_str() + at, "%d %d %d", &r, &g, &b) == 3, "palette line", j);
        Check(r >= 0 && r <= 63 && g >= 0 && g <= 63 && b >= 0 && b <= 63, "palette levels", j);
        palette[j] = Pack(r, g, b);
        at = lines.find('\n', at) + 1;
    }
    // Each tile pixel's source colour and set colour, tile by tile.
    struct Pixel {
        // Row-major index into the picture, also reported when a check fails.
        int offset;
        PackedColour source;
        int shown;
    };
    std::vector<Pixel> pixels;
    bool used[16] = {};
    for (int k = 0; k < tileset::kTileCount; ++k) {
        const uint8_t* record =
            made.bytes.data() + tileset::kHeaderBytes + k * tileset::kTileRecordBytes;
        Check((record[0] | record[1] << 8) == tileset::kImageBytes, "length word", k);
        const tileset::TileCorner corner = tileset::kTileCorners[k];
        for (int y = 0; y < tileset::kTileHeight; ++y) {
            for (int x = 0; x < tileset::kTileWidth; ++x) {
                // With a tile corner at left 10, top 20, tile pixel (3, 2) is at 22 * 640 + 13 =
                // 14093.
                const int offset = (corner.top + y) * kPictureWidth + corner.left + x;
                Rgb8 source;
                if (picture.indexed) {
                    const uint8_t index = picture.indices[offset];
                    // An index beyond the palette counts as black, and the set is expected to
                    // agree.
                    source =
                        index < picture.palette.size() ? picture.palette[index] : Rgb8{0, 0, 0};
                } else {
                    source = picture.pixels[offset];
                }
                // The image starts after the two-byte length word.
                const int shown = tileset::TilePixel(record + 2, x, y);
                used[shown] = true;
                pixels.push_back({offset, Cut(source), shown});
            }
        }
    }
    for (const Pixel& p : pixels) {
        if (made.status == kMadeExact) {
            Check(palette[p.shown] == p.source, "tile pixel colour (offset)", p.offset);
            continue;
        }
        // Reduced: no colour the set uses lies nearer; the unused ones are filler.
        for (int j = 0; j < 16; ++j) {
            // Ties pass. For source (10, 0, 0), a shown (12, 0, 0) at distance 4 fails if the set
            // also uses (9, 0, 0) at distance 1.
            Check(
                !used[j] || Distance(palette[p.shown], p.source) <= Distance(palette[j], p.source),
                "a nearer set colour (offset)", p.offset);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    // Mending comes before the padding byte is added, so the walk sees only the input's own bytes.
    MendChunkChecksums(&bytes);
    bytes.push_back(0);  // fmemopen wants room; the reader is told the true size
    std::FILE* file = fmemopen(bytes.data(), size == 0 ? 1 : size, "rb");
    Check(file != nullptr, "fmemopen");
    PngPicture picture;
    std::string error;
    const PngResult result = ReadPng(file, &picture, &error);
    std::fclose(file);
    switch (result) {
        case PngResult::kBroken:
            Check(!error.empty(), "a refusal without a reason");
            return 0;
        case PngResult::kOtherSize:
            Check(picture.width != kPictureWidth || picture.height != kPictureHeight,
                  "640 x 480 refused for its size");
            return 0;
        case PngResult::kRead:
            break;
    }
    Check(picture.width == kPictureWidth && picture.height == kPictureHeight, "size read",
          picture.width, kPictureWidth);
    if (picture.indexed) {
        // Indices are single bytes, so more than 256 palette entries could never be reached.
        Check(picture.indices.size() == kPicturePixels && picture.palette.size() <= 256,
              "indexed buffers", static_cast<long>(picture.palette.size()));
        CheckSet(picture, MakeSetFromIndexed(picture.indices.data(), picture.palette.data(),
                                             static_cast<int>(picture.palette.size()), "fuzz"));
    } else {
        Check(picture.pixels.size() == kPicturePixels, "colour buffer");
        CheckSet(picture, MakeSetFromRgb(picture.pixels.data(), "fuzz"));
    }
    return 0;
}
