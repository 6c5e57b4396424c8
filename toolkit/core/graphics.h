// The toolkit's umbrella calls: opening graphics mode with all toolkit state
// reset, closing it with the expanded-memory areas given back first, the
// colour scheme file, and the speaker and timer helpers.
#pragma once

#include <cstdint>

#include "toolkit/core/state.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/metrics.h"

namespace toolkit {

// The optional colour file, read from the current directory: records of 27
// little-endian words; record 1 for 16 and 256 colours, 2 for 4, 3 for 2.
inline constexpr char kColourSchemeFile[] = "gmcolors.cfg";
inline constexpr int kSchemeRecordWords = 27;

inline uint8_t& GraphicsOpened = coreState.GraphicsOpened;
// Keep saved areas in expanded memory. A program may clear it before GM_open;
// afterwards it tells whether expanded memory is in use.
inline uint8_t& UseEMS = coreState.UseEMS;
inline uint16_t& EMSHandlesAtStart = coreState.EMSHandlesAtStart;

void GM_open();
// As GM_open, but graphics mode is opened only when it is not open yet.
void GM_reopen();
// Gives back the areas held in expanded memory, hides the mouse, closes graphics.
void GM_close();
// closegraph(), then a warning when expanded-memory handles are still open.
void CloseGraphics();
void CloseMouse();
// colours 0: the count of the current graphics mode.
void LoadColourScheme(int16_t colours);
void ClearScreen(int16_t colour);

// The BIOS count of timer ticks since midnight.
int32_t BiosTicks();
// A value below 1 waits 1 millisecond.
void Delay(int16_t ms);
void Beep(uint16_t frequency, uint16_t ms);

}  // namespace toolkit
