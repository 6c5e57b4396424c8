// Host keys to PC keys.
#include "dospc/host/private/keyboard.h"

#include <array>
#include <utility>

#include "dospc/bios/ascii.h"
#include "dospc/bios/cp437.h"
#include "dospc/bios/keys.h"

namespace dospc {
namespace {

// One row pairs a host key with its PC code. Several host keys may share a PC code, but if a host
// key were listed twice, the later row would win, because the lookup table is filled in order.
struct ScanPair {
    SDL_Scancode host;
    uint8_t pc;
};

// Keys by position. The grey cursor keys share the codes of their keypad
// twins, as the BIOS reports them; ISO keyboards' extra keys sit where a
// 102-key PC has them.
constexpr ScanPair kScanPairs[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_HOME, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_UP, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_PAGEUP, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_LEFT, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_RIGHT, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_END, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_DOWN, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_PAGEDOWN, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_DELETE, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_ENTER, 0x1C},
    {SDL_SCANCODE_KP_DIVIDE, 0x35},
};

// The pairs are spread at compile time into an array indexed by host scan code, so a lookup needs
// no search. Keys without a row stay 0, which KeyDown takes as "no such PC key".
constexpr auto kPcScanCodes = [] {
    std::array<uint8_t, SDL_NUM_SCANCODES> table{};
    for (const ScanPair& pair : kScanPairs) {
        table[pair.host] = pair.pc;
    }
    return table;
}();

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at `text[*at]`, moving `*at` past it. Malformed
// input gives kReplacement for one byte.
char32_t NextCodePoint(std::string_view text, std::size_t* at) {
    // The caller must make sure that *at is inside the text. The cast matters where char is
    // signed: a lead byte such as 0xC3 would otherwise be negative and pass the ASCII test below.
    const auto lead = static_cast<unsigned char>(text[*at]);
    ++*at;
    if (lead < 0x80) {
        return lead;
    }
    int trailing = 0;
    char32_t code_point = 0;
    if ((lead & 0xE0) == 0xC0) {
        trailing = 1;
        code_point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        trailing = 2;
        code_point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        trailing = 3;
        code_point = lead & 0x07;
    } else {
        return kReplacement;
    }
    // This has to come before the loop, which reads text[*at] without a bounds check. A sequence
    // cut short by the end of the text uses up whatever is left.
    if (*at + static_cast<std::size_t>(trailing) > text.size()) {
        *at = text.size();
        return kReplacement;
    }
    for (int i = 0; i < trailing; ++i) {
        const auto next = static_cast<unsigned char>(text[*at]);
        // The byte that breaks the sequence is not consumed, so it is decoded next in its own
        // right: C3 41 gives kReplacement and then 'A'.
        if ((next & 0xC0) != 0x80) {
            return kReplacement;
        }
        // Each trailing byte adds six bits. E2 82 AC starts as 0x02, becomes 0x82 and ends as
        // 0x20AC, the euro sign.
        code_point = (code_point << 6) | (next & 0x3F);
        ++*at;
    }
    return code_point;
}

std::vector<char32_t> CodePoints(std::string_view utf8) {
    std::vector<char32_t> code_points;
    std::size_t at = 0;
    // The loop ends on malformed input too, since NextCodePoint moves past at least the lead byte.
    while (at < utf8.size()) {
        code_points.push_back(NextCodePoint(utf8, &at));
    }
    return code_points;
}

// The character a key types by itself on the host layout, from its key code;
// 0 for keys that type nothing printable.
char32_t BaseCharacter(SDL_Keycode sym) {
    // SDL sets the mask bit in key codes that stand for no character, such as F1 or the arrows.
    // Return, Escape, Tab and Backspace fall below 0x20 and Delete is 0x7F, so KeyDown handles
    // them as non-printing keys.
    if ((sym & SDLK_SCANCODE_MASK) != 0 || sym < 0x20 || sym == 0x7F) {
        return 0;
    }
    return static_cast<char32_t>(sym);
}

// The character of keys that type a control character without a text event.
uint8_t ControlCharacter(SDL_Scancode key) {
    switch (key) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return 13;
        case SDL_SCANCODE_ESCAPE:
            return 27;
        case SDL_SCANCODE_TAB:
            return 9;
        case SDL_SCANCODE_BACKSPACE:
            return 8;
        default:
            return 0;
    }
}

