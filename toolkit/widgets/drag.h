// Moving a window by its outline: the window is off the screen while the
// user drags, only an XOR outline and a mark at the pointer follow it.
#pragma once

#include <cstdint>

#include "toolkit/shared/rect.h"

namespace toolkit {

// Moves r with the pointer while the left button (alone or with the right
// one) is held, then pulls it back inside ScreenRect. The caller has taken
// the window off the screen and set the write mode to XOR; it draws the
// window at the moved r afterwards.
void DragOutline(Rect* r, int16_t startX, int16_t startY);

}  // namespace toolkit
