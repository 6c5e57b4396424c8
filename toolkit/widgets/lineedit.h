// Editing one line of text in place in a field of fixed width, and the
// input prompt built on it.
#pragma once

#include <cstdint>

namespace toolkit {

// The longest text the editor works with: a Linux path (PATH_MAX less its
// terminator).
inline constexpr int16_t kEditTextMax = 4095;

// Removes the caret and puts it (and the drawing position) before column col
// (1 = before the first character) of the field whose base line starts at x, y.
void PlaceCaret(int16_t x, int16_t y, int16_t col);

// Edits text (at most maxLen characters; text holds maxLen + 1 bytes) in
// place in a field at x, y (top-left of the text), until a key it does not
// handle (kept in KeyState), Esc (the entry text back) or a mouse press. The
// field shows `columns` characters (0: maxLen), fewer when the screen ends
// first; a longer text scrolls sideways so the caret always shows. The first
// character typed replaces the whole text; characters 128 to 255 (code page
// 437) are typed like any other. maxLen and the text are cut to kEditTextMax.
void EditLine(int16_t x, int16_t y, int16_t padX, int16_t padY, int16_t maxLen, bool insert,
              char* text, int16_t fill, int16_t pen, bool bevel, int16_t columns = 0);

// Shows a box at a third of the screen with the prompt and, below it, an
// editor on a copy of initial in text. The field is as wide as the longer
// of prompt and initial, as far as the screen allows. The answer may have
// maxLen characters (0: as many as that width), and text must hold one
// more byte than that. The box is gone when it returns.
void PromptBox(const char* prompt, char* text, const char* initial, int16_t maxLen = 0);

}  // namespace toolkit
