// The scroll bar of the file list.
#include "toolkit/filesel/scrollbar.h"

#include <algorithm>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/input.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/narrow.h"

namespace toolkit {

namespace {

using Part = ScrollBarPart;

// Light on the top and left, dark on the bottom and right: a raised knob.
constexpr int16_t kKnobLight = 15;
constexpr int16_t kKnobDark = 0;
// A thumb shorter than its two bevels is drawn as a plain bar this long at
// least, so it never vanishes.
constexpr int16_t kLeastPlainThumb = 2;

// The colour stays the current drawing colour afterwards, so a later call that sets none of its
// own draws in it.
void SetColourAndFill(int16_t colour, const Rect* r) {
    dospc::setcolor(colour);
    FillRect(r);
}

void SetColourAndFrame(int16_t colour, const Rect* r) {
    dospc::setcolor(colour);
    FrameRect(r);
}

// Face, bevel and face outline inside r.
void DrawKnob(const Rect* r, int16_t faceColour) {
    Rect face = *r;
    // The inset is done on a copy because r is the caller's rectangle, often the stored thumb or
    // arrow box, and must keep its full size.
    InsetRect(&face, KnobInset, KnobInset);
    SetColourAndFill(faceColour, &face);
    Rect outer;
    Bevel(KnobInset, kKnobLight, kKnobDark, -1, &face, &outer);
    SetColourAndFrame(ThumbFrameColour, &face);
}

// Below this height, insetting by KnobInset from top and bottom would turn the face upside down,
// so callers then leave DrawKnob out.
bool TooShortForBevels(const Rect* thumb) {
    return thumb->bottom - thumb->top < 2 * KnobInset;
}

// The end colour depends on exact equality with a trough edge. PlaceThumb therefore picks the
// colour only after it has clamped the thumb.
int16_t FaceColour(const Rect* trough, const Rect* thumb) {
    const bool atEnd = thumb->top == trough->top || thumb->bottom == trough->bottom;
    return atEnd ? ThumbEndColour : ThumbColour;
}

void DrawArrowBox(const Rect* box, bool up) {
    SetColourAndFill(ArrowBoxColour, box);
    SetColourAndFrame(BarFrameColour, box);
    DrawKnob(box, ArrowBoxColour);
    Rect face = *box;
    InsetRect(&face, KnobInset, KnobInset);
    // The tip sits midway between the face's sides: with a face from 100 to 112, cx is 106 and the
    // base runs from 103 to 109.
    const int16_t cx = Narrow(face.left + (face.right - face.left) / 2);
    if (up) {
        FillTriangle(face.left + 3, face.bottom - 4, cx, face.top + 4, face.right - 3,
                     face.bottom - 4, ArrowColour, ArrowColour);
    } else {
        FillTriangle(face.left + 3, face.top + 4, cx, face.bottom - 4, face.right - 3, face.top + 4,
                     ArrowColour, ArrowColour);
    }
}

// The step a press in part gives now: at once for a new press, then paced
// while the same press is held. The caller's button state may be a poll
// old, so the driver's own counts and state decide: a press that has ended
// since gives nothing more (it stepped when it began), and a press counted
// since the last call is new, however soon it follows the one before.
int16_t PacedStep(Part part, int16_t stepSize) {
    int16_t state = 0;
    int16_t presses = 0;
    int16_t pressesRight = 0;
    int16_t x = 0;
    int16_t y = 0;
    GetButtonPress(0, &state, &presses, &x, &y);
    GetButtonPress(1, &state, &pressesRight, &x, &y);
    // Either button counts as a press; the second call has overwritten the state of the first, and
    // its two low bits cover both buttons.
    const bool down = (state & 3) != 0;
    const uint64_t now = dospc::ElapsedUs();
    // The last condition catches a held pointer that slides onto another part: that part steps at
    // once. A press that is already over still gives its one step, but leaves no held part to
    // repeat.
    if (presses > 0 || pressesRight > 0 || (down && part != fileselState.heldPart)) {
        fileselState.heldPart = down ? part : Part::kNone;
        fileselState.nextStepUs = now + kScrollRepeatDelayUs;
        return stepSize;
    }
    if (!down) {
        fileselState.heldPart = Part::kNone;
        return 0;
    }
    if (now < fileselState.nextStepUs) return 0;
    // Counting from the previous due time keeps the pace even when polls come late; the maximum
    // with now drops missed steps instead of giving them in a burst. With an interval of 50 and a
    // step due at 1000, a poll at 1010 sets 1050, and one at 1200 sets 1200.
    fileselState.nextStepUs = std::max(fileselState.nextStepUs + kScrollRepeatIntervalUs, now);
    return stepSize;
}

}  // namespace

// Zero stands for the current ColourCount. A count other than 2, 4, 16 or 256 leaves the colours
// as they are.
void SetScrollBarColours(int16_t n) {
    if (n == 0) n = ColourCount;
    if (n == 2) {
        fileselState.barColours = kMonochromeBarColours;
    } else if (n == 4 || n == 16 || n == 256) {
        fileselState.barColours = kColourBarColours;
    }
}

void DrawTrough(const Rect* trough) {
    HideMouse();
    // Outlines follow the write mode, and a highlight taken off just before
    // (keyboard paging) leaves it at XOR.
    dospc::setwritemode(dospc::COPY_PUT);
    dospc::setcolor(TroughColour);
    PatternRect(trough, TroughPattern);
    SetColourAndFrame(BarFrameColour, trough);
    ShowMouse();
}

// The bar stands just right of track, and bar->box keeps track itself, the rows' area, which
// PollScrollBar reports as inside. The caller sets thumbPosition and thumbSize first, since the
// thumb is placed from them at the end.
void BuildScrollBar(const Rect* track, ScrollBar* bar) {
    bar->box = *track;
    HideMouse();
    dospc::setwritemode(dospc::COPY_PUT);
    const int16_t left = Narrow(track->right + 1);
    const int16_t right = Narrow(track->right + kScrollBarWidth);
    SetRect(&bar->trough, left, track->top + ArrowBoxHeight, right, track->bottom - ArrowBoxHeight);
    SetRect(&bar->upBox, left, track->top, right, track->top + ArrowBoxHeight);
    SetRect(&bar->downBox, left, track->bottom - ArrowBoxHeight, right, track->bottom);
    DrawTrough(&bar->trough);
    DrawArrowBox(&bar->upBox, true);
    DrawArrowBox(&bar->downBox, false);
    ShowMouse();
    PlaceThumb(&bar->trough, &bar->thumb, bar->thumbPosition, bar->thumbSize);
}

// Position and size are percentages of the trough's height. In a trough from 100 to 300, position
// 50 and size 25 give a thumb from 200 to 250. A size of 0 draws nothing and leaves the thumb's
// rectangle alone.
void PlaceThumb(const Rect* trough, Rect* thumb, int32_t position, int32_t size) {
    if (size == 0) return;
    HideMouse();
    dospc::setwritemode(dospc::COPY_PUT);  // as for the trough
    const int32_t h = trough->bottom - trough->top;
    int32_t length = size * h / 100;
    if (length < 2 * KnobInset) length = std::max<int32_t>(length, kLeastPlainThumb);
    const int32_t top = trough->top + position * h / 100;
    SetRect(thumb, trough->left + 1, Narrow(top), trough->right - 1, Narrow(top + length));
    // Position 90 with size 25 would reach from 280 to 330; the thumb is moved up whole to 250 to
    // 300, keeping its length.
    if (thumb->bottom > trough->bottom) {
        thumb->bottom = trough->bottom;
        thumb->top = Narrow(thumb->bottom - length);
    }
    // This matters for a size above 100, where the shift up overshoots the top; the thumb then
    // fills the trough.
    if (thumb->top < trough->top) thumb->top = trough->top;
    const int16_t colour = FaceColour(trough, thumb);
    if (TooShortForBevels(thumb)) {
        SetColourAndFill(colour, thumb);
        SetColourAndFrame(ThumbFrameColour, thumb);
    } else {
        DrawKnob(thumb, colour);
    }
    ShowMouse();
}

// Keeps control until the buttons are released, following only the pointer's height. The position
// is then worked out from the thumb's top: in a trough from 100 to 300, a 50-pixel thumb at the
// very bottom gives 75, not 100, so PollFileList recognises the end by comparing the bottom edges.
void DragThumb(const Rect* trough, Rect* thumb, int32_t* position) {
    HideMouse();
    const int16_t h = Narrow(thumb->bottom - thumb->top);
    const int16_t above = Narrow(h / 2);
    // Taking the remainder keeps odd heights intact: 51 splits into 25 and 26.
    const int16_t below = Narrow(h - above);
    const int16_t least = Narrow(trough->top + above);
    const int16_t most = Narrow(trough->bottom - below);
    int16_t lastY = 0;
    ReadPointer();
    if (MouseButtons != 0) {
        // The solid thumb is wiped first, as only an XOR outline moves during the drag. Over
        // pixels of DragXorBase that outline shows as DragColour.
        DrawTrough(trough);
        dospc::setwritemode(dospc::XOR_PUT);
        dospc::setcolor(DragColour ^ DragXorBase);
        FrameRect(thumb);
    }
    while (MouseButtons != 0) {
        if (MouseY != lastY && least <= MouseY && MouseY <= most) {
            lastY = MouseY;
            // In XOR mode the first frame erases the old outline and the second draws the new one;
            // the pair must stay balanced around the move.
            FrameRect(thumb);
            SetRect(thumb, thumb->left, MouseY - above, thumb->right, MouseY + below);
            FrameRect(thumb);
        } else {
            // The pointer is held inside the range the thumb's centre may take.
            if (MouseY < least) MoveMouse(trough->left + 5, least);
            if (MouseY > most) MoveMouse(trough->left + 5, most);
        }
        const int16_t seenY = MouseY;
        // Waits for a new height or the release, so a resting pointer causes no redrawing.
        do {
            ReadPointer();
        } while (MouseButtons != 0 && MouseY == seenY);
    }
    *position = int32_t{thumb->top - trough->top} * 100 / (trough->bottom - trough->top);
    dospc::setwritemode(dospc::COPY_PUT);
    // Repainting the trough also removes the last XOR outline.
    DrawTrough(trough);
    const int16_t colour = FaceColour(trough, thumb);
    SetColourAndFill(colour, thumb);
    SetColourAndFrame(ThumbFrameColour, thumb);
    if (!TooShortForBevels(thumb)) DrawKnob(thumb, colour);
    ShowMouse();
}

// Only reports what happened: the caller moves the list and redraws. A key takes precedence over
// the mouse, and with neither, all results stay 0.
void PollScrollBar(ScrollBar* bar, int16_t* step, uint8_t* dragged, uint8_t* notMine,
                   uint8_t* outside, uint8_t* inside) {
    *step = 0;
    *dragged = 0;
    *notMine = 0;
    *outside = 0;
    *inside = 0;
    Rect aboveArea;
    Rect belowArea;
    // The thumb splits the trough into two paging areas: with a trough from 100 to 300 and a thumb
    // from 200 to 250, a press between 100 and 200 pages up and one between 250 and 300 pages
    // down.
    SetRect(&aboveArea, bar->trough.left, bar->trough.top, bar->thumb.right, bar->thumb.top);
    SetRect(&belowArea, bar->thumb.left, bar->thumb.bottom, bar->trough.right, bar->trough.bottom);

    HideMouse();
    // The old thumb is covered with the trough's pattern first, because PlaceThumb paints only the
    // new place.
    dospc::setcolor(TroughColour);
    PatternRect(&bar->thumb, TroughPattern);
    ShowMouse();
    PlaceThumb(&bar->trough, &bar->thumb, bar->thumbPosition, bar->thumbSize);

    if (KeyHit) {
        switch (KeyKind) {
            case kKeyUp:
                *step = -1;
                break;
            case kKeyDown:
                *step = 1;
                break;
            case kKeyPgUp:
                *step = Narrow(-bar->pageStep);
                break;
            case kKeyPgDn:
                *step = bar->pageStep;
                break;
            // These keys give no step, yet are not reported as notMine either.
            case kKeyRight:
            case kKeyLeft:
                break;
            default:
                *notMine = 1;
                break;
        }
        return;
    }
    if (MouseButtons == 0) return;

    if (PointInRect(MouseX, MouseY, &bar->upBox)) {
        *step = PacedStep(Part::kUpBox, -1);
    } else if (PointInRect(MouseX, MouseY, &bar->downBox)) {
        *step = PacedStep(Part::kDownBox, 1);
    } else if (PointInRect(MouseX, MouseY, &aboveArea)) {
        *step = PacedStep(Part::kAbove, Narrow(-bar->pageStep));
    } else if (PointInRect(MouseX, MouseY, &belowArea)) {
        *step = PacedStep(Part::kBelow, bar->pageStep);
    } else if (PointInRect(MouseX, MouseY, &bar->thumb)) {
        fileselState.heldPart = Part::kNone;
        DragThumb(&bar->trough, &bar->thumb, &bar->thumbPosition);
        *dragged = 1;
    } else {
        // Forgetting the held part makes a pointer that slides off and back, still pressed, step
        // at once on its return.
        fileselState.heldPart = Part::kNone;
        if (PointInRect(MouseX, MouseY, &bar->box)) {
            *inside = 1;
        } else {
            *outside = 1;
        }
    }
}

}  // namespace toolkit
