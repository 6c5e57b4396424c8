/*
 * Decodes a four-plane, 16-colour PCX picture to one byte a pixel. DecodePicture reads the header,
 * then runs DecodeLine and UnpackLine for each row whatever it found, so a faulty picture still
 * fills the whole pixel buffer. Both work on one line buffer that is carried from row to row, and
 * UnpackLine alters it, which shows wherever the next line stores nothing. The first fault is kept
 * in the Check, and DescribeFault puts it into words.
 */
#include "picture/pcx.h"

#include <array>
#include <memory>

namespace pcx {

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

// Bit 7 - k of a plane byte moved to bit 0 of byte k of a word: OR the
// words of planes 0..3, shifted left by the plane number, and byte k holds
// the colour of the group's pixel k.
constexpr std::array<uint64_t, 256> kPlaneBitsToBytes = [] {
    std::array<uint64_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        // 0xA0 has bits 7 and 5 set, so bytes 0 and 2 become 1: 0x010001.
        for (unsigned k = 0; k < 8; ++k) table[b] |= uint64_t{(b >> (7 - k)) & 1u} << (8 * k);
    }
    return table;
}();

uint16_t HeaderWord(const Header& header, int offset) {
    // Low byte first: 0x7F, 0x02 is 0x027F = 639.
    return static_cast<uint16_t>(header.bytes[offset] | header.bytes[offset + 1] << 8);
}

// The header's layout, as the user would name it.
struct Layout {
    int bits_per_pixel;
    int planes;
    int bytes_per_line;
    int width;
    int height;
    // Also gives the != in DecodePicture; a field added above joins the comparison.
    bool operator==(const Layout&) const = default;
};

constexpr Layout kReadableLayout{1, 4, kPlaneBytes, kWidth, kHeight};

// The window's edges are inclusive, hence the + 1: left 0 and right 639 make 640. The subtraction
// is done in int, so a right edge before the left gives a width of 0 or less and does not wrap.
Layout HeaderLayout(const Header& header) {
    return {header.bytes[kBitsPerPixelOffset], header.bytes[kPlanesOffset],
            HeaderWord(header, kBytesPerLineOffset),
            HeaderWord(header, kWindowOffset + 4) - HeaderWord(header, kWindowOffset) + 1,
            HeaderWord(header, kWindowOffset + 6) - HeaderWord(header, kWindowOffset + 2) + 1};
}

std::string Counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Describe(const Layout& layout) {
    return Counted(layout.bits_per_pixel, "bit", "bits") + " per pixel, " +
           Counted(layout.planes, "plane", "planes") + ", " +
           Counted(layout.bytes_per_line, "byte", "bytes") + " per line, " +
           std::to_string(layout.width) + " x " + std::to_string(layout.height);
}

}  // namespace

Colour PaletteColour(const Header& header, int i) {
    const uint8_t* triple = header.bytes + kPaletteOffset + 3 * i;
    return {triple[0], triple[1], triple[2]};
}

bool ReadHeader(std::FILE* file, Header* header) {
    std::fseek(file, 0, SEEK_SET);
    // Leaves the stream at the first byte of picture data. After a short read the header keeps
    // what did arrive.
    return std::fread(header->bytes, 1, kHeaderBytes, file) == kHeaderBytes;
}