// Keypad keys that type a character through the layout: the operators
// always, the digits and the point with Num Lock on.
bool KeypadTypes(SDL_Scancode key, uint16_t mod) {
    switch (key) {
        case SDL_SCANCODE_KP_DIVIDE:
        case SDL_SCANCODE_KP_MULTIPLY:
        case SDL_SCANCODE_KP_MINUS:
        case SDL_SCANCODE_KP_PLUS:
            return true;
        default:
            break;
    }
    // SDL numbers the keypad digits 1 to 9 and then 0 without a gap, so this range covers all ten.
    const bool digit_or_point =
        (key >= SDL_SCANCODE_KP_1 && key <= SDL_SCANCODE_KP_0) || key == SDL_SCANCODE_KP_PERIOD;
    return digit_or_point && (mod & KMOD_NUM) != 0;
}

}  // namespace

uint8_t PcScanCode(SDL_Scancode key) {
    if (key < 0 || key >= SDL_NUM_SCANCODES) {
        return 0;
    }
    return kPcScanCodes[static_cast<std::size_t>(key)];
}

uint8_t Cp437ForCodePoint(char32_t code_point) {
    if (code_point >= 0x20 && code_point < 0x7F) {
        return static_cast<uint8_t>(code_point);
    }
    // Only the upper half is searched, as printable ASCII has the same codes in both sets. For
    // example, U+00E9 is 0x82 in code page 437. The result 0 means that the character has no
    // equivalent.
    for (std::size_t i = 0x80; i < kCp437ToUnicode.size(); ++i) {
        if (kCp437ToUnicode[i] == code_point) {
            return static_cast<uint8_t>(i);
        }
    }
    return 0;
}

// Characters that code page 437 lacks are dropped, so the result can be shorter than the text.
std::vector<uint8_t> Cp437ForUtf8(std::string_view text) {
    std::vector<uint8_t> characters;
    for (const char32_t code_point : CodePoints(text)) {
        if (const uint8_t c = Cp437ForCodePoint(code_point); c != 0) {
            characters.push_back(c);
        }
    }
    return characters;
}

// A press either delivers a key at once or parks it in waiting_ until Text brings the character
// the layout made of it. Text, the next press or a release then settles the parked key.
HostAction KeyTranslator::KeyDown(const SDL_Keysym& key, std::vector<PcKey>* out) {
    Flush(out);
    // Flush may just have set orphan_scan_. Clearing it afterwards means that late text can claim
    // a scan code after a release, but not once another key is down.
    text_belongs_to_delivered_ = false;
    orphan_scan_ = 0;

    const auto mod = static_cast<uint16_t>(key.mod);
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const bool left_alt = (mod & KMOD_LALT) != 0;
    const bool right_alt = (mod & KMOD_RALT) != 0;
    const bool alt_graph_key = (mod & KMOD_MODE) != 0;
    const bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
    // The host uses up this combination, so no PC key is delivered for it. With Ctrl held as well,
    // it goes on as an ordinary key.
    if (enter && (left_alt || right_alt) && !ctrl) {
        return HostAction::kToggleFullScreen;
    }

    const uint8_t scan = PcScanCode(key.scancode);
    if (scan == 0) {
        return HostAction::kNone;
    }
    uint8_t mods = 0;
    if ((mod & KMOD_SHIFT) != 0) mods |= kModShift;
    if (ctrl) mods |= kModCtrl;
    if (left_alt || right_alt) mods |= kModAlt;

    const char32_t base = BaseCharacter(key.sym);
    if (base == 0) {
        // Keypad keys that type wait for their text, unless Ctrl or Alt is held. With Num Lock
        // off, keypad 7 goes straight out as 0x47 without a character, just like Home.
        if (mods == 0 || mods == kModShift) {
            if (KeypadTypes(key.scancode, mod)) {
                waiting_ = Waiting{.key = {scan, 0, mods}, .deliver_without_text = true};
                return HostAction::kNone;
            }
        }
        out->push_back({scan, ControlCharacter(key.scancode), mods});
        // The key is already out, so a text event that follows must be swallowed or the key would
        // arrive twice.
        text_belongs_to_delivered_ = true;
        return HostAction::kNone;
    }

    // The character here is that of the key by itself: Ctrl+A on a US layout gives scan 0x1E,
    // character 'a' and kModCtrl.
    const PcKey combination{scan, Cp437ForCodePoint(base), mods};
    // This is tested before Ctrl, so an AltGr that the host reports together with Ctrl still waits
    // for its text.
    if ((right_alt || alt_graph_key) && !left_alt) {
        // AltGr or a Right Alt that is plain Alt: the text tells.
        waiting_ = Waiting{.key = combination,
                           .deliver_without_text = right_alt && !alt_graph_key,
                           .alt_graph = true,
                           .right_alt_only = right_alt && !alt_graph_key,
                           .base = base};
        return HostAction::kNone;
    }
    if (ctrl || left_alt) {
        out->push_back(combination);
        text_belongs_to_delivered_ = true;
        return HostAction::kNone;
    }
    // The character stays 0 because only the text event knows what Shift, Caps Lock or a dead key
    // made of it.
    waiting_ = Waiting{.key = {scan, 0, mods}, .base = base};
    return HostAction::kNone;
}

