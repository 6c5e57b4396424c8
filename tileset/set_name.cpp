/*
 * Converts typed text from UTF-8 to code page 437 in a temporary copy, dropped for the raw bytes
 * if any sequence fails to decode.
 */
#include "tileset/set_name.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

// Header-only: the code page's table, not the emulated PC.
#include "dospc/bios/cp437.h"
#include "tileset/tileset.h"

namespace tileset {

void StoreSetName(std::string_view typed, char* field) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(typed.data());
    std::string mapped;
    bool utf8 = true;
    for (std::size_t at = 0; at < typed.size();) {
        int length = 1;
        const char32_t c = dospc::DecodeUtf8(bytes + at, typed.size() - at, &length);
        if (c == dospc::kNotUtf8) {
            utf8 = false;
            break;
        }
        const uint8_t glyph = dospc::Cp437ByteFor(c);
        // Glyph 0 means no match, except for U+0000, which is stored as 0.
        mapped += static_cast<char>(glyph != 0 || c == 0 ? glyph : '?');
        at += static_cast<std::size_t>(length);
    }
    const std::string_view stored = utf8 ? std::string_view(mapped) : typed;
    // Cut after mapping, so 40 two-byte characters all fit; no terminator is written.
    std::memcpy(field, stored.data(), std::min<std::size_t>(stored.size(), kNameBytes));
}

}  // namespace tileset
