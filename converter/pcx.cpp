#include "converter/pcx.h"

#include <cstring>

#include "dospc/dos/dos.h"
#include "dospc/file_handle.h"
#include "dospc/graphics/graphics.h"
#include "dospc/graphics/planar.h"

namespace slabrix {

PcxHeaderRecord PcxHeader{};
TilePaletteTable TilePalette{};
PcxCheck PcxChecked{};

namespace {

constexpr int kBitsPerPixelOffset = 3;
constexpr int kWindowOffset = 4;  // left, top, right, bottom
constexpr int kPaletteOffset = 16;
constexpr int kPlanesOffset = 65;
constexpr int kBytesPerLineOffset = 66;
constexpr uint8_t kRunMarker = 0xC0;
constexpr uint8_t kRunLengthMask = 0x3F;

constexpr uint8_t SignFill(uint8_t byte) {
    return (byte & 0x80) != 0 ? 0xFF : 0x00;
}

uint16_t HeaderWord(int offset) {
    return static_cast<uint16_t>(PcxHeader.bytes[offset] | PcxHeader.bytes[offset + 1] << 8);
}

// The header's layout, as the user would name it.
struct PcxLayout {
    int bits_per_pixel;
    int planes;
    int bytes_per_line;
    int width;
    int height;
    bool operator==(const PcxLayout&) const = default;
};

constexpr PcxLayout kReadableLayout{1, 4, kPlaneBytes, kPictureWidth, kPictureHeight};

PcxLayout HeaderLayout() {
    return {PcxHeader.bytes[kBitsPerPixelOffset], PcxHeader.bytes[kPlanesOffset],
            HeaderWord(kBytesPerLineOffset),
            HeaderWord(kWindowOffset + 4) - HeaderWord(kWindowOffset) + 1,
            HeaderWord(kWindowOffset + 6) - HeaderWord(kWindowOffset + 2) + 1};
}

std::string Counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Describe(const PcxLayout& layout) {
    return Counted(layout.bits_per_pixel, "bit", "bits") + " per pixel, " +
           Counted(layout.planes, "plane", "planes") + ", " +
           Counted(layout.bytes_per_line, "byte", "bytes") + " per line, " +
           std::to_string(layout.width) + " x " + std::to_string(layout.height);
}

}  // namespace

bool ReadPcxHeader(std::FILE* file) {
    std::fseek(file, 0, SEEK_SET);
    return std::fread(PcxHeader.bytes, 1, kPcxHeaderBytes, file) == kPcxHeaderBytes;
}

bool DecodePcxLine(std::FILE* file, uint8_t* buffer) {
    const uint8_t planes = PcxHeader.bytes[kPlanesOffset];
    const uint16_t bytes_per_line = HeaderWord(kBytesPerLineOffset);
    // The product wraps at 16 bits, as the line length always has.
    const uint16_t total = static_cast<uint16_t>(planes * bytes_per_line);
    uint16_t count = 0;
    int position = 0;
    auto store = [&](uint8_t value) {
        if (position < kLineBufferBytes) buffer[position] = value;
        ++position;
    };
    // One thread reads the picture, so the byte reads need not lock the stream.
    while (count < total) {
        const int b = getc_unlocked(file);
        if (b == EOF) return false;
        if ((b & kRunMarker) == kRunMarker) {
            const int n = b & kRunLengthMask;
            const int v = getc_unlocked(file);
            if (v == EOF) return false;
            for (int i = 0; i < n; ++i) store(static_cast<uint8_t>(v));
            count = static_cast<uint16_t>(count + n);
        } else {
            store(static_cast<uint8_t>(b));
            count = static_cast<uint16_t>(count + 1);
        }
    }
    return true;
}

void DrawPcxLine(uint8_t* buffer, int y) {
    for (int j = 0; j < kPlaneBytes; ++j) {
        uint8_t& plane0 = buffer[j];
        uint8_t& plane1 = buffer[kPlaneBytes + j];
        uint8_t& plane2 = buffer[2 * kPlaneBytes + j];
        uint8_t& plane3 = buffer[3 * kPlaneBytes + j];
        // Byte k holds the colour of pixel x + k: bit 7 - k of each plane byte.
        const uint64_t colours =
            dospc::kPlaneBitsToBytes[plane0] | dospc::kPlaneBitsToBytes[plane1] << 1 |
            dospc::kPlaneBitsToBytes[plane2] << 2 | dospc::kPlaneBitsToBytes[plane3] << 3;
        const int x = 8 * j;
        for (int k = 7; k >= 0; --k) {
            dospc::putpixel(x + k, y, static_cast<int>((colours >> (8 * k)) & 0x0F));
        }
        // Eight signed shifts leave each byte as its top bit repeated.
        plane0 = SignFill(plane0);
        plane1 = SignFill(plane1);
        plane2 = SignFill(plane2);
        plane3 = SignFill(plane3);
    }
}

bool ReadPcxPicture(const char* name) {
    dospc::FileHandle file(dospc::fopen(name, "rb"));
    if (!file) return false;

    PcxChecked = PcxCheck{};
    if (!ReadPcxHeader(file.get())) {
        std::printf("\n\n***** Invalid PCX file!!!\n\n");
        std::fflush(stdout);
        PcxChecked.fault = PcxFault::kShortHeader;
        PcxChecked.header_bytes = static_cast<int>(std::ftell(file.get()));
    } else if (HeaderLayout() != kReadableLayout) {
        PcxChecked.fault = PcxFault::kOtherLayout;
    }

    for (int i = 0; i < 16; ++i) {
        dospc::setpalette(i, i);
        const uint16_t red = PcxHeader.bytes[kPaletteOffset + 3 * i] >> 2;
        const uint16_t green = PcxHeader.bytes[kPaletteOffset + 3 * i + 1] >> 2;
        const uint16_t blue = PcxHeader.bytes[kPaletteOffset + 3 * i + 2] >> 2;
        TilePalette.red[i] = red;
        TilePalette.green[i] = green;
        TilePalette.blue[i] = blue;
        dospc::setrgbpalette(i, red, green, blue);
    }

    // Never cleared between lines: a short file leaves the last line's bytes.
    auto line_buffer = std::make_unique<uint8_t[]>(kLineBufferBytes);
    for (int y = 0; y < kPictureHeight; ++y) {
        if (!DecodePcxLine(file.get(), line_buffer.get()) && PcxChecked.fault == PcxFault::kNone) {
            PcxChecked.fault = PcxFault::kDataEndsEarly;
            PcxChecked.short_line = y;
        }
        DrawPcxLine(line_buffer.get(), y);
    }
    return true;
}

std::string DescribePcxFault(const PcxCheck& check) {
    switch (check.fault) {
        case PcxFault::kNone:
            return "";
        case PcxFault::kShortHeader:
            return "the header has only " + std::to_string(check.header_bytes) + " of its " +
                   std::to_string(kPcxHeaderBytes) + " bytes";
        case PcxFault::kOtherLayout:
            return Describe(HeaderLayout()) + " instead of " + Describe(kReadableLayout);
        case PcxFault::kDataEndsEarly:
            return "the picture data ends early, in line " + std::to_string(check.short_line + 1) +
                   " of " + std::to_string(kPictureHeight);
    }
    return "";
}

}  // namespace slabrix