// A release settles whatever key is waiting, even if another key was let go. Flush may leave
// orphan_scan_ set here for text that comes late.
void KeyTranslator::KeyUp(std::vector<PcKey>* out) {
    Flush(out);
    text_belongs_to_delivered_ = false;
}

void KeyTranslator::Text(std::string_view utf8, std::vector<PcKey>* out) {
    const std::vector<char32_t> code_points = CodePoints(utf8);
    std::size_t next = 0;
    if (waiting_ && !code_points.empty()) {
        const Waiting waiting = *waiting_;
        waiting_.reset();
        next = 1;
        const char32_t typed = code_points.front();
        // Comparing without case lets a typed 'A' match the base 'a' when Shift or Caps Lock is
        // on.
        if (waiting.right_alt_only && AsciiUpper(typed) == AsciiUpper(waiting.base)) {
            // Right Alt on a layout without AltGr: an Alt combination.
            out->push_back(waiting.key);
            return;
        }
        // Only Shift is kept: AltGr+Q typing '@' on a German layout arrives as scan 0x10 with '@'
        // and no Alt, so it is not taken for an Alt combination.
        if (const uint8_t c = Cp437ForCodePoint(typed); c != 0) {
            out->push_back(
                {waiting.key.scan, c, static_cast<uint8_t>(waiting.key.mods & kModShift)});
        }
    } else if (text_belongs_to_delivered_) {
        // One text event is swallowed for each delivered key; the next one counts again.
        text_belongs_to_delivered_ = false;
        return;
    } else if (orphan_scan_ != 0 && !code_points.empty()) {
        // The text of a key whose text event came late (an input method).
        if (const uint8_t c = Cp437ForCodePoint(code_points.front()); c != 0) {
            out->push_back({orphan_scan_, c, 0});
        }
        orphan_scan_ = 0;
        next = 1;
    }
    // What remains has no key press of its own, such as further characters from an input method.
    // ASCII gets the scan code of a key that types it, other characters get 0.
    for (; next < code_points.size(); ++next) {
        if (const uint8_t c = Cp437ForCodePoint(code_points[next]); c != 0) {
            const uint8_t scan = c < 0x80 ? ScanCodeForChar(static_cast<char>(c)) : 0;
            out->push_back({scan, c, 0});
        }
    }
}

void KeyTranslator::Flush(std::vector<PcKey>* out) {
    if (!waiting_) {
        return;
    }
    // No text has come for the waiting key. It is either delivered as it stands, or only its scan
    // code is kept so that Text can pair it with a late character.
    if (waiting_->deliver_without_text) {
        out->push_back(waiting_->key);
    } else {
        // A dead key, or text still on its way from an input method.
        orphan_scan_ = waiting_->key.scan;
    }
    waiting_.reset();
}

// Unlike Flush, this drops a waiting key without delivering it.
void KeyTranslator::Reset() {
    waiting_.reset();
    text_belongs_to_delivered_ = false;
    orphan_scan_ = 0;
}

}  // namespace dospc
