#include "toolkit/widgets/drag.h"

#include "dospc/graphics/graphics.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/input.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/narrow.h"

namespace toolkit {
namespace {

constexpr int16_t kOutlineColour = 15;

// The outline and the X mark at the pointer, in XOR: drawn twice, gone.
void DrawDragTrace(const Rect* r, int16_t arm) {
    dospc::setcolor(kOutlineColour);
    FrameRect(r);
    dospc::setcolor(DragMarkColour);
    dospc::line(MouseX - arm, MouseY - arm, MouseX + arm, MouseY + arm);
    dospc::line(MouseX - arm, MouseY + arm, MouseX + arm, MouseY - arm);
}

void MoveRect(Rect* r, int dx, int dy) {
    r->left = Narrow(r->left + dx);
    r->right = Narrow(r->right + dx);
    r->top = Narrow(r->top + dy);
    r->bottom = Narrow(r->bottom + dy);
}

}  // namespace

void DragOutline(Rect* r, int16_t startX, int16_t startY) {
    const auto arm = Narrow((ScreenRect.bottom - ScreenRect.top) / 80 + 1);
    dospc::setwritemode(dospc::XOR_PUT);
    HideMouse();
    bool stop = false;
    while (!stop) {
        stop = MouseButtons != 1 && MouseButtons != 3;
        if (!stop) {
            MoveRect(r, MouseX - startX, MouseY - startY);
            DrawDragTrace(r, arm);
            // Wait for the pointer to move or the buttons to be released.
            for (;;) {
                int16_t x = MouseX;
                int16_t y = MouseY;
                int16_t count = 0;
                int16_t buttons = 0;
                ReadMouse(&x, &y, &count, &buttons);
                if (x != MouseX || y != MouseY || buttons == 0) {
                    break;
                }
            }
            DrawDragTrace(r, arm);
            startX = MouseX;
            startY = MouseY;
        }
        ReadPointer();
    }
    dospc::setwritemode(dospc::COPY_PUT);
    ShowMouse();

    // Pulled back inside the screen; the left and top edges win when r is
    // larger than the screen.
    int dx = 0;
    int dy = 0;
    if (r->right > ScreenRect.right) dx = ScreenRect.right - r->right;
    if (r->bottom > ScreenRect.bottom) dy = ScreenRect.bottom - r->bottom;
    if (r->left < ScreenRect.left) dx = ScreenRect.left - r->left;
    if (r->top < ScreenRect.top) dy = ScreenRect.top - r->top;
    MoveRect(r, dx, dy);
}

}  // namespace toolkit
