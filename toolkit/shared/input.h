// The shared input state that PollInput fills and the widgets consume.
#pragma once

#include <cstdint>

namespace toolkit {

// KeyKind codes.
inline constexpr uint16_t kKeyOther = 0;  // an ordinary character or an unlisted extended key
inline constexpr uint16_t kKeyUp = 1;
inline constexpr uint16_t kKeyDown = 2;
inline constexpr uint16_t kKeyRight = 3;
inline constexpr uint16_t kKeyLeft = 4;
inline constexpr uint16_t kKeyPgUp = 5;
inline constexpr uint16_t kKeyPgDn = 6;
inline constexpr uint16_t kKeyHome = 7;
inline constexpr uint16_t kKeyEnd = 8;
inline constexpr uint16_t kKeyIns = 9;
inline constexpr uint16_t kKeyDel = 10;
inline constexpr uint16_t kKeyEsc = 11;

// The key of the last reading poll. One instance, `KeyState`; menus receive it
// by address. The fields are also reachable under their own names below.
struct KeyStateRecord {
    uint8_t KeyHit = 0;   // 1 while a key waits to be consumed
    uint8_t KeyChar = 0;  // 0 for Esc and extended keys
    uint8_t KeyScan = 0;  // second byte of the last extended key
    uint16_t KeyKind = 0;
};

inline KeyStateRecord KeyState;
inline uint8_t& KeyHit = KeyState.KeyHit;
inline uint8_t& KeyChar = KeyState.KeyChar;
inline uint8_t& KeyScan = KeyState.KeyScan;
inline uint16_t& KeyKind = KeyState.KeyKind;

// Mouse state of the last poll that read the devices.
inline int16_t MouseX = 0;
inline int16_t MouseY = 0;
inline int16_t MouseButtons = 0;  // bit 0 left, bit 1 right
inline uint8_t UsingMouse = 0;

// Back to the load-time values (tests).
void ResetInputState();

}  // namespace toolkit
