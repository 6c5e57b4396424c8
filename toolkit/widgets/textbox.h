// Two painters for dialogs: a line of text centred across a rectangle, and
// an empty framed box sized in text rows and columns.
#pragma once

#include <cstdint>

#include "toolkit/shared/rect.h"

namespace toolkit {

// Styles of TextLine. Above kHeadingStyle: the current colour.
inline constexpr int16_t kTitleTextStyle = 0;
inline constexpr int16_t kTitleBandStyle = 1;
inline constexpr int16_t kPlainTextStyle = 2;
inline constexpr int16_t kHeadingStyle = 3;

// Draws text centred across r on the line at the drawing position's y,
// pulled inside r. status: 0; -1 for a negative style or a line outside r;
// -2 for a text wider than r. Nothing is drawn on a refusal.
void TextLine(const char* text, const Rect* r, int16_t style, int16_t* status);

// Draws a filled, outlined box at the drawing position, rows x cols of text
// with padX on both sides and padY below the rows; negative colours take the
// window and frame colours. With save, the screen under it is saved first;
// when that fails nothing is drawn and nothing stays saved. Leaves the
// position on the first text line inside the box.
void TextBox(int16_t rows, int16_t cols, int16_t padX, int16_t padY, int16_t fill, int16_t frame,
             bool save, Rect* r, int16_t* status);

}  // namespace toolkit