bool DecodeLine(std::FILE* file, const Header& header, uint8_t* buffer) {
    const uint8_t planes = header.bytes[kPlanesOffset];
    const uint16_t bytes_per_line = HeaderWord(header, kBytesPerLineOffset);
    // The product wraps at 16 bits, as the line length always has.
    const uint16_t total = static_cast<uint16_t>(planes * bytes_per_line);
    uint16_t count = 0;
    int position = 0;
    auto store = [&](uint8_t value) {
        // Bytes past the buffer are dropped but still counted, so the stream keeps its place.
        if (position < kLineBufferBytes) buffer[position] = value;
        ++position;
    };
    // One thread reads the picture, so the byte reads need not lock the stream.
    while (count < total) {
        const int b = getc_unlocked(file);
        if (b == EOF) return false;
        // 0xC5 0x0F stands for five bytes 0x0F. A plain byte of 0xC0 or more can only be written
        // as a run, 0xC1 before it, and 0xC0 itself is a run of none that still uses up its value
        // byte.
        if ((b & kRunMarker) == kRunMarker) {
            const int n = b & kRunLengthMask;
            const int v = getc_unlocked(file);
            if (v == EOF) return false;
            // A run may pass the line's end: 5 bytes at count 318 of 320 end at 323. The surplus
            // is not carried over; the next line starts with fresh bytes from the file.
            for (int i = 0; i < n; ++i) store(static_cast<uint8_t>(v));
            count = static_cast<uint16_t>(count + n);
        } else {
            store(static_cast<uint8_t>(b));
            count = static_cast<uint16_t>(count + 1);
        }
    }
    return true;
}

void UnpackLine(uint8_t* buffer, uint8_t* row) {
    for (int j = 0; j < kPlaneBytes; ++j) {
        uint8_t& plane0 = buffer[j];
        uint8_t& plane1 = buffer[kPlaneBytes + j];
        uint8_t& plane2 = buffer[2 * kPlaneBytes + j];
        uint8_t& plane3 = buffer[3 * kPlaneBytes + j];
        // Each table byte is 0 or 1, so shifts up to 3 stay inside it. A pixel set in planes 0 and
        // 2 gets 1 | 4 = 5.
        const uint64_t colours = kPlaneBitsToBytes[plane0] | kPlaneBitsToBytes[plane1] << 1 |
                                 kPlaneBitsToBytes[plane2] << 2 | kPlaneBitsToBytes[plane3] << 3;
        for (int k = 0; k < 8; ++k) {
            row[8 * j + k] = static_cast<uint8_t>((colours >> (8 * k)) & 0x0F);
        }
        // Only after `colours` is made, since these references overwrite the buffer. Where the
        // next line ends early, each group of eight pixels repeats the colour of its leftmost
        // pixel here.
        plane0 = SignFill(plane0);
        plane1 = SignFill(plane1);
        plane2 = SignFill(plane2);
        plane3 = SignFill(plane3);
    }
}

Check DecodePicture(std::FILE* file, Header* header, uint8_t* pixels) {
    Check check;
    if (!ReadHeader(file, header)) {
        check.fault = Fault::kShortHeader;
        // The read began at 0, so the position is the number of bytes that came.
        check.header_bytes = static_cast<int>(std::ftell(file));
    } else if (HeaderLayout(*header) != kReadableLayout) {
        check.fault = Fault::kOtherLayout;
    }
    // Never cleared between lines: a short file leaves the last line's bytes.
    // Zero before the first, so a picture with no data reads the same everywhere.
    auto line_buffer = std::make_unique<uint8_t[]>(kLineBufferBytes);
    for (int y = 0; y < kHeight; ++y) {
        // DecodeLine stands first in the condition so that it runs for every line; behind the
        // fault test it would stop reading after the first fault.
        if (!DecodeLine(file, *header, line_buffer.get()) && check.fault == Fault::kNone) {
            check.fault = Fault::kDataEndsEarly;
            check.short_line = y;
        }
        UnpackLine(line_buffer.get(), pixels + y * kWidth);
    }
    return check;
}

std::string DescribeFault(const Check& check, const Header& header) {
    switch (check.fault) {
        case Fault::kNone:
            return "";
        case Fault::kShortHeader:
            return "the header has only " + std::to_string(check.header_bytes) + " of its " +
                   std::to_string(kHeaderBytes) + " bytes";
        case Fault::kOtherLayout:
            return Describe(HeaderLayout(header)) + " instead of " + Describe(kReadableLayout);
        case Fault::kDataEndsEarly:
            return "the picture data ends early, in line " + std::to_string(check.short_line + 1) +
                   " of " + std::to_string(kHeight);
    }
    // Reached by none of the named faults; without it compilers may warn of a missing return
    // value.
    return "";
}

}  // namespace pcx
