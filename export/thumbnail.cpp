/*
 * Shrinks the indexed picture to a small RGB image and encodes that as a PNG in memory. ScaleToFit
 * averages a block of source pixels for each target pixel, working on colour levels because
 * palette indices cannot be averaged. EncodeThumbnailPng then passes the packed RGB bytes to
 * libpng's simplified interface.
 */
#include "export/thumbnail.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace tisexport {

namespace {

// Frees libpng's working data however the write ends.
struct PngImageFreer {
    png_image* image = nullptr;
    ~PngImageFreer() { png_image_free(image); }
};

}  // namespace

Thumbnail ScaleToFit(const Picture* picture, int size) {
    Thumbnail thumbnail;
    // Fit the longer side; the shorter one keeps the 4:3 shape, rounded down.
    const int width = std::clamp(size, 1, kPictureWidth);
    // A size below 1 counts as 1 and one above 640 as 640, so the picture is never enlarged. Size
    // 128 gives 128 x 96.
    thumbnail.width = width;
    thumbnail.height = std::max(1, width * kPictureHeight / kPictureWidth);
    thumbnail.rgb.resize(size_t(thumbnail.width) * thumbnail.height * 3);
    uint8_t levels[kPictureColours][3];
    for (int i = 0; i < kPictureColours; ++i) {
        levels[i][0] = WidenLevel(picture->palette[i].red);
        levels[i][1] = WidenLevel(picture->palette[i].green);
        levels[i][2] = WidenLevel(picture->palette[i].blue);
    }
    for (int ty = 0; ty < thumbnail.height; ++ty) {
        // Each block ends where the next begins, so no source pixel is skipped or counted twice.
        // At height 75 the first rows cover 0 to 6, 6 to 12 and 12 to 19, ends excluded. No block
        // is empty, as the target is never larger than the source.
        const int top = ty * kPictureHeight / thumbnail.height;
        const int bottom = (ty + 1) * kPictureHeight / thumbnail.height;
        for (int tx = 0; tx < thumbnail.width; ++tx) {
            const int left = tx * kPictureWidth / thumbnail.width;
            const int right = (tx + 1) * kPictureWidth / thumbnail.width;
            uint32_t sum[3] = {0, 0, 0};
            for (int y = top; y < bottom; ++y) {
                for (int x = left; x < right; ++x) {
                    const uint8_t* level = levels[picture->pixels[y * kPictureWidth + x] & 0x0F];
                    for (int c = 0; c < 3; ++c) sum[c] += level[c];
                }
            }
            const uint32_t count = uint32_t(bottom - top) * uint32_t(right - left);
            uint8_t* out = &thumbnail.rgb[(size_t(ty) * thumbnail.width + tx) * 3];
            // Adding half the count rounds to the nearest level: over 25 pixels a sum of 1013
            // gives 1025 / 25 = 41.
            for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
        }
    }
    return thumbnail;
}

bool EncodeThumbnailPng(const Thumbnail* thumbnail, std::vector<uint8_t>* out, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(thumbnail->width);
    image.height = static_cast<png_uint_32>(thumbnail->height);
    image.format = PNG_FORMAT_RGB;
    // Declared after image, so it runs while image still exists, on every return below.
    PngImageFreer freer{&image};
    png_alloc_size_t bytes = 0;
    // Asked once for the size, then written.
    if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, thumbnail->rgb.data(), 0, nullptr)) {
        *error = image.message;
        return false;
    }
    out->resize(bytes);
    if (!png_image_write_to_memory(&image, out->data(), &bytes, 0, thumbnail->rgb.data(), 0,
                                   nullptr)) {
        *error = image.message;
        return false;
    }
    // The second call sets bytes to the length really written, and the buffer is cut to it.
    out->resize(bytes);
    return true;
}

}  // namespace tisexport
