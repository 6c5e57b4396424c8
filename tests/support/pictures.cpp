/*
 * Turns arrays of colour indices into PCX files by way of netpbm, and PNG data back into indices
 * with libpng, so that tests can compare pixels. Encoding writes a temporary PPM file and hands it
 * to a shell command; decoding works on bytes in memory, which ReadPng loads first. Failures of
 * the encoder or of libpng are reported in the result, as false or as an unset ok.
 */
#include "support/pictures.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "support/process.h"
#include "tileset/tileset.h"

namespace test_support {

// The right and bottom edges are exclusive, so a pixel at left + kTileWidth is already outside the
// tile.
int TileAt(int x, int y) {
    for (int k = 0; k < tileset::kTileCount; ++k) {
        const tileset::TileCorner c = tileset::kTileCorners[k];
        if (x >= c.left && x < c.left + tileset::kTileWidth && y >= c.top &&
            y < c.top + tileset::kTileHeight) {
            return k;
        }
    }
    return -1;
}

bool EncodeWithNetpbm(const std::vector<uint8_t>& indices, const std::array<Rgb8, 16>& colours,
                      const std::string& pcx_path, const std::string& options) {
    // A binary PPM header, 15 bytes long; three bytes a pixel follow, 921600 for the whole
    // picture. The caller must pass 640 * 480 indices, each below 16, since neither is checked
    // here.
    const std::string header = "P6\n640 480\n255\n";
    std::vector<uint8_t> ppm(header.begin(), header.end());
    for (uint8_t index : indices) {
        const Rgb8 c = colours[index];
        ppm.insert(ppm.end(), {c.r, c.g, c.b});
    }
    const std::string ppm_path = pcx_path + ".ppm";
    WriteBytes(ppm_path, ppm);
    const std::string command = std::string(PPMTOPCX_PATH) + " " + options + " " + Quote(ppm_path) +
                                " >" + Quote(pcx_path) + " 2>/dev/null";
    // The shell creates the PCX file before the encoder starts, so only the status tells whether
    // it holds a picture.
    const int status = std::system(command.c_str());
    std::remove(ppm_path.c_str());
    return status == 0;
}

namespace {

struct PngSource {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

// png_error doesn't return: it jumps back to the setjmp in DecodePng, so a short buffer never
// reaches the copy.
void ReadFromMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->at + length > source->bytes->size()) png_error(png, "read past the end");
    std::copy_n(source->bytes->data() + source->at, length, data);
    source->at += length;
}

}  // namespace

PngImage DecodePng(const std::vector<uint8_t>& bytes) {
    PngImage result;
    PngSource source{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Zero on the direct call; an error inside libpng returns here again with another value, which
    // skips the block and goes on to the cleanup.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &source, ReadFromMemory);
        png_read_info(png, info);
        result.width = static_cast<int>(png_get_image_width(png, info));
        result.height = static_cast<int>(png_get_image_height(png, info));
        result.bit_depth = png_get_bit_depth(png, info);
        result.colour_type = png_get_color_type(png, info);
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &palette, &count) != 0) {
            for (int i = 0; i < count; ++i) {
                result.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
            }
        }
        // Spreads 1, 2 and 4-bit pixels to a byte each: a 4-bit row 640 wide grows from 320 bytes
        // to 640. The update call makes png_get_rowbytes report the new size, while bit_depth
        // above keeps the file's own.
        png_set_packing(png);
        png_read_update_info(png, info);
        result.indices.resize(static_cast<size_t>(result.width) * result.height);
        // Anything but one byte a pixel would overrun the rows.
        if (png_get_rowbytes(png, info) != static_cast<size_t>(result.width)) {
            png_error(png, "not one byte a pixel");
        }
        std::vector<png_bytep> rows(result.height);
        for (int y = 0; y < result.height; ++y) {
            rows[y] = result.indices.data() + static_cast<size_t>(y) * result.width;
        }
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        result.ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

PngImage ReadPng(const std::string& path) {
    return DecodePng(ReadBytes(path));
}

}  // namespace test_support
