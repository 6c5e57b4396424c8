// Planar 16-colour bytes: one byte holds one plane's bit of eight pixels,
// the leftmost pixel in bit 7.
#pragma once

#include <array>
#include <cstdint>

namespace dospc {

// Bit 7 - k of a plane byte moved to bit 0 of byte k of a word: that plane's
// share of the colours of eight pixels, leftmost pixel in the lowest byte.
// OR the words of planes 0..3, shifted left by the plane number, to get the
// eight colour indices.
inline constexpr std::array<uint64_t, 256> kPlaneBitsToBytes = [] {
    std::array<uint64_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        for (unsigned k = 0; k < 8; ++k) table[b] |= uint64_t{(b >> (7 - k)) & 1u} << (8 * k);
    }
    return table;
}();

}  // namespace dospc
