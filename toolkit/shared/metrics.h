// Screen metrics and drawing constants that GM_open sets and every widget reads.
#pragma once

#include <cstdint>

#include "toolkit/shared/rect.h"
#include "toolkit/shared/state.h"

namespace toolkit {

inline int16_t& ColourCount = sharedState.ColourCount;
inline int16_t& CharWidth = sharedState.CharWidth;
inline int16_t& LineHeight = sharedState.LineHeight;
inline Rect& ScreenRect = sharedState.ScreenRect;
inline int16_t& ScreenCentreX = sharedState.ScreenCentreX;
inline int16_t& ScreenCentreY = sharedState.ScreenCentreY;
inline int16_t& CGAScreen = sharedState.CGAScreen;
inline int16_t& HatchDivisor = sharedState.HatchDivisor;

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

}  // namespace toolkit
