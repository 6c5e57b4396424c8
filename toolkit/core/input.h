// Input polling: the one non-blocking poll every loop of the toolkit calls,
// the two waits built on it, the blinking text caret and the poll hooks.
#pragma once

#include <cstdint>

#include "toolkit/shared/input.h"

namespace toolkit {

// The text caret: an underline CharWidth long, or a vertical bar LineHeight high.
inline uint8_t CaretOn = 0;  // blinking enabled
inline uint8_t CaretShown = 0;
inline int16_t CaretX = 0;  // underline: left end; bar: one pixel right of its foot
inline int16_t CaretY = 0;
inline uint8_t CaretVertical = 0;
inline int32_t CaretTick = 0;  // BIOS tick count at the last toggle

// A pre-poll hook returning -1 makes the poll read nothing.
using PrePollFunction = int16_t (*)();
using PostPollFunction = void (*)();
inline PrePollFunction PrePollHook = nullptr;
inline PostPollFunction PostPollHook = nullptr;

// Reads the mouse and the keyboard into the shared input state unless a key
// is still pending, blinks the caret, runs the hooks. Gives back MouseButtons.
// Ctrl-C or Ctrl-Z closes the toolkit and ends the program with status 0.
int16_t PollInput();
// want 0: until any button or a key; else until the buttons are exactly want or a key.
void WaitInput(int16_t want);
// Reads the mouse until the buttons differ from mask.
int16_t WaitWhileButtons(int16_t mask);
// Draws the caret once in XOR.
void DrawCaret();
void HideCaret();

}  // namespace toolkit
