// Draws the project's own sample tile picture and writes it as a 640 x 480,
// 16-colour, 4-plane PCX file: 44 numbered tiles of abstract shapes and
// colour fields, each at its place in the tile order.
//
//   make_sample_pcx SAMPLE.PCX
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "tileset/tileset.h"

namespace {

struct Rgb8 {
    uint8_t red, green, blue;
};

// Sixteen clearly different colours; none is an EGA default, so a reader that
// ignores the picture's palette shows.
constexpr std::array<Rgb8, 16> kPalette = {{
    {16, 20, 36},    {44, 92, 196},   {40, 160, 88},   {36, 176, 184},
    {196, 48, 56},   {148, 64, 172},  {176, 112, 40},  {188, 188, 176},
    {92, 96, 108},   {112, 156, 252}, {140, 232, 124}, {132, 236, 240},
    {252, 124, 108}, {244, 104, 236}, {248, 228, 84},  {255, 255, 255},
}};

void DrawTile(int k, int left, int top) {
    using namespace dospc;
    const int right = left + tileset::kTileWidth - 1;
    const int bottom = top + tileset::kTileHeight - 1;
    const int field = 1 + k % 14;
    const int ink = (field + 7) % 14 + 1;

    setfillstyle(SOLID_FILL, field);
    bar(left, top, right, bottom);
    setcolor(15);
    rectangle(left, top, right, bottom);

    // An abstract shape that changes with the tile number.
    setcolor(ink);
    switch (k % 4) {
        case 0:
            circle(left + 22, top + 40, 12);
            break;
        case 1: {
            const int points[] = {left + 6, bottom - 4, left + 22, top + 26, right - 6, bottom - 4};
            setfillstyle(k % 8 == 1 ? HATCH_FILL : SOLID_FILL, ink);
            fillpoly(3, points);
            break;
        }
        case 2:
            for (int i = 0; i < 5; ++i) line(left + 4 + 8 * i, top + 28, left + 4 + 8 * i, bottom - 4);
            break;
        case 3:
            setfillstyle(INTERLEAVE_FILL, ink);
            bar(left + 6, top + 28, right - 6, bottom - 6);
            break;
    }

    // The tile's number, large, with a one-colour stripe telling its row.
    char number[4];
    std::snprintf(number, sizeof number, "%d", k);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    settextjustify(CENTER_TEXT, TOP_TEXT);
    setcolor(0);
    outtextxy(left + 22, top + 5, number);
    setcolor(k / 9 + 10);
    line(left + 2, top + 23, right - 2, top + 23);
}

void PutWord(std::vector<uint8_t>* out, size_t at, uint16_t value) {
    (*out)[at] = value & 0xFF;
    (*out)[at + 1] = value >> 8;
}

// Run-length encodes the screen: per line, planes 0 to 3 of 80 bytes each.
std::vector<uint8_t> EncodeScreen() {
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;  // ZSoft
    out[1] = 5;   // version 3.0 with palette
    out[2] = 1;   // run-length encoding
    out[3] = 1;   // bits per pixel per plane
    PutWord(&out, 8, 639);
    PutWord(&out, 10, 479);
    PutWord(&out, 12, 96);
    PutWord(&out, 14, 96);
    for (int i = 0; i < 16; ++i) {
        out[16 + 3 * i] = kPalette[i].red;
        out[17 + 3 * i] = kPalette[i].green;
        out[18 + 3 * i] = kPalette[i].blue;
    }
    out[65] = 4;
    PutWord(&out, 66, 80);
    PutWord(&out, 68, 1);

    const uint8_t* screen = dospc::ScreenPixels();
    std::array<uint8_t, 320> line{};
    for (int y = 0; y < 480; ++y) {
        line.fill(0);
        for (int x = 0; x < 640; ++x) {
            const uint8_t colour = screen[y * 640 + x];
            for (int plane = 0; plane < 4; ++plane) {
                if (colour & (1 << plane)) line[plane * 80 + x / 8] |= 0x80 >> (x % 8);
            }
        }
        for (size_t i = 0; i < line.size();) {
            size_t run = 1;
            while (i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
            if (run > 1 || line[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
            out.push_back(line[i]);
            i += run;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // An option such as --help must not become the name of a new picture.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s OUTPUT.PCX\n", argv[0]);
        return 2;
    }
    dospc::registerbgidriver(&dospc::EGAVGA_driver);
    int driver = dospc::VGA;
    int mode = dospc::VGAHI;
    dospc::initgraph(&driver, &mode, "");
    if (dospc::graphresult() != dospc::grOk) {
        std::fprintf(stderr, "cannot start graphics\n");
        return 1;
    }
    for (int k = 0; k < tileset::kTileCount; ++k) {
        DrawTile(k, tileset::kTileCorners[k].left, tileset::kTileCorners[k].top);
    }
    const std::vector<uint8_t> pcx = EncodeScreen();
    dospc::closegraph();

    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(pcx.data(), 1, pcx.size(), file) == pcx.size();
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
