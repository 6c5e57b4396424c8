#include "converter/pcx.h"

#include <memory>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "files/file_handle.h"

namespace slabrix {

PcxHeaderRecord PcxHeader{};
TilePaletteTable TilePalette{};
PcxCheck PcxChecked{};

namespace {

// Within each group of 8 the pixels go on the screen from right to left,
// as the converter has always drawn them.
void DrawRow(const uint8_t* row, int y) {
    for (int x = 0; x < kPictureWidth; x += 8) {
        for (int k = 7; k >= 0; --k) dospc::putpixel(x + k, y, row[x + k]);
    }
}

}  // namespace

bool ReadPcxHeader(std::FILE* file) {
    return pcx::ReadHeader(file, &PcxHeader);
}

bool DecodePcxLine(std::FILE* file, uint8_t* buffer) {
    return pcx::DecodeLine(file, PcxHeader, buffer);
}

void DrawPcxLine(uint8_t* buffer, int y) {
    uint8_t row[kPictureWidth];
    pcx::UnpackLine(buffer, row);
    DrawRow(row, y);
}

bool ReadPcxPicture(const char* name) {
    files::FileHandle file(dospc::fopen(name, "rb"));
    if (!file) return false;

    // Every pixel is written by the decoder: nothing to clear first
    // (make_unique_for_overwrite, which says so, is not in emscripten's libc++).
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[kPictureWidth * kPictureHeight]);
    PcxChecked = pcx::DecodePicture(file.get(), &PcxHeader, pixels.get());
    if (PcxChecked.fault == PcxFault::kShortHeader) {
        std::printf("\n\n***** Invalid PCX file!!!\n\n");
        std::fflush(stdout);
    }

    for (int i = 0; i < 16; ++i) {
        dospc::setpalette(i, i);
        const pcx::Colour colour = pcx::PaletteColour(PcxHeader, i);
        TilePalette.red[i] = colour.red >> 2;
        TilePalette.green[i] = colour.green >> 2;
        TilePalette.blue[i] = colour.blue >> 2;
        dospc::setrgbpalette(i, TilePalette.red[i], TilePalette.green[i], TilePalette.blue[i]);
    }
    for (int y = 0; y < kPictureHeight; ++y) DrawRow(pixels.get() + y * kPictureWidth, y);
    return true;
}

std::string DescribePcxFault(const PcxCheck& check) {
    return pcx::DescribeFault(check, PcxHeader);
}

}  // namespace slabrix
