// Test pictures: colours, patterns, encoding through netpbm, and reading
// PNG files back with libpng.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct Rgb8 {
    uint8_t r, g, b;
    bool operator==(const Rgb8&) const = default;
};

// Sixteen colours whose 6-bit levels all differ, so a swapped index shows.
constexpr std::array<Rgb8, 16> kDistinctColours = {{
    {0, 0, 0},
    {3, 4, 252},
    {255, 128, 64},
    {16, 200, 40},
    {252, 255, 3},
    {100, 20, 180},
    {40, 60, 80},
    {200, 200, 200},
    {128, 0, 128},
    {0, 160, 240},
    {64, 255, 128},
    {220, 100, 20},
    {12, 24, 48},
    {244, 104, 236},
    {180, 140, 96},
    {255, 255, 255},
}};

// A colour index for every pixel that differs between neighbouring tiles.
constexpr uint8_t PatternIndex(int x, int y) {
    return static_cast<uint8_t>((x / 3 + y / 5 + (x * y) % 7) % 16);
}

// The tile whose block of the 640 x 480 picture holds (x, y), or -1.
int TileAt(int x, int y);

// Writes a 640 x 480 picture of indices into `colours` to `pcx_path` through
// netpbm's encoder, an implementation independent of ours, with its
// `options`. False when the encoder failed.
bool EncodeWithNetpbm(const std::vector<uint8_t>& indices, const std::array<Rgb8, 16>& colours,
                      const std::string& pcx_path, const std::string& options = "");

struct PngImage {
    bool ok = false;  // decoded to the end; what was read before a failure stays
    int width = 0;
    int height = 0;
    int bit_depth = 0;
    int colour_type = -1;
    std::vector<Rgb8> palette;
    std::vector<uint8_t> indices;  // one byte a pixel, row by row
};

PngImage DecodePng(const std::vector<uint8_t>& bytes);
PngImage ReadPng(const std::string& path);

}  // namespace test_support
