// Drawing state that the text painter shares with the rest of the graphics
// service. Only the graphics service itself includes this header.
#pragma once

#include "dospc/graphics/graphics.h"

namespace dospc {

// Font, direction, size and justification of outtext; initgraph and
// ResetGraphics put it back to DEFAULT_FONT, HORIZ_DIR, 1, LEFT_TEXT, TOP_TEXT.
textsettingstype& TextState();

// Records a failure for the next graphresult().
void SetGraphResult(int result);

// Ends a drawing call made of single pixels (a text), so that the window
// hears of it like of any other drawing call.
void EndPixelDrawing();

}  // namespace dospc
