// The screen as an indexed PNG: pixel values are the colour indices, the
// 16-entry palette holds the colours they are shown in now.
#include <png.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "dospc/graphics/painter.h"

namespace dospc {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Frees libpng's working data however the write ends.
struct PngImageFreer {
    png_image* image = nullptr;
    ~PngImageFreer() { png_image_free(image); }
};

// 6-bit DAC level to 8 bits, rounded to nearest.
constexpr uint8_t Level8(uint8_t level6) {
    return static_cast<uint8_t>((level6 * 255 + 31) / 63);
}

// Storage for the message handed back through `error`.
std::string& LastScreenshotError() {
    static std::string message;
    return message;
}

bool Failed(const char** error, std::string message) {
    LastScreenshotError() = std::move(message);
    if (error != nullptr) *error = LastScreenshotError().c_str();
    return false;
}

}  // namespace

bool SaveScreenshot(const char* path, const char** error) {
    std::array<uint8_t, 3 * gfx::kPaletteSize> colour_map{};
    for (int index = 0; index < gfx::kPaletteSize; ++index) {
        const Rgb6 shown = ShownColour(index);
        colour_map[3 * index] = Level8(shown.red);
        colour_map[3 * index + 1] = Level8(shown.green);
        colour_map[3 * index + 2] = Level8(shown.blue);
    }

    FilePtr file(std::fopen(path, "wb"));
    if (!file) return Failed(error, std::string(path) + ": " + std::strerror(errno));

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = kScreenWidth;
    image.height = kScreenHeight;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = gfx::kPaletteSize;
    PngImageFreer freer{&image};
    if (!png_image_write_to_stdio(&image, file.get(), 0, ScreenPixels(), kScreenWidth,
                                  colour_map.data())) {
        return Failed(error, std::string(path) + ": " + image.message);
    }
    if (std::fclose(file.release()) != 0) {
        return Failed(error, std::string(path) + ": " + std::strerror(errno));
    }
    return true;
}

}  // namespace dospc
