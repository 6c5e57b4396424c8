/*
 * Paints text and boxes for dialogs, with the graphics library's drawing position as the link
 * between calls. TextBox takes its top left corner from that position and moves it to the first
 * text row, where TextLine reads only the y and works out the x itself. Both report through status
 * and hide the mouse pointer while they paint.
 */
#include "toolkit/widgets/textbox.h"

#include "dospc/graphics/graphics.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/draw.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/narrow.h"
#include "toolkit/shared/status.h"

namespace toolkit {

void TextLine(const char* text, const Rect* r, int16_t style, int16_t* status) {
    using namespace dospc;
    *status = kDone;
    int line = gety();
    if (style < 0 || line < r->top || line > r->bottom) {
        *status = -1;
        return;
    }
    if (line < r->top + LineHeight) line = r->top + LineHeight;
    // Runs after the top limit, so in a rectangle too low for a full text line the bottom limit
    // wins.
    if (line > r->bottom - 1) line = r->bottom - 1;
    const int w = textwidth(text);
    if (r->right - r->left < w) {
        *status = -2;
        return;
    }
    // Half the spare width goes on the left, rounded down: a width of 100 and a text of 35 give 65
    // / 2 = 32.
    const int left = r->left + (r->right - r->left - w) / 2;
    switch (style) {
        case kTitleTextStyle:
            setcolor(TitleTextColour);
            break;
        case kTitleBandStyle: {
            Rect band;
            SetRect(&band, Narrow(r->left + 1), Narrow(line - LineHeight + 1), Narrow(r->right - 1),
                    Narrow(line + 5));
            HideMouse();
            setcolor(TitleBarColour);
            FillRect(&band);
            ShowMouse();
            // The fill needed the bar colour as current colour, so the text colour can only be set
            // after it.
            setcolor(TitleTextColour);
            break;
        }
        case kPlainTextStyle:
            setcolor(TextColour);
            break;
        case kHeadingStyle:
            setcolor(HeadingColour);
            break;
        default:
            break;
    }
    moveto(left, line);
    HideMouse();
    outtext(text);
    ShowMouse();
}

void TextBox(int16_t rows, int16_t cols, int16_t padX, int16_t padY, int16_t fill, int16_t frame,
             bool save, Rect* r, int16_t* status) {
    using namespace dospc;
    const auto px = Narrow(getx());
    const auto py = Narrow(gety());
    *status = kDone;
    setwritemode(COPY_PUT);
    // With CharWidth 8, 20 columns and padX 4 make the box 2 * 4 + 20 * 8 = 168 wide.
    SetRect(r, px, py, Narrow(px + 2 * padX + cols * CharWidth),
            Narrow(py + padY + rows * LineHeight));
    if (save) {
        // Must be read before SaveArea, which may change the depth even when it fails.
        const int16_t depth = SaveDepth;
        SaveArea(r, status);
        if (*status != kDone) {
            // A far-memory save that ran out part-way keeps the strips it
            // stored. Nothing was drawn over them, so putting them back
            // leaves the screen as it is and the stack as the caller had it.
            const int16_t failed = *status;
            RestoreToDepth(depth);
            *status = failed;
            return;
        }
    }
    // Only negatives select the default, so colour 0 stays usable.
    if (fill < 0) fill = WindowColour;
    if (frame < 0) frame = FrameColour;
    HideMouse();
    setcolor(fill);
    FillRect(r);
    setcolor(frame);
    FrameRect(r);
    ShowMouse();
    moveto(px + padX, py + LineHeight);
}

}  // namespace toolkit
