// A PNG picture of any bit depth and colour type libpng reads (indexed,
// grey, RGB, with or without alpha, 16-bit, interlaced) as the set maker
// takes it: palette indices with their palette, or 8-bit colours. Alpha is
// ignored, a 16-bit level keeps its high byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "import/set_maker.h"

namespace tisimport {

inline constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct PngPicture {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<uint8_t> indices;  // indexed: one byte a pixel, row by row
    std::vector<Rgb8> palette;     // indexed: the PLTE entries
    std::vector<Rgb8> pixels;      // otherwise: one colour a pixel, row by row
};

enum class PngResult {
    kRead,
    kOtherSize,  // read up to its size, which is not 640 x 480: no pixels
    kBroken,     // libpng could not read it: `error` says why
};

// Reads a PNG picture from the start of `file`. The pixels are read only
// for a 640 x 480 picture, so any other size costs nothing.
PngResult ReadPng(std::FILE* file, PngPicture* picture, std::string* error);

}  // namespace tisimport
