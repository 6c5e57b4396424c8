/*
 * Works out rectangles and draws them through the graphics library, whose pen, current colour,
 * fill style and write mode are shared by the whole program. The plain fills take whatever colour
 * is current, so a caller sets it first; FillQuad and FillTriangle are handed theirs and leave it
 * changed. Bevel is four FillQuad calls plus corner lines. DrawHotText draws a string once and
 * then goes back over a single letter, with a separate path for two-colour screens.
 */
#include "toolkit/core/draw.h"

#include <algorithm>
#include <string>

#include "dospc/graphics/graphics.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/narrow.h"

namespace toolkit {
namespace {

// Vertical lines in the current colour every CharWidth / HatchDivisor pixels
// across the cell, so text drawn under them looks greyed.
void HatchCell(const Rect* cell) {
    // With CharWidth 8 and HatchDivisor 3 the step is 2, giving lines at offsets 0, 2, 4 and 6.
    // The floor of 1 keeps the loop moving when a character is narrower than the divisor.
    const int step = std::max(1, CharWidth / HatchDivisor);
    const int height = cell->bottom - cell->top;
    for (int s = 0; cell->left + s < cell->right; s += step) {
        dospc::moveto(cell->left + s, cell->top);
        dospc::linerel(0, height);
    }
}

// The hot-key letter on a two-colour screen, where a colour of its own cannot
// show: the letter on a hatched cell.
void DrawMonochromeLetter(const char* letter) {
    const int x = dospc::getx();
    const int y = dospc::gety();
    dospc::setwritemode(dospc::COPY_PUT);
    Rect cell;
    // The cell reaches up from the pen: y 50, LineHeight 11 and TextInsetY 4 give a top of 43 and
    // a bottom of 50. Filling it wipes the letter DrawHotText has already drawn there, and the
    // hatching must come after the new letter to cut through it.
    SetRect(&cell, Narrow(x), Narrow(y - LineHeight + TextInsetY),
            Narrow(x + dospc::textwidth(letter)), Narrow(y));
    dospc::setcolor(WindowColour);
    FillRect(&cell);
    dospc::moveto(x, y);
    dospc::setcolor(TextColour);
    dospc::outtext(letter);
    dospc::setcolor(WindowColour);
    HatchCell(&cell);
    dospc::setwritemode(dospc::COPY_PUT);
}

}  // namespace

// Any two opposite corners will do, in either order.
void SetRect(Rect* r, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    r->left = std::min(x1, x2);
    r->top = std::min(y1, y2);
    r->right = std::max(x1, x2);
    r->bottom = std::max(y1, y2);
}

// Halves are truncated, so an odd size gives the same rectangle as the even size below it: w 5 and
// w 4 around x 10 both run from 8 to 12.
void CentredRect(const Point* p, int16_t w, int16_t h, Rect* r) {
    r->left = Narrow(p->x - w / 2);
    r->top = Narrow(p->y - h / 2);
    r->right = Narrow(p->x + w / 2);
    r->bottom = Narrow(p->y + h / 2);
}

// Negative amounts grow the rectangle. The result is not normalised: an inset of 6 on 0 to 10
// gives left 6 and right 4, which PointInRect never matches.
void InsetRect(Rect* r, int16_t dx, int16_t dy) {
    r->left = Narrow(r->left + dx);
    r->right = Narrow(r->right - dx);
    r->top = Narrow(r->top + dy);
    r->bottom = Narrow(r->bottom - dy);
}

// All four edges count as inside.
int16_t PointInRect(int16_t x, int16_t y, const Rect* r) {
    return r->left <= x && x <= r->right && r->top <= y && y <= r->bottom ? 1 : 0;
}

int16_t PointInRect(const Point* p, const Rect* r) {
    return PointInRect(p->x, p->y, r);
}

// getmaxx and getmaxy are the last pixels, not counts, which suits the inclusive edges used here.
void GetScreenRect(Rect* r) {
    *r = Rect{0, 0, Narrow(dospc::getmaxx()), Narrow(dospc::getmaxy())};
}

void FrameRect(const Rect* r) {
    dospc::rectangle(r->left, r->top, r->right, r->bottom);
}

void FillRect(const Rect* r) {
    // fillpoly outlines in the current colour and fills in the fill colour; making them equal
    // leaves no visible border.
    dospc::setfillstyle(dospc::SOLID_FILL, dospc::getcolor());
    const int corners[] = {r->left,  r->top,    r->right, r->top,
                           r->right, r->bottom, r->left,  r->bottom};
    dospc::fillpoly(4, corners);
}

void PatternRect(const Rect* r, int16_t pattern) {
    dospc::setfillstyle(pattern, dospc::getcolor());
    // Unlike fillpoly, bar draws no outline.
    dospc::bar(r->left, r->top, r->right, r->bottom);
}

void CircleInRect(const Rect* r) {
    // The width alone sets the radius; the height only places the centre.
    const int radius = (r->right - r->left) / 2;
    dospc::circle(r->left + radius, r->top + (r->bottom - r->top) / 2, radius);
}

// Fills the whole displaced rectangle, not just the part that shows, so the box casting it must be
// drawn afterwards.
void DrawShadow(const Rect* r) {
    const Rect shadow{Narrow(r->left + ShadowDX), Narrow(r->top + ShadowDY),
                      Narrow(r->right + ShadowDX), Narrow(r->bottom + ShadowDY)};
    dospc::setcolor(ShadowColour);
    FillRect(&shadow);
}

// A second save replaces the first. BlinkCaret saves too, so a save and its restore must not have
// PollInput between them.
void SaveColour() {
    SavedColour = Narrow(dospc::getcolor());
}

void RestoreColour() {
    dospc::setcolor(SavedColour);
}

void DrawHotText(const char* text, int16_t hotColour, int16_t textColour) {
    const int x0 = dospc::getx();
    const int y0 = dospc::gety();
    dospc::setcolor(textColour);
    dospc::outtext(text);
    const int x1 = dospc::getx();

    // Signed comparison: bytes from 128 on are never a hot key.
    const char* hot = text;
    while (*hot != '\0' && !(static_cast<signed char>(*hot) >= 'A' && *hot <= 'Z')) ++hot;
    // The text is already complete here, with the pen and colour as promised.
    if (*hot == '\0') return;

    // In "eXit" the part before the letter is "e"; its width is how far right of x0 the X is drawn
    // again.
    const std::string before(text, hot);
    const int w = before.empty() ? 0 : dospc::textwidth(before.c_str());
    dospc::moveto(x0 + w, y0);
    dospc::setcolor(hotColour);
    const char letter[2] = {*hot, '\0'};
    if (ColourCount == 2) {
        DrawMonochromeLetter(letter);
    } else {
        dospc::outtext(letter);
    }
    dospc::setcolor(textColour);
    dospc::moveto(x1, y0);
}

// inner and outer must be different objects, because outer is written before inner is copied.
void Bevel(int16_t width, int16_t colourA, int16_t colourB, int16_t edgeColour, const Rect* inner,
           Rect* outer) {
    HideMouse();
    SetRect(outer, Narrow(inner->left - width), Narrow(inner->top - width),
            Narrow(inner->right + width), Narrow(inner->bottom + width));
    const Rect in = *inner;
    const Rect out = *outer;
    // The top and left sides take colourA, the right and bottom colourB. Each is a trapezium whose
    // slanted ends run from an outer corner to the matching inner one.
    FillQuad(out.left, out.top, out.right, out.top, in.right, in.top, in.left, in.top, colourA,
             edgeColour);
    FillQuad(in.right, in.top, out.right, out.top, out.right, out.bottom, in.right, in.bottom,
             colourB, edgeColour);
    FillQuad(in.left, in.bottom, in.right, in.bottom, out.right, out.bottom, out.left, out.bottom,
             colourB, edgeColour);
    FillQuad(out.left, out.top, in.left, in.top, in.left, in.bottom, out.left, out.bottom, colourA,
             edgeColour);
    // The mitre lines; a light colour needs none, unless the sides are outlined.
    const auto mitres = [&](bool always) {
        // The top-left diagonal separates two colourA sides, so it takes colourB; the bottom-right
        // one is the reverse.
        if (always || colourB != BevelLightColour) {
            dospc::setcolor(colourB);
            dospc::line(out.left, out.top, in.left, in.top);
        }
        if (always || colourA != BevelLightColour) {
            dospc::setcolor(colourA);
            dospc::line(in.right, in.bottom, out.right, out.bottom);
        }
    };
    mitres(false);
    if (edgeColour >= 0) mitres(true);
    ShowMouse();
}

void FillQuad(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4,
              int16_t y4, int16_t fill, int16_t edge) {
    const int points[] = {x1, y1, x2, y2, x3, y3, x4, y4};
    dospc::setfillstyle(dospc::SOLID_FILL, fill);
    HideMouse();
    // fillpoly draws its border in the current colour, so without this a negative edge would still
    // leave an outline in some earlier colour.
    dospc::setcolor(fill);
    dospc::fillpoly(4, points);
    if (edge >= 0) {
        dospc::setcolor(edge);
        dospc::drawpoly(4, points);
    }
    ShowMouse();
}

void FillTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                  int16_t fill, int16_t edge) {
    const int points[] = {x1, y1, x2, y2, x3, y3};
    dospc::setfillstyle(dospc::SOLID_FILL, fill);
    HideMouse();
    dospc::setcolor(fill);
    dospc::fillpoly(3, points);
    if (edge >= 0) {
        dospc::setcolor(edge);
        dospc::drawpoly(3, points);
    }
    ShowMouse();
}

}  // namespace toolkit
