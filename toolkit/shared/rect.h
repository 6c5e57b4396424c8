// The toolkit's rectangle and point: pixels, borders included.
#pragma once

#include <cstdint>

namespace toolkit {

struct Rect {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
};

struct Point {
    int16_t x = 0;
    int16_t y = 0;
};

}  // namespace toolkit
