// The mouse layer's state in one record, load-time values as defaults; every
// power-on puts them back.
#pragma once

#include <cstdint>

namespace toolkit {

inline constexpr int kCursorRows = 16;

struct CursorShape {
    uint16_t screenMask[kCursorRows] = {};  // ANDed with the screen
    uint16_t cursorMask[kCursorRows] = {};  // then XORed; bit 15 is the leftmost pixel
    int16_t hotX = 0;
    int16_t hotY = 0;
};

struct MouseResetResult {
    int16_t status = 0;   // non-zero: a mouse is installed
    int16_t buttons = 0;  // its button count
};

struct MouseState {
    int16_t MouseShowCount = 0;
    int16_t present = 0;         // set by ResetMouse only
    MouseResetResult resetInfo;  // ResetMouseInfo's answer
    MouseResetResult MouseOpenResult;
    // The cursor loader's work record: what a short file does not supply
    // stays as the previous load left it.
    CursorShape cursorWork;
    uint8_t leftHeld = 0;        // the left button at the last ReadMouse
    uint8_t pressDisplaced = 0;  // see LeftPressDisplaced
};

extern MouseState mouseState;

}  // namespace toolkit
