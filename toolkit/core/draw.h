// Rectangle arithmetic and the drawing primitives every widget is built on.
// They draw in the current colour, fill and write mode; only Bevel, FillQuad
// and FillTriangle hide the mouse themselves.
#pragma once

#include <cstdint>

#include "toolkit/core/state.h"
#include "toolkit/shared/rect.h"

namespace toolkit {

// Normalised: left <= right, top <= bottom.
void SetRect(Rect* r, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void CentredRect(const Point* p, int16_t w, int16_t h, Rect* r);
void InsetRect(Rect* r, int16_t dx, int16_t dy);
int16_t PointInRect(int16_t x, int16_t y, const Rect* r);
int16_t PointInRect(const Point* p, const Rect* r);
void GetScreenRect(Rect* r);

void FrameRect(const Rect* r);
void FillRect(const Rect* r);
void PatternRect(const Rect* r, int16_t pattern);
void CircleInRect(const Rect* r);
void DrawShadow(const Rect* r);

// One slot for the whole toolkit.
inline int16_t& SavedColour = coreState.SavedColour;
void SaveColour();
void RestoreColour();

// Draws text at the pen with its first capital letter in hotColour; the pen
// ends after the text, the colour is textColour.
void DrawHotText(const char* text, int16_t hotColour, int16_t textColour);
// A frame of the given width around inner; outer receives its outer edge.
// edgeColour < 0: no outlines.
void Bevel(int16_t width, int16_t colourA, int16_t colourB, int16_t edgeColour, const Rect* inner,
           Rect* outer);
// Filled polygons; edge >= 0 outlines them (every side but the closing one).
void FillQuad(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4,
              int16_t y4, int16_t fill, int16_t edge);
void FillTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                  int16_t fill, int16_t edge);

}  // namespace toolkit
