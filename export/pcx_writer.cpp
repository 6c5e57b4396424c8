#include "export/pcx_writer.h"

#include <array>

namespace tisexport {

namespace {

constexpr uint8_t kRunMark = 0xC0;  // a byte with both top bits set starts a run

void PutWord(std::vector<uint8_t>* out, int at, uint16_t value) {
    (*out)[at] = static_cast<uint8_t>(value & 0xFF);
    (*out)[at + 1] = static_cast<uint8_t>(value >> 8);
}

void WriteHeader(const Picture* picture, std::vector<uint8_t>* out) {
    out->assign(kPcxHeaderBytes, 0);
    (*out)[0] = 10;  // ZSoft
    (*out)[1] = 5;   // version 3.0, palette in the header
    (*out)[2] = 1;   // run-length encoded
    (*out)[3] = 1;   // bits per pixel in each plane
    PutWord(out, 8, kPictureWidth - 1);
    PutWord(out, 10, kPictureHeight - 1);
    PutWord(out, 12, 96);  // dots per inch
    PutWord(out, 14, 96);
    for (int i = 0; i < kPictureColours; ++i) {
        const tileset::PaletteLevels colour = picture->palette[i];
        (*out)[16 + 3 * i] = WidenLevel(colour.red);
        (*out)[17 + 3 * i] = WidenLevel(colour.green);
        (*out)[18 + 3 * i] = WidenLevel(colour.blue);
    }
    (*out)[65] = kPcxPlanes;
    PutWord(out, 66, kPcxBytesPerPlaneLine);
    PutWord(out, 68, 1);  // colour palette
}

}  // namespace

void AppendPcxRuns(const uint8_t* bytes, int count, std::vector<uint8_t>* out) {
    for (int i = 0; i < count;) {
        const uint8_t value = bytes[i];
        int run = 1;
        while (i + run < count && run < kPcxLongestRun && bytes[i + run] == value) ++run;
        // A lone byte with both top bits set would read as a run mark.
        if (run > 1 || value >= kRunMark) out->push_back(static_cast<uint8_t>(kRunMark | run));
        out->push_back(value);
        i += run;
    }
}

std::vector<uint8_t> EncodePcx(const Picture* picture) {
    std::vector<uint8_t> out;
    WriteHeader(picture, &out);
    std::array<uint8_t, kPcxBytesPerLine> line{};
    for (int y = 0; y < kPictureHeight; ++y) {
        line.fill(0);
        const uint8_t* row = picture->pixels + y * kPictureWidth;
        for (int x = 0; x < kPictureWidth; ++x) {
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            for (int plane = 0; plane < kPcxPlanes; ++plane) {
                if (row[x] & (1 << plane)) line[plane * kPcxBytesPerPlaneLine + x / 8] |= bit;
            }
        }
        for (int plane = 0; plane < kPcxPlanes; ++plane) {
            AppendPcxRuns(line.data() + plane * kPcxBytesPerPlaneLine, kPcxBytesPerPlaneLine, &out);
        }
    }
    return out;
}

}  // namespace tisexport
