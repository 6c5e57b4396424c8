// The widgets' one way of reading the mouse into the shared input state
// without the rest of a poll (no key, no caret, no hooks).
#pragma once

#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/input.h"

namespace toolkit {

inline void ReadPointer() {
    int16_t count = 0;
    ReadMouse(&MouseX, &MouseY, &count, &MouseButtons);
}

}  // namespace toolkit
