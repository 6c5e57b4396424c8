// The set maker for the web page: the browser decodes the picture, this
// makes the set from its pixels, as tisimport does from libpng's.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "import/set_maker.h"

namespace {

tisimport::MadeSet made;

}  // namespace

extern "C" {

// `pixels`: 640 x 480 RGB triples, or with `palette_entries` > 0 palette
// indices and `palette` their RGB triples. Returns the set maker's status;
// the set is then at tk_set_bytes(), tk_set_size() bytes long.
EMSCRIPTEN_KEEPALIVE int tk_make_set(const uint8_t* pixels, const uint8_t* palette,
                                     int palette_entries, const char* name) {
    if (palette_entries > 0) {
        made = tisimport::MakeSetFromIndexed(
            pixels, reinterpret_cast<const tisimport::Rgb8*>(palette), palette_entries, name);
    } else {
        made = tisimport::MakeSetFromRgb(reinterpret_cast<const tisimport::Rgb8*>(pixels), name);
    }
    return made.status;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* tk_set_bytes() {
    return made.bytes.data();
}

EMSCRIPTEN_KEEPALIVE int tk_set_size() {
    return static_cast<int>(made.bytes.size());
}

// Distinct colours of the tiles' pixels, for the message of a reduced set.
EMSCRIPTEN_KEEPALIVE int tk_set_colours() {
    return made.picture_colours;
}

}  // extern "C"
