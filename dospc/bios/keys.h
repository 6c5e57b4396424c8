// Keys as the BIOS stores them: physical keys by their set-1 scan codes, and
// the (character, scan code) pair a key with modifiers becomes.
#pragma once

#include <cstdint>
#include <string_view>

#include "dospc/bios/bios.h"
#include "dospc_machine_face.h"  // machine face: not for programs or the toolkit

namespace dospc {

// Modifier bits.
inline constexpr uint8_t kModShift = 1;
inline constexpr uint8_t kModCtrl = 2;
inline constexpr uint8_t kModAlt = 4;

// Set-1 scan codes of the keys the programs care about.
namespace scancode {
inline constexpr uint8_t kEsc = 0x01;
inline constexpr uint8_t k1 = 0x02;  // digits 1..9 are 0x02..0x0A, 0 is 0x0B
inline constexpr uint8_t k0 = 0x0B;
inline constexpr uint8_t kMinus = 0x0C;
inline constexpr uint8_t kEquals = 0x0D;
inline constexpr uint8_t kBackspace = 0x0E;
inline constexpr uint8_t kTab = 0x0F;
inline constexpr uint8_t kQ = 0x10;  // Q W E R T Y U I O P
inline constexpr uint8_t kLeftBracket = 0x1A;
inline constexpr uint8_t kRightBracket = 0x1B;
inline constexpr uint8_t kEnter = 0x1C;
inline constexpr uint8_t kA = 0x1E;  // A S D F G H J K L
inline constexpr uint8_t kSemicolon = 0x27;
inline constexpr uint8_t kApostrophe = 0x28;
inline constexpr uint8_t kBackquote = 0x29;
inline constexpr uint8_t kBackslash = 0x2B;
inline constexpr uint8_t kZ = 0x2C;  // Z X C V B N M
inline constexpr uint8_t kComma = 0x33;
inline constexpr uint8_t kPeriod = 0x34;
inline constexpr uint8_t kSlash = 0x35;
inline constexpr uint8_t kSpace = 0x39;
inline constexpr uint8_t kF1 = 0x3B;  // F1..F10 are 0x3B..0x44
inline constexpr uint8_t kF10 = 0x44;
inline constexpr uint8_t kF11 = 0x57;
inline constexpr uint8_t kF12 = 0x58;
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPgUp = 0x49;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPgDn = 0x51;
inline constexpr uint8_t kIns = 0x52;
inline constexpr uint8_t kDel = 0x53;
}  // namespace scancode

// Scan code of the key that types an ASCII letter, digit or punctuation
// character on a US keyboard; 0 when none.
uint8_t ScanCodeForChar(char c);

// The pair the BIOS stores for physical key `scan` pressed with `mods`, where
// `character` is what the host keyboard layout typed (0 when nothing).
// Extended keys and Alt+letter give character 0; Ctrl+letter gives 1..26;
// Ctrl+Enter gives 10.
KeyStroke TranslateKey(uint8_t scan, uint8_t character, uint8_t mods);

// A key of the script language: a printable character, or Enter, Esc, Tab,
// Backspace, Up, Down, Left, Right, PgUp, PgDn, Home, End, Ins, Del, F1..F10,
// each optionally prefixed by Ctrl+, Alt+, Shift+. False for an unknown name.
bool KeyStrokeForName(std::string_view name, KeyStroke* key);

// A key reaching the keyboard: stored in the type-ahead buffer, or dropped
// with a short beep when the buffer is full.
void KeyboardInput(KeyStroke key, uint64_t now_us);

}  // namespace dospc
