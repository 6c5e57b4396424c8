// The screen as an indexed PNG of 4 bits a pixel: pixel values are the colour
// indices, the 16-entry palette holds the colours they are shown in now.
// libpng (and zlib with it) is opened at the first screenshot, so a run that
// takes none never loads either; only its header is used at build time.
#include <dlfcn.h>
#include <png.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "dospc/graphics/private/painter.h"
#include "files/file_handle.h"

namespace dospc {

namespace {

constexpr const char* kPngSoname = "libpng16.so.16";
// zlib's fastest level: a screenshot is written far more often than it is
// stored for long, and the screen's long runs of one colour pack well anyway.
constexpr int kFastCompressionLevel = 1;
constexpr int kBitsPerPixel = 4;
constexpr int kRowBytes = kScreenWidth * kBitsPerPixel / 8;

struct PngLibrary {
    decltype(&png_create_write_struct) create_write_struct = nullptr;
    decltype(&png_create_info_struct) create_info_struct = nullptr;
    decltype(&png_destroy_write_struct) destroy_write_struct = nullptr;
    decltype(&png_get_error_ptr) get_error_ptr = nullptr;
    decltype(&png_init_io) init_io = nullptr;
    decltype(&png_set_IHDR) set_IHDR = nullptr;
    decltype(&png_set_PLTE) set_PLTE = nullptr;
    decltype(&png_set_compression_level) set_compression_level = nullptr;
    decltype(&png_set_filter) set_filter = nullptr;
    decltype(&png_write_info) write_info = nullptr;
    decltype(&png_write_row) write_row = nullptr;
    decltype(&png_write_end) write_end = nullptr;
};

PngLibrary library;

template <typename Function>
bool Bind(void* handle, const char* name, Function* slot) {
    *slot = reinterpret_cast<Function>(dlsym(handle, name));
    return *slot != nullptr;
}

std::string LoaderMessage() {
    const char* message = dlerror();
    return message != nullptr ? message : "no reason given";
}

// Opens libpng once; false with the reason in *reason when it cannot be had.
bool LoadPngLibrary(std::string* reason) {
    static bool loaded = false;
    if (loaded) return true;
    void* handle = dlopen(kPngSoname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        *reason = LoaderMessage();
        return false;
    }
    PngLibrary& l = library;
    loaded = Bind(handle, "png_create_write_struct", &l.create_write_struct) &&
             Bind(handle, "png_create_info_struct", &l.create_info_struct) &&
             Bind(handle, "png_destroy_write_struct", &l.destroy_write_struct) &&
             Bind(handle, "png_get_error_ptr", &l.get_error_ptr) &&
             Bind(handle, "png_init_io", &l.init_io) && Bind(handle, "png_set_IHDR", &l.set_IHDR) &&
             Bind(handle, "png_set_PLTE", &l.set_PLTE) &&
             Bind(handle, "png_set_compression_level", &l.set_compression_level) &&
             Bind(handle, "png_set_filter", &l.set_filter) &&
             Bind(handle, "png_write_info", &l.write_info) &&
             Bind(handle, "png_write_row", &l.write_row) &&
             Bind(handle, "png_write_end", &l.write_end);
    if (!loaded) {
        *reason = std::string(kPngSoname) + " lacks a function it should have: " + LoaderMessage();
        dlclose(handle);
    }
    return loaded;
}

// Where libpng's error handler jumps back to, with its message.
struct WriteFailure {
    std::jmp_buf jump{};
    std::array<char, 200> message{};
};

[[noreturn]] void OnPngError(png_structp write, png_const_charp message) {
    auto* failure = static_cast<WriteFailure*>(library.get_error_ptr(write));
    std::snprintf(failure->message.data(), failure->message.size(), "%s", message);
    std::longjmp(failure->jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Writes the screen into `file`; nullptr when done, else libpng's message.
// Nothing in here has a destructor: a failed write comes back by a long jump.
const char* WritePng(std::FILE* file, const png_color* palette, WriteFailure* failure) {
    const PngLibrary& png = library;
    png_structp write =
        png.create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnPngError, OnPngWarning);
    if (write == nullptr) return "libpng could not start a picture";
    png_infop info = png.create_info_struct(write);
    if (info == nullptr) {
        png.destroy_write_struct(&write, nullptr);
        return "libpng could not start a picture";
    }
    if (setjmp(failure->jump) != 0) {
        png.destroy_write_struct(&write, &info);
        return failure->message.data();
    }
    png.init_io(write, file);
    png.set_IHDR(write, info, kScreenWidth, kScreenHeight, kBitsPerPixel, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png.set_PLTE(write, info, palette, gfx::kPaletteSize);
    png.set_compression_level(write, kFastCompressionLevel);
    png.set_filter(write, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png.write_info(write, info);
    const uint8_t* pixels = ScreenPixels();
    std::array<uint8_t, kRowBytes> row{};
    for (int y = 0; y < kScreenHeight; ++y) {
        // Two pixels a byte, the left one in the high half.
        const uint8_t* from = pixels + static_cast<size_t>(y) * kScreenWidth;
        for (int i = 0; i < kRowBytes; ++i) {
            row[i] = static_cast<uint8_t>(((from[2 * i] & gfx::kColourMask) << 4) |
                                          (from[2 * i + 1] & gfx::kColourMask));
        }
        png.write_row(write, row.data());
    }
    png.write_end(write, info);
    png.destroy_write_struct(&write, &info);
    return nullptr;
}

// 6-bit DAC level to 8 bits, rounded to nearest.
constexpr uint8_t Level8(uint8_t level6) {
    return static_cast<uint8_t>((level6 * 255 + 31) / 63);
}

bool Failed(std::string* error, std::string message) {
    if (error != nullptr) *error = std::move(message);
    return false;
}

}  // namespace

bool SaveScreenshot(const char* path, std::string* error) {
    std::string reason;
    if (!LoadPngLibrary(&reason)) {
        return Failed(error, std::string(path) + ": no PNG library to write it with: " + reason);
    }
    std::array<png_color, gfx::kPaletteSize> palette{};
    for (int index = 0; index < gfx::kPaletteSize; ++index) {
        const Rgb6 shown = ShownColour(index);
        palette[index] = png_color{Level8(shown.red), Level8(shown.green), Level8(shown.blue)};
    }

    files::FileHandle file(std::fopen(path, "wb"));
    if (!file) return Failed(error, std::string(path) + ": " + std::strerror(errno));
    WriteFailure failure;
    if (const char* message = WritePng(file.get(), palette.data(), &failure)) {
        return Failed(error, std::string(path) + ": " + message);
    }
    if (std::fclose(file.release()) != 0) {
        return Failed(error, std::string(path) + ": " + std::strerror(errno));
    }
    return true;
}

}  // namespace dospc
