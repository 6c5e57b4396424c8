// Indexed PNG of an exported picture, through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/picture.h"

namespace tisexport {

// A 4-bit indexed PNG of 16 palette entries, each level widened to 8 bits.
// False with a reason in *error when libpng refuses.
bool EncodePng(const Picture* picture, std::vector<uint8_t>* out, std::string* error);

}  // namespace tisexport
