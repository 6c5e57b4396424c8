/*
 * Turns physical key presses and key names from scripts into the character and scan code pairs
 * that the type-ahead buffer holds. Both routes meet in TranslateKey, which hands the key to one
 * of three translators according to its modifiers, so a named key and a pressed key follow the
 * same rules. The US layout table serves as the fallback when the host typed nothing, and also as
 * the way back from a character to its key. The waiting keys themselves live in the BIOS buffer,
 * which KeyboardInput fills.
 */
#include "dospc/bios/keys.h"

#include <array>
#include <cctype>

#include "dospc/bios/ascii.h"
#include "dospc/speaker/speaker.h"

namespace dospc {
namespace {

// What a PC beeps with when the type-ahead buffer overflows.
constexpr unsigned kFullBufferBeepHz = 880;
constexpr uint64_t kFullBufferBeepUs = 100'000;

// The US layout: the character each key types, without and with Shift.
struct TypedChars {
    uint8_t scan;
    char plain;
    char shifted;
};

constexpr std::array<TypedChars, 48> kUsLayout{{
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
}};

// Gives nullptr for keys outside the table, such as Enter, Tab and the F-keys, so a caller must
// check the result unless the scan code is known to come from the table.
const TypedChars* LayoutEntry(uint8_t scan) {
    for (const TypedChars& entry : kUsLayout) {
        if (entry.scan == scan) {
            return &entry;
        }
    }
    return nullptr;
}

bool IsLetterKey(uint8_t scan) {
    const TypedChars* entry = LayoutEntry(scan);
    return entry != nullptr && std::isalpha(static_cast<unsigned char>(entry->plain)) != 0;
}

// One range check is enough because the 0 key's code, 0x0B, directly follows that of 9.
bool IsDigitKey(uint8_t scan) {
    return scan >= scancode::k1 && scan <= scancode::k0;
}

bool IsFunctionKey(uint8_t scan) {
    return scan >= scancode::kF1 && scan <= scancode::kF10;
}

// F11 and F12 came with the enhanced keyboard; their make codes (0x57, 0x58)
// are the second bytes of Shift+F4 and Shift+F5, so the BIOS gives them a
// block of their own: F11, F12, then the Shift, Ctrl and Alt pairs.
bool IsF11OrF12(uint8_t scan) {
    return scan == scancode::kF11 || scan == scancode::kF12;
}
constexpr uint8_t kF11Code = 0x85;

// The values are used as pair numbers in F11OrF12, so their order must match the order of the
// pairs in the code block.
enum class FKeyMod { kNone, kShift, kCtrl, kAlt };

// Each modifier owns two neighbouring codes, F11 first. Alt+F12 gives 0x85 + 2 * 3 + 1 = 0x8C.
KeyStroke F11OrF12(uint8_t scan, FKeyMod mod) {
    const int pair = static_cast<int>(mod);
    return KeyStroke{.character = 0,
                     .scan = static_cast<uint8_t>(kF11Code + 2 * pair + (scan - scancode::kF11))};
}

// Keys of the cursor block and the keypad that have no character.
bool IsCursorKey(uint8_t scan) {
    switch (scan) {
        case scancode::kHome:
        case scancode::kUp:
        case scancode::kPgUp:
        case scancode::kLeft:
        case scancode::kRight:
        case scancode::kEnd:
        case scancode::kDown:
        case scancode::kPgDn:
        case scancode::kIns:
        case scancode::kDel:
            return true;
        default:
            return false;
    }
}

// Second bytes of the cursor keys with Ctrl held (0 where the BIOS gives none).
uint8_t CtrlCursorScan(uint8_t scan) {
    switch (scan) {
        case scancode::kLeft:
            return 0x73;
        case scancode::kRight:
            return 0x74;
        case scancode::kEnd:
            return 0x75;
        case scancode::kPgDn:
            return 0x76;
        case scancode::kHome:
            return 0x77;
        case scancode::kPgUp:
            return 0x84;
        case scancode::kUp:
            return 0x8D;
        case scancode::kDown:
            return 0x91;
        case scancode::kIns:
            return 0x92;
        case scancode::kDel:
            return 0x93;
        default:
            return scan;
    }
}

// The F-keys move to their own blocks of second bytes with a modifier.
constexpr uint8_t kShiftF1 = 0x54;
constexpr uint8_t kCtrlF1 = 0x5E;
constexpr uint8_t kAltF1 = 0x68;
constexpr uint8_t kAlt1 = 0x78;  // Alt+1 .. Alt+0 are 0x78 .. 0x81

KeyStroke Extended(uint8_t scan) {
    return KeyStroke{.character = 0, .scan = scan};
}

// Takes no typed character, because each result here is an extended key. Alt+F3 gives 0x68 + 2 =
// 0x6A and Alt+0 gives 0x78 + 9 = 0x81; a key outside these blocks keeps its own scan code.
KeyStroke TranslateWithAlt(uint8_t scan) {
    if (IsF11OrF12(scan)) {
        return F11OrF12(scan, FKeyMod::kAlt);
    }
    if (IsFunctionKey(scan)) {
        return Extended(static_cast<uint8_t>(kAltF1 + (scan - scancode::kF1)));
    }
    if (IsDigitKey(scan)) {
        return Extended(static_cast<uint8_t>(kAlt1 + (scan - scancode::k1)));
    }
    return Extended(scan);
}

// The F-keys and cursor keys are settled first, so a character the host typed for them cannot turn
// them into something else. Letters come next, then the keys with a fixed control code; what is
// left keeps its typed character.
KeyStroke TranslateWithCtrl(uint8_t scan, uint8_t character) {
    if (IsF11OrF12(scan)) {
        return F11OrF12(scan, FKeyMod::kCtrl);
    }
    if (IsFunctionKey(scan)) {
        return Extended(static_cast<uint8_t>(kCtrlF1 + (scan - scancode::kF1)));
    }
    if (IsCursorKey(scan)) {
        return Extended(CtrlCursorScan(scan));
    }
    // The layout's letter decides the control code (Ctrl+Z on a German
    // keyboard is the key that types z); the US letter of the key otherwise.
    if (std::isalpha(character) != 0 && character < 0x80) {
        // The test against 0x80 matters because some locales count higher bytes as letters, and
        // those would land outside 1..26. For 'c' this gives 'C' - 'A' + 1 = 3.
        return KeyStroke{.character = static_cast<uint8_t>(AsciiUpper(character) - 'A' + 1),
                         .scan = scan};
    }
    // Reached when the host typed no ASCII letter for this key. Scan code 0x2E then still gives 3,
    // from the C in the US table. The entry cannot be nullptr after IsLetterKey.
    if (IsLetterKey(scan)) {
        const char letter = LayoutEntry(scan)->shifted;
        return KeyStroke{.character = static_cast<uint8_t>(letter - 'A' + 1), .scan = scan};
    }
    // The punctuation codes are the ASCII character less 0x40: '[' is 0x5B and gives 27, and the
    // minus key gives 31 from its shifted '_', 0x5F.
    switch (scan) {
        case scancode::kEnter:
            return KeyStroke{.character = 10, .scan = scan};
        case scancode::kBackspace:
            return KeyStroke{.character = 0x7F, .scan = scan};
        case scancode::kEsc:
            return KeyStroke{.character = 27, .scan = scan};
        case scancode::kLeftBracket:
            return KeyStroke{.character = 27, .scan = scan};
        case scancode::kBackslash:
            return KeyStroke{.character = 28, .scan = scan};
        case scancode::kRightBracket:
            return KeyStroke{.character = 29, .scan = scan};
        case scancode::kMinus:
            return KeyStroke{.character = 31, .scan = scan};
        case scancode::kSpace:
            return KeyStroke{.character = ' ', .scan = scan};
        case scancode::kTab:
            return Extended(0x94);
        default:
            break;
    }
    if (scan == scancode::k1 + 1) {  // Ctrl+2 is NUL, read as an extended key 3
        return Extended(0x03);
    }
    if (scan == scancode::k1 + 5) {  // Ctrl+6 is RS
        return KeyStroke{.character = 30, .scan = scan};
    }
    return KeyStroke{.character = character, .scan = scan};
}

KeyStroke TranslatePlain(uint8_t scan, uint8_t character, bool shift) {
    if (IsF11OrF12(scan)) {
        return F11OrF12(scan, shift ? FKeyMod::kShift : FKeyMod::kNone);
    }
    if (IsFunctionKey(scan)) {
        // The shifted block runs from 0x54 for F1 to 0x5D for F10; without Shift the second byte
        // is the key's own scan code.
        return Extended(shift ? static_cast<uint8_t>(kShiftF1 + (scan - scancode::kF1)) : scan);
    }
    // A keypad key that typed a digit or a decimal point (Num Lock on) keeps it.
    const bool keypad_typed =
        (character >= '0' && character <= '9') || character == '.' || character == ',';
    // The keypad and the cursor block share scan codes, so the typed character decides. Code 0x4F
    // with '1' is stored as ('1', 0x4F), while with no character it is End, stored as (0, 0x4F).
    if (IsCursorKey(scan) && !keypad_typed) {
        return Extended(scan);
    }
    // These keys get their fixed characters whatever the host reported, so Enter is 13 even if the
    // host typed a line feed. Shift+Tab is the exception: it becomes an extended key with Tab's
    // own scan code.
    switch (scan) {
        case scancode::kEnter:
            return KeyStroke{.character = 13, .scan = scan};
        case scancode::kEsc:
            return KeyStroke{.character = 27, .scan = scan};
        case scancode::kBackspace:
            return KeyStroke{.character = 8, .scan = scan};
        case scancode::kTab:
            return shift ? Extended(scan) : KeyStroke{.character = 9, .scan = scan};
        default:
            break;
    }
    // A key that is not in the table keeps character 0 and so reads as an extended key.
    if (character == 0) {
        if (const TypedChars* entry = LayoutEntry(scan)) {
            character = static_cast<uint8_t>(shift ? entry->shifted : entry->plain);
        }
    }
    return KeyStroke{.character = character, .scan = scan};
}

struct NamedKey {
    std::string_view name;
    uint8_t scan;
};

// The size must equal the number of rows. A spare element would have an empty name, which an empty
// key name would match.
constexpr std::array<NamedKey, 26> kNamedKeys{{
    {"Enter", scancode::kEnter}, {"Esc", scancode::kEsc},
    {"Tab", scancode::kTab},     {"Backspace", scancode::kBackspace},
    {"Space", scancode::kSpace}, {"Up", scancode::kUp},
    {"Down", scancode::kDown},   {"Left", scancode::kLeft},
    {"Right", scancode::kRight}, {"PgUp", scancode::kPgUp},
    {"PgDn", scancode::kPgDn},   {"Home", scancode::kHome},
    {"End", scancode::kEnd},     {"Ins", scancode::kIns},
    {"Del", scancode::kDel},     {"F1", scancode::kF1},
    {"F2", scancode::kF1 + 1},   {"F3", scancode::kF1 + 2},
    {"F4", scancode::kF1 + 3},   {"F5", scancode::kF1 + 4},
    {"F6", scancode::kF1 + 5},   {"F7", scancode::kF1 + 6},
    {"F8", scancode::kF1 + 7},   {"F9", scancode::kF1 + 8},
    {"F10", scancode::kF10},     {"Escape", scancode::kEsc},
}};

// Strips one modifier prefix ("Ctrl+", ...) off `name`; never the last
// character, so "Ctrl++" is Ctrl with the plus key.
bool TakeModifier(std::string_view* name, uint8_t* mods) {
    struct Prefix {
        std::string_view text;
        uint8_t mod;
    };
    constexpr std::array<Prefix, 3> kPrefixes{{
        {"Ctrl+", kModCtrl},
        {"Alt+", kModAlt},
        {"Shift+", kModShift},
    }};
    for (const Prefix& prefix : kPrefixes) {
        if (name->size() > prefix.text.size() &&
            EqualIgnoringAsciiCase(name->substr(0, prefix.text.size()), prefix.text)) {
            *mods |= prefix.mod;
            name->remove_prefix(prefix.text.size());
            return true;
        }
    }
    return false;
}

}  // namespace

// The control characters are handled apart because the layout table holds only printable ones.
uint8_t ScanCodeForChar(char c) {
    switch (c) {
        case '\r':
        case '\n':
            return scancode::kEnter;
        case '\t':
            return scancode::kTab;
        case '\b':
            return scancode::kBackspace;
        case 27:
            return scancode::kEsc;
        default:
            break;
    }
    // Either column may match, so 'a' and 'A' both give 0x1E. The caller has to work out whether
    // Shift is needed.
    for (const TypedChars& entry : kUsLayout) {
        if (entry.plain == c || entry.shifted == c) {
            return entry.scan;
        }
    }
    return 0;
}

// Alt wins over Ctrl, and Shift counts only when neither is held: Ctrl+Shift+F1 gives the plain
// Ctrl+F1 code, 0x5E.
KeyStroke TranslateKey(uint8_t scan, uint8_t character, uint8_t mods) {
    if ((mods & kModAlt) != 0) {
        return TranslateWithAlt(scan);
    }
    if ((mods & kModCtrl) != 0) {
        return TranslateWithCtrl(scan, character);
    }
    return TranslatePlain(scan, character, (mods & kModShift) != 0);
}

bool KeyStrokeForName(std::string_view name, KeyStroke* key) {
    uint8_t mods = 0;
    // Prefixes may come in any order, and repeating one changes nothing. The loop ends because
    // each match shortens the name.
    while (TakeModifier(&name, &mods)) {
    }
    if (name.size() == 1) {
        const char c = name.front();
        // Keeps out control characters, for which ScanCodeForChar can give keys that have no
        // layout entry. Past this check a nonzero scan code comes from the table, so the entry
        // below is never nullptr.
        if (c < ' ' || c > '~') {
            return false;
        }
        const uint8_t scan = ScanCodeForChar(c);
        if (scan == 0) {
            return false;
        }
        const TypedChars* entry = LayoutEntry(scan);
        // Space is the same in both columns and so adds no Shift. For "Ctrl+C" the capital adds
        // Shift, but Ctrl decides and the result is still (3, 0x2E).
        if (c == entry->shifted && c != entry->plain) {
            mods |= kModShift;  // '!' is Shift+1 on the keyboard
        }
        // Shift may also come from a prefix, so "Shift+1" and "!" both give ('!', 0x02).
        const bool shift = (mods & kModShift) != 0;
        *key =
            TranslateKey(scan, static_cast<uint8_t>(shift ? entry->shifted : entry->plain), mods);
        return true;
    }
    // Character 0 is passed, so "End" is not taken for a keypad digit, and "Space" gets its
    // character from the layout table.
    for (const NamedKey& named : kNamedKeys) {
        if (EqualIgnoringAsciiCase(named.name, name)) {
            *key = TranslateKey(named.scan, 0, mods);
            return true;
        }
    }
    return false;
}

void KeyboardInput(KeyStroke key, uint64_t now_us) {
    if (!BiosKeyPush(key)) {
        SpeakerBeep(kFullBufferBeepHz, now_us, kFullBufferBeepUs);
    }
}

}  // namespace dospc
