// The toolkit's umbrella calls: opening graphics mode with all toolkit state
// reset, closing it with the expanded-memory areas given back first, the
// colour scheme file, and the speaker and timer helpers.
#pragma once

#include <cstdint>

#include "toolkit/shared/colours.h"
#include "toolkit/shared/metrics.h"

namespace toolkit {

// The optional colour file, read from the current directory: records of 27
// little-endian words; record 1 for 16 and 256 colours, 2 for 4, 3 for 2.
inline constexpr char kColourSchemeFile[] = "gmcolors.cfg";
inline constexpr int kSchemeRecordWords = 27;

inline uint8_t GraphicsOpened = 0;
inline int GraphDriver = 0;  // as initgraph chose them
inline int GraphMode = 0;
// Keep saved areas in expanded memory. A program may clear it before GM_open;
// afterwards it tells whether expanded memory is in use.
inline uint8_t UseEMS = 1;
inline uint16_t EMSHandlesAtStart = 0xFFFF;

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

// Every piece of toolkit state back to its load-time value, saved areas
// dropped without being put back (tests).
void ResetToolkit();

}  // namespace toolkit
