// The state every toolkit layer shares, in one record: the input of the last
// poll, the screen metrics, the colour scheme and the status word. Its
// defaults are the load-time values; every power-on puts them back. The
// interface's names for its fields are references into it (input.h,
// metrics.h, colours.h, status.h).
#pragma once

#include <cstdint>

#include "toolkit/shared/rect.h"

namespace toolkit {

// The key of the last reading poll. One instance, `KeyState`; menus receive it
// by address. The fields are also reachable under their own names.
struct KeyStateRecord {
    uint8_t KeyHit = 0;   // 1 while a key waits to be consumed
    uint8_t KeyChar = 0;  // 0 for Esc and extended keys
    uint8_t KeyScan = 0;  // second byte of the last extended key
    uint16_t KeyKind = 0;
};

struct ColourSchemeRecord {
    int16_t SpareColour1 = 3;
    int16_t SpareColour2 = 9;
    int16_t SpareColour3 = 14;
    int16_t SpareColour4 = 10;
    int16_t SpareColour5 = 0;
    int16_t SpareColour6 = 14;
    int16_t FrameColour = 12;
    int16_t WindowColour = 1;
    int16_t TextColour = 15;
    int16_t DesktopColour = 7;
    int16_t TitleTextColour = 4;
    int16_t TitleBarColour = 15;
    int16_t TitleGlyphColour = 0;
    int16_t DragMarkColour = 3;
    int16_t TextInsetX = 10;
    int16_t TextInsetY = 4;
    int16_t SpareMetric1 = 5;
    int16_t SpareMetric2 = 3;
    int16_t FrameWidth = 1;
    int16_t BoxColour = 14;
    int16_t BoxOffColour = 1;
    int16_t PanelTextColour = 14;
    int16_t FieldColour = 0;
    int16_t SpareColour7 = 2;
    int16_t SpareColour8 = 12;
    int16_t SpareColour9 = 10;
    int16_t HotKeyColour = 11;
    int16_t SpareColour10 = 9;
    int16_t SpareColour11 = 5;
    int16_t SpareColour12 = 4;
    int16_t SpareColour13 = 3;
    int16_t SpareColour14 = 2;
    int16_t SpareColour15 = 14;
    int16_t HeadingColour = 13;
    int16_t SpareColour16 = 1;
    int16_t ShadowColour = 0;
};

// Before any GM_open: the 16-colour defaults, but desktop 0 and text inset 4.
inline constexpr ColourSchemeRecord kLoadTimeScheme = [] {
    ColourSchemeRecord scheme;
    scheme.DesktopColour = 0;
    scheme.TextInsetX = 4;
    return scheme;
}();

struct SharedState {
    // Input of the last poll that read the devices.
    KeyStateRecord KeyState;
    int16_t MouseX = 0;
    int16_t MouseY = 0;
    int16_t MouseButtons = 0;  // bit 0 left, bit 1 right
    uint8_t UsingMouse = 0;

    // Metrics GM_open sets.
    int16_t ColourCount = 0;  // getmaxcolor() + 1
    int16_t CharWidth = 0;    // width of "X"
    int16_t LineHeight = 0;   // height of "H" plus 3
    Rect ScreenRect;          // 0, 0, getmaxx(), getmaxy()
    int16_t ScreenCentreX = 0;
    int16_t ScreenCentreY = 0;
    int16_t CGAScreen = 0;     // 1 when the graphics driver is CGA
    int16_t HatchDivisor = 3;  // greyed text: a hatch line every CharWidth / HatchDivisor

    ColourSchemeRecord ColourScheme = kLoadTimeScheme;
    int16_t CaretColour = kLoadTimeScheme.HotKeyColour;

    int16_t SaveStatus = 0;
    // The slot the next save uses; 1 when nothing is saved.
    int16_t SaveDepth = 1;
};

extern SharedState sharedState;

}  // namespace toolkit
