// The toolkit core's state in one record: graphics mode and its switches,
// the caret and the poll hooks, the saved-area table. Its defaults are the
// load-time values; every power-on puts them back. GM_open sets most of it
// again each time it runs. The interface's names for its fields are
// references into it (graphics.h, input.h, areas.h, draw.h).
#pragma once

#include <cstdint>

#include "toolkit/shared/rect.h"

namespace toolkit {

inline constexpr int16_t kSavedAreaSlots = 60;

struct SavedArea {
    void* image = nullptr;  // far memory: the strip's bitmap
    int32_t size = 0;       // bytes of the strip, or estimated bytes of the whole area
    Rect rect;              // the strip, or the whole area in expanded memory
    uint8_t free = 1;
    uint16_t handle = 0;   // expanded memory: the handle holding the area
    uint8_t pages = 0;     // expanded memory: 16 KB pages of the handle
    int16_t link = 0;      // far memory: 0 first strip, -1 further strips; else rows per strip - 1
    uint8_t expanded = 0;  // 1: the area is held in expanded memory, whatever later saves use
};

// A pre-poll hook returning -1 makes the poll read nothing.
using PrePollFunction = int16_t (*)();
using PostPollFunction = void (*)();

struct CoreState {
    uint8_t GraphicsOpened = 0;
    int GraphDriver = 0;  // as initgraph chose them
    int GraphMode = 0;
    uint8_t UseEMS = 1;
    uint16_t EMSHandlesAtStart = 0xFFFF;

    uint8_t CaretOn = 0;  // blinking enabled
    uint8_t CaretShown = 0;
    int16_t CaretX = 0;  // underline: left end; bar: one pixel right of its foot
    int16_t CaretY = 0;
    uint8_t CaretVertical = 0;
    int32_t CaretTick = 0;  // BIOS tick count at the last toggle
    PrePollFunction PrePollHook = nullptr;
    PostPollFunction PostPollHook = nullptr;

    SavedArea SavedAreas[kSavedAreaSlots + 1];
    int16_t RestoreOp = 0;
    int16_t SavedColour = 0;  // SaveColour's one slot
};

extern CoreState coreState;

}  // namespace toolkit
