/*
 * Encodes a 16-colour picture as a PNG in memory. EncodePng packs the pixels two to a byte and
 * passes them to WritePng, which drives libpng. The callbacks reach the caller's vector and error
 * text through one PngSink, which must live until WritePng returns. An error inside libpng stores
 * its message and jumps back into WritePng, which frees the libpng structures and returns false.
 */
#include "export/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <memory>
#include <new>

namespace tisexport {

namespace {

constexpr int kBitDepth = 4;
// 640 pixels of 4 bits make 320 bytes a row, with no padding.
constexpr int kRowBytes = kPictureWidth * kBitDepth / 8;

// What libpng's callbacks need; plain data, so the long jump out of an
// error skips nothing that needs cleaning up.
struct PngSink {
    std::vector<uint8_t>* out;
    std::string* error;
};

// libpng requires that an error handler does not return. The message is copied before the jump,
// and the 1 is what setjmp then returns in WritePng.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    if (sink != nullptr && sink->error != nullptr) *sink->error = message;
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    // A C++ exception must not unwind through libpng's C frames, so a failed allocation is
    // reported as a libpng error instead.
    try {
        sink->out->insert(sink->out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

// Bytes go straight to the vector, so there is nothing to flush. With a null pointer here libpng
// would use its own flush, which expects a FILE.
void OnFlush(png_structp) {}

// Two pixels a byte, the left one in the high nibble.
void PackRows(const Picture* picture, uint8_t* packed) {
    for (int y = 0; y < kPictureHeight; ++y) {
        const uint8_t* row = picture->pixels + y * kPictureWidth;
        uint8_t* out = packed + y * kRowBytes;
        // Stepping by two keeps x + 1 inside the row because the width is even. Indices 3 and 12
        // become 0x3C.
        for (int x = 0; x < kPictureWidth; x += 2) {
            out[x / 2] = static_cast<uint8_t>((row[x] & 0x0F) << 4 | (row[x + 1] & 0x0F));
        }
    }
}

// Kept apart from EncodePng so that no object with a destructor lives in
// the frame that setjmp marks.
bool WritePng(PngSink* sink, const Picture* picture, const uint8_t* packed) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Covers both failures, since info stays null when png could not be created.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *sink->error = "libpng could not start";
        return false;
    }
    png_color palette[kPictureColours];
    for (int i = 0; i < kPictureColours; ++i) {
        palette[i].red = WidenLevel(picture->palette[i].red);
        palette[i].green = WidenLevel(picture->palette[i].green);
        palette[i].blue = WidenLevel(picture->palette[i].blue);
    }
    png_bytep rows[kPictureHeight];
    for (int y = 0; y < kPictureHeight; ++y)
        rows[y] = const_cast<png_bytep>(packed + y * kRowBytes);

    // The palette and row pointers are filled before this mark and not changed after it, so they
    // stay valid across a jump. OnError has already set the message when control comes back here.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, OnWrite, OnFlush);
    png_set_IHDR(png, info, kPictureWidth, kPictureHeight, kBitDepth, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, kPictureColours);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// After a failure *out may hold the start of a PNG, so its bytes count only when the result is
// true.
bool EncodePng(const Picture* picture, std::vector<uint8_t>* out, std::string* error) {
    out->clear();
    std::string ignored;
    PngSink sink{out, error != nullptr ? error : &ignored};
    auto packed = std::make_unique<uint8_t[]>(kRowBytes * kPictureHeight);
    PackRows(picture, packed.get());
    return WritePng(&sink, picture, packed.get());
}

}  // namespace tisexport
