// Input polling: the one non-blocking poll every loop of the toolkit calls,
// the two waits built on it, the blinking text caret and the poll hooks.
#pragma once

#include <cstdint>

#include "toolkit/core/state.h"
#include "toolkit/shared/input.h"

namespace toolkit {

// The text caret: an underline CharWidth long, or a vertical bar LineHeight high.
inline uint8_t& CaretOn = coreState.CaretOn;
inline uint8_t& CaretShown = coreState.CaretShown;
inline int16_t& CaretX = coreState.CaretX;
inline int16_t& CaretY = coreState.CaretY;
inline uint8_t& CaretVertical = coreState.CaretVertical;
inline int32_t& CaretTick = coreState.CaretTick;

inline PrePollFunction& PrePollHook = coreState.PrePollHook;
inline PostPollFunction& PostPollHook = coreState.PostPollHook;

// Reads the mouse and the keyboard into the shared input state unless a key
// is still pending, blinks the caret, runs the hooks. Gives back MouseButtons.
// Ctrl-C or Ctrl-Z closes the toolkit and ends the program with status 0.
int16_t PollInput();
// The one way of reading the mouse into MouseX, MouseY and MouseButtons,
// without the rest of a poll (no key, no caret, no hooks).
void ReadPointer();
// want 0: until any button or a key; else until the buttons are exactly want or a key.
void WaitInput(int16_t want);
// Reads the mouse until the buttons differ from mask.
int16_t WaitWhileButtons(int16_t mask);
// Draws the caret once in XOR.
void DrawCaret();
void HideCaret();

}  // namespace toolkit
