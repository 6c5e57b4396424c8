/*
 * Puts the shared input, metrics and colours back to their load-time values, one group per
 * function, and leaves SaveStatus and SaveDepth alone.
 */
#include "toolkit/shared/colours.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/status.h"

namespace toolkit {

void ResetInputState() {
    KeyState = KeyStateRecord{};
    MouseX = 0;
    MouseY = 0;
    MouseButtons = 0;
    UsingMouse = 0;
}

void ResetMetrics() {
    ColourCount = 0;
    CharWidth = 0;
    LineHeight = 0;
    ScreenRect = Rect{};
    ScreenCentreX = 0;
    ScreenCentreY = 0;
    CGAScreen = 0;
    // Not zero, because CharWidth is divided by it.
    HatchDivisor = 3;
}

void ResetColourScheme() {
    ColourScheme = kLoadTimeScheme;
    CaretColour = kLoadTimeScheme.HotKeyColour;
}

}  // namespace toolkit
