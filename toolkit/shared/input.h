// The shared input state that PollInput fills and the widgets consume.
#pragma once

#include <cstdint>

#include "toolkit/shared/state.h"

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

// The key of the last reading poll (a KeyStateRecord); menus receive it by
// address. The fields are also reachable under their own names.
inline KeyStateRecord& KeyState = sharedState.KeyState;
inline uint8_t& KeyHit = sharedState.KeyState.KeyHit;
inline uint8_t& KeyChar = sharedState.KeyState.KeyChar;
inline uint8_t& KeyScan = sharedState.KeyState.KeyScan;
inline uint16_t& KeyKind = sharedState.KeyState.KeyKind;

// Mouse state of the last poll that read the devices.
inline int16_t& MouseX = sharedState.MouseX;
inline int16_t& MouseY = sharedState.MouseY;
inline int16_t& MouseButtons = sharedState.MouseButtons;
inline uint8_t& UsingMouse = sharedState.UsingMouse;

}  // namespace toolkit
