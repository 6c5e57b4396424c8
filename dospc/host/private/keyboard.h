// Host keys to PC keys: the physical key gives the scan code, the host's
// keyboard layout (through SDL text input) gives the character.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace dospc {

// Set-1 scan code of the PC key at the same place as `key`; 0 for keys the
// BIOS does not buffer (modifiers, locks) and keys a PC lacks.
uint8_t PcScanCode(SDL_Scancode key);

// Code page 437 character for a Unicode code point; 0 when it has none or
// the code point is a control character.
uint8_t Cp437ForCodePoint(char32_t code_point);

// Code page 437 characters of UTF-8 text, dropping what it cannot show.
std::vector<uint8_t> Cp437ForUtf8(std::string_view text);

// What a key event leaves for the BIOS: the pair comes from TranslateKey.
struct PcKey {
    uint8_t scan = 0;
    uint8_t character = 0;  // what the layout typed, 0 when nothing
    uint8_t mods = 0;       // kModShift | kModCtrl | kModAlt

    bool operator==(const PcKey&) const = default;
};

enum class HostAction { kNone, kToggleFullScreen };

// Turns SDL key and text events into PC keys, each keystroke once. A key
// that types text waits for its text event; one that does not (Enter, arrows,
// Ctrl or Alt combinations) goes at once. Call Flush after each batch of
// events: a key still waiting then gets its fallback.
class KeyTranslator {
   public:
    HostAction KeyDown(const SDL_Keysym& key, std::vector<PcKey>* out);
    void KeyUp(std::vector<PcKey>* out);
    void Text(std::string_view utf8, std::vector<PcKey>* out);
    void Flush(std::vector<PcKey>* out);
    // Forgets a waiting key (the window lost the focus).
    void Reset();

   private:
    struct Waiting {
        PcKey key;  // as delivered when no text comes
        bool deliver_without_text = false;
        bool alt_graph = false;       // the text decides: AltGr character or Alt combination
        bool right_alt_only = false;  // Right Alt, which may be Alt rather than AltGr
        char32_t base = 0;            // the layout's unshifted character of the key
    };

    std::optional<Waiting> waiting_;
    // A key went out at once; text that follows belongs to it.
    bool text_belongs_to_delivered_ = false;
    // Scan code of a key that waited for text in vain; late text takes it.
    uint8_t orphan_scan_ = 0;
};

}  // namespace dospc
