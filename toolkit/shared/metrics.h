// Screen metrics and drawing constants that GM_open sets and every widget reads.
#pragma once

#include <cstdint>

#include "toolkit/shared/rect.h"

namespace toolkit {

inline int16_t ColourCount = 0;  // getmaxcolor() + 1
inline int16_t CharWidth = 0;    // width of "X"
inline int16_t LineHeight = 0;   // height of "H" plus 3
inline Rect ScreenRect;          // 0, 0, getmaxx(), getmaxy()
inline int16_t ScreenCentreX = 0;
inline int16_t ScreenCentreY = 0;
inline int16_t CGAScreen = 0;     // 1 when the graphics driver is CGA
inline int16_t HatchDivisor = 3;  // greyed text: a hatch line every CharWidth / HatchDivisor

// Drop shadows of pop-ups.
inline constexpr int16_t ShadowDX = 5;
inline constexpr int16_t ShadowDY = 5;

// Bevelled frames.
inline constexpr int16_t BevelLightColour = 15;
inline constexpr int16_t BevelShadeColour = 8;
inline constexpr int16_t EditBevelWidth = 2;

// The text justification menus and the line editor apply: left, bottom.
struct Justification {
    int16_t horizontal = 0;
    int16_t vertical = 0;
};
inline constexpr Justification TextJustify{0, 0};

// Back to the load-time values (tests).
void ResetMetrics();

}  // namespace toolkit
