// The toolkit's coordinates, counts and register words are 16 bits wide, as
// on the machine the interface was made for. Arithmetic is done in int and
// its result cut back to a word here, wrapping as that machine did.
#pragma once

#include <concepts>
#include <cstdint>

namespace toolkit {

template <std::integral T>
constexpr int16_t Narrow(T value) {
    return static_cast<int16_t>(value);
}

}  // namespace toolkit
