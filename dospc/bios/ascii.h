// ASCII case rules, the one folding DOS names, key names and typed letters
// share: the 26 letters fold, every other byte and every code point beyond
// ASCII stays as it is.
#pragma once

#include <cstddef>
#include <string_view>

namespace dospc {

template <typename Char>
constexpr Char AsciiUpper(Char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<Char>(c - 'a' + 'A') : c;
}

constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    }
    return true;
}

}  // namespace dospc
