// A picture scaled down to fit a square, as an RGB PNG: what a file manager
// shows for a set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/picture.h"

namespace tisexport {

struct Thumbnail {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // row-major, three 8-bit levels a pixel
};

// The largest size of the picture's shape that fits `size` x `size` and is
// no larger than the picture; every pixel is the mean colour of the block of
// picture pixels it stands for. `size` must be at least 1.
Thumbnail ScaleToFit(const Picture* picture, int size);

// False with a reason in *error when libpng refuses.
bool EncodeThumbnailPng(const Thumbnail* thumbnail, std::vector<uint8_t>* out, std::string* error);

}  // namespace tisexport
