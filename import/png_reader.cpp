#include "import/png_reader.h"

#include <png.h>

#include <csetjmp>

namespace tisimport {

namespace {

// What libpng's callbacks need; plain data, so the long jump out of an
// error skips nothing that needs cleaning up.
struct PngErrors {
    std::string* error;
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    if (errors != nullptr && errors->error != nullptr) *errors->error = message;
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Kept apart from ReadPng so that no object with a destructor lives in the
// frame that setjmp marks. Both buffers are sized beforehand; the rows of
// the one the picture's colour type needs are handed to libpng.
PngResult Read(std::FILE* file, PngErrors* errors, PngPicture* picture, png_bytep* indexed_rows,
               png_bytep* colour_rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, errors, OnError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *errors->error = "libpng could not start";
        return PngResult::kBroken;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngResult::kBroken;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    picture->width = static_cast<int>(png_get_image_width(png, info));
    picture->height = static_cast<int>(png_get_image_height(png, info));
    if (picture->width != kPictureWidth || picture->height != kPictureHeight) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngResult::kOtherSize;
    }
    const int colour_type = png_get_color_type(png, info);
    picture->indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
    if (picture->indexed) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) != 0) {
            for (int i = 0; i < count && i < kMaxPaletteEntries; ++i) {
                picture->palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
            }
        }
        png_set_packing(png);  // 1, 2 and 4 bits an index: one byte each
    } else {
        png_set_strip_16(png);  // a 16-bit level keeps its high byte
        if ((colour_type & PNG_COLOR_MASK_COLOR) == 0) {
            png_set_expand_gray_1_2_4_to_8(png);
            png_set_gray_to_rgb(png);
        }
        png_set_strip_alpha(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_size_t wanted = picture->indexed ? kPictureWidth : kPictureWidth * sizeof(Rgb8);
    if (png_get_rowbytes(png, info) != wanted) png_error(png, "unexpected row layout");
    png_read_image(png, picture->indexed ? indexed_rows : colour_rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return PngResult::kRead;
}

}  // namespace

PngResult ReadPng(std::FILE* file, PngPicture* picture, std::string* error) {
    *picture = PngPicture{};
    std::string ignored;
    PngErrors errors{error != nullptr ? error : &ignored};
    picture->indices.resize(kPicturePixels);
    picture->pixels.resize(kPicturePixels);
    picture->palette.reserve(kMaxPaletteEntries);
    png_bytep indexed_rows[kPictureHeight];
    png_bytep colour_rows[kPictureHeight];
    for (int y = 0; y < kPictureHeight; ++y) {
        indexed_rows[y] = picture->indices.data() + y * kPictureWidth;
        colour_rows[y] = reinterpret_cast<png_bytep>(picture->pixels.data() + y * kPictureWidth);
    }
    const PngResult result = Read(file, &errors, picture, indexed_rows, colour_rows);
    // Only the buffer the picture filled is kept.
    if (result != PngResult::kRead || picture->indexed) picture->pixels = {};
    if (result != PngResult::kRead || !picture->indexed) picture->indices = {};
    return result;
}

}  // namespace tisimport
