// Editing one line of text in place in a field of fixed width, and the
// input prompt built on it.
#pragma once

#include <cstdint>

namespace toolkit {

// The longest text the editor works with.
inline constexpr int16_t EditTextMax = 79;

// Removes the caret and puts it (and the drawing position) before column col
// (1 = before the first character) of the field whose base line starts at x, y.
void PlaceCaret(int16_t x, int16_t y, int16_t col);

// Edits text in place in a field at x, y (top-left of the text), maxLen
// characters wide, until a key it does not handle (kept in KeyState), Esc
// (the entry text back) or a mouse press. The first printable key replaces
// the whole text. maxLen and the text are cut to EditTextMax.
void EditLine(int16_t x, int16_t y, int16_t padX, int16_t padY, int16_t maxLen, bool insert,
              char* text, int16_t fill, int16_t pen, bool bevel);

// Shows a box at a third of the screen with the prompt and, below it, an
// editor on a copy of initial in text; text must hold the longer of prompt
// and initial. The box is gone when it returns.
void PromptBox(const char* prompt, char* text, const char* initial);

}  // namespace toolkit
