/*
 * Lays out, draws and runs a panel of items that the user switches on and off. DrawPanel measures
 * the box through LayoutPanel, saves the screen under it on request and paints the items; RunPanel
 * then waits for input and lets ClickPanel flip the item under the pointer. A key that names an
 * item first moves the pointer onto it, so keys and clicks end in the same flip. Item places are
 * offsets from the panel's x and y, so a drag sets a new origin and draws again. RunPanel tests
 * the pointer against the box, so the panel must be laid out before it runs.
 */
#include "toolkit/widgets/panels.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "dospc/graphics/graphics.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/input.h"
#include "toolkit/core/menukeys.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/narrow.h"
#include "toolkit/shared/status.h"
#include "toolkit/widgets/drag.h"
#include "toolkit/widgets/ownarea.h"
#include "toolkit/widgets/textbox.h"

namespace toolkit {
namespace {

constexpr uint8_t kEnter = 13;

// The item tables of a panel end at kMaxPanelItems, whatever panelCount says.
int16_t PanelItems(const Menu* panel) {
    return panel->panelCount < kMaxPanelItems ? panel->panelCount : kMaxPanelItems;
}

// An item without a text buffer counts as empty text, so measuring and drawing need no null check.
const char* ItemText(const Menu* panel, int16_t i) {
    return panel->itemText[i] != nullptr ? panel->itemText[i] : "";
}

int16_t ItemX(const Menu* panel, int16_t i) {
    return Narrow(panel->x + panel->itemOffset[i].dx);
}

int16_t ItemY(const Menu* panel, int16_t i) {
    return Narrow(panel->y + panel->itemOffset[i].dy);
}

// A plain item's framed field.
Rect PlainField(const Menu* panel, int16_t i) {
    // The width is counted in characters, not measured: with CharWidth 8 and TextInsetX 4, a text
    // of 5 gives 5 * 8 + 2 * 4 = 48. The item's point is the top left corner of the field.
    const int16_t px = ItemX(panel, i);
    const int16_t py = ItemY(panel, i);
    Rect field;
    SetRect(
        &field, px, py,
        Narrow(px + static_cast<int>(std::strlen(ItemText(panel, i))) * CharWidth + 2 * TextInsetX),
        Narrow(py + FieldPad + LineHeight));
    return field;
}

// Where a click switches item i.
Rect HitRect(const Menu* panel, int16_t i) {
    if (panel->panelKind == PlainKind) {
        return PlainField(panel, i);
    }
    // For box and radio items the item's point is the bottom left corner, so the row reaches one
    // LineHeight up from it. The width takes in the mark and the text, so a click on either
    // counts.
    const int16_t px = ItemX(panel, i);
    const int16_t py = ItemY(panel, i);
    Rect hit;
    SetRect(&hit, px, Narrow(py - LineHeight),
            Narrow(px + dospc::textwidth(ItemText(panel, i)) + BoxSize + TextInsetX), py);
    return hit;
}

// Fills the circle that CircleInRect draws in r, outline included, in the
// current colour: the radio button's counterpart of a filled inner square.
void FillCircleInRect(const Rect* r) {
    const int radius = (r->right - r->left) / 2;
    const int cx = r->left + radius;
    const int cy = r->top + (r->bottom - r->top) / 2;
    const int saved = dospc::getx();
    const int savedY = dospc::gety();
    dospc::setwritemode(dospc::COPY_PUT);
    // One horizontal line for each row, its half width from the circle equation: with radius 5 and
    // dy 3 it is sqrt(25 - 9) = 4, so the line runs from cx - 4 to cx + 4. As dy stays within the
    // radius, the root is never taken of a negative number.
    for (int dy = -radius; dy <= radius; ++dy) {
        const auto half = static_cast<int>(
            std::lround(std::sqrt(static_cast<double>(radius * radius - dy * dy))));
        dospc::line(cx - half, cy + dy, cx + half, cy + dy);
    }
    CircleInRect(r);
    dospc::moveto(saved, savedY);
}

// Whether an item that ends the panel is on. InitMenu sets both exit items to -1 for none; the
// range test keeps such values from indexing itemState.
bool ExitItemOn(const Menu* panel) {
    for (const int16_t item : {panel->exitItem1, panel->exitItem2}) {
        if (item > 0 && item <= kMaxPanelItems && panel->itemState[item] != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Grows the box from the panel's origin until it takes in the items, then adds the margins. An
// item with a negative offset moves the left or top edge out past the origin, so box.left can
// differ from x.
void LayoutPanel(Menu* panel) {
    int minX = panel->x;
    int maxX = panel->x;
    int minY = panel->y;
    int maxY = panel->y;
    auto extend = [&](int px, int py) {
        if (px < minX) minX = px;
        if (px > maxX) maxX = px;
        if (py < minY) minY = py;
        if (py > maxY) maxY = py;
    };
    // Box and radio items have a mark left of the text, which widens them by BoxSize.
    const int k = panel->panelKind == PlainKind ? 0 : BoxSize;
    for (int16_t i = 1; i <= PanelItems(panel); ++i) {
        const int px = ItemX(panel, i);
        const int py = ItemY(panel, i);
        extend(px, py);
        extend(px + dospc::textwidth(ItemText(panel, i)) + k + 2 * TextInsetX,
               py + LineHeight + TextInsetY);
    }
    maxY += TextInsetY;
    if (panel->title[0] != '\0') {
        maxY += LineHeight;
    }
    maxX += TextInsetX;
    SetRect(&panel->box, Narrow(minX), Narrow(minY), Narrow(maxX), Narrow(maxY));
    // A heading longer than the items are wide pushes out the right edge only; a box at 100 with
    // inset 4 and a heading of 200 must reach 304.
    const int headingRight = panel->box.left + TextInsetX + dospc::textwidth(panel->title);
    if (headingRight > panel->box.right) {
        panel->box.right = Narrow(headingRight);
    }
}

void DrawPanel(Menu* panel, bool save) {
    using namespace dospc;
    SaveColour();
    // Exit items start off, or RunPanel would end at once on a panel shown a second time. Other
    // items keep their state.
    for (const int16_t item : {panel->exitItem1, panel->exitItem2}) {
        if (item > 0 && item <= kMaxPanelItems) {
            panel->itemState[item] = 0;
        }
    }
    LayoutPanel(panel);
    HideMouse();
    // The save needs the box just laid out, and must come before the shadow and the fill, or it
    // would hold the panel's own pixels.
    if (save) {
        if (panel->shadow != 0) {
            SaveAreaWithShadow(&panel->box);
        } else {
            SaveArea(&panel->box, &SaveStatus);
        }
    }
    if (panel->shadow != 0) {
        DrawShadow(&panel->box);
    }
    setwritemode(COPY_PUT);
    setcolor(WindowColour);
    FillRect(&panel->box);
    settextjustify(LEFT_TEXT, BOTTOM_TEXT);

    if (panel->title[0] != '\0') {
        moveto(panel->x, panel->y + LineHeight + TextInsetY);
        TextLine(panel->title, &panel->box, kHeadingStyle, &SaveStatus);
        setcolor(FrameColour);
        FrameRect(&panel->box);
    }

    for (int16_t i = 1; i <= PanelItems(panel); ++i) {
        const char* text = ItemText(panel, i);
        if (panel->panelKind == PlainKind) {
            settextjustify(LEFT_TEXT, CENTER_TEXT);
            moveto(ItemX(panel, i), ItemY(panel, i));
            Rect field;
            TextBox(1, Narrow(std::strlen(text)), TextInsetX, FieldPad, FieldColour, FrameColour,
                    false, &field, &SaveStatus);
            DrawHotText(text, HotKeyColour, PanelTextColour);
            // The field has just been painted in its off look, so a single inversion shows the
            // item as on.
            if (panel->itemState[i] != 0) {
                InvertInset(&field);
            }
        } else {
            // Leaves the drawing position right of the mark, which is where the text then starts.
            DrawPanelItem(panel, i);
            DrawHotText(text, HotKeyColour, PanelTextColour);
        }
    }

    settextjustify(LEFT_TEXT, CENTER_TEXT);
    ShowMouse();
    RestoreColour();
}

// Box and radio items are painted from itemState and may be redrawn at will. A plain item is only
// inverted, whatever its state, so each call swaps its look and must go with exactly one change of
// state.
void DrawPanelItem(Menu* panel, int16_t i) {
    using namespace dospc;
    if (i < 1 || i > kMaxPanelItems) {
        return;
    }
    const int16_t px = ItemX(panel, i);
    const int16_t py = ItemY(panel, i);
    setwritemode(COPY_PUT);
    setcolor(BoxColour);
    moveto(px, py);
    if (panel->panelKind == PlainKind) {
        const Rect field = PlainField(panel, i);
        HideMouse();
        InvertInset(&field);
        ShowMouse();
        moveto(px + TextInsetX, py);
        return;
    }
    // The mark is centred in the row above the item's point: with BoxSize 12 and LineHeight 16, an
    // item at 100, 50 has its centre at 106, 42.
    const Point centre{Narrow(px + BoxSize / 2), Narrow(py - LineHeight / 2)};
    Rect outer;
    Rect inner;
    CentredRect(&centre, BoxSize, BoxSize, &outer);
    CentredRect(&centre, MarkSize, MarkSize, &inner);
    if (panel->panelKind == RadioKind) {
        CircleInRect(&outer);
        CircleInRect(&inner);
    } else {
        FrameRect(&outer);
        FrameRect(&inner);
    }
    setcolor(panel->itemState[i] != 0 ? PanelTextColour : BoxOffColour);
    if (panel->panelKind == RadioKind) {
        FillCircleInRect(&inner);
    } else {
        FillRect(&inner);
    }
    moveto(px + BoxSize + TextInsetX, py);
}

// Flips what lies under the pointer without looking at the buttons; the caller decides when input
// counts as a click. The loop does not stop at a hit, and highlight is left at the last item's
// rectangle, hit or not.
void ClickPanel(Menu* panel) {
    SaveColour();
    ReadPointer();
    for (int16_t i = 1; i <= PanelItems(panel); ++i) {
        panel->highlight = HitRect(panel, i);
        if (PointInRect(MouseX, MouseY, &panel->highlight) == 1) {
            // The state changes before the drawing, because DrawPanelItem reads it for the mark.
            panel->itemState[i] = panel->itemState[i] != 0 ? 0 : 1;
            HideMouse();
            if (panel->panelKind == PlainKind) {
                const Rect field = PlainField(panel, i);
                InvertInset(&field);
            } else {
                DrawPanelItem(panel, i);
            }
            ShowMouse();
        }
    }
    RestoreColour();
}

// Runs until Esc, Enter, an exit item switched on, or the pointer leaving the box. The result is
// in itemState; the panel stays on the screen for the caller to remove.
void RunPanel(Menu* panel) {
    SaveColour();
    bool esc = false;
    bool enter = false;
    KeyHit = 0;
    // The loop ends when the pointer is outside the box, so it is brought in first.
    if (PointInRect(MouseX, MouseY, &panel->box) == 0) {
        MoveMouse(Narrow(panel->x + 5), Narrow(panel->y + 5));
    }
    ReadPointer();
    while (PointInRect(MouseX, MouseY, &panel->box) == 1 && !esc && !enter && !ExitItemOn(panel)) {
        // Left and right button together drag the panel.
        if (MouseButtons == 3) {
            DragPanel(panel);
        }
        WaitInput(1);
        if (KeyHit == 1) {
            esc = KeyChar == 0 && KeyKind == kKeyEsc;
            enter = KeyChar == kEnter;
            if (!esc && !enter) {
                // Puts the pointer inside the item's hit rectangle, below the point of a plain
                // item and above that of the others, so that ClickPanel flips it.
                const int16_t i = MenuKeyChoice(&KeyState, panel);
                if (i > 0 && i <= PanelItems(panel)) {
                    const int16_t px = ItemX(panel, i);
                    const int16_t py = ItemY(panel, i);
                    if (panel->panelKind == PlainKind) {
                        MoveMouse(Narrow(px + 10), Narrow(py + LineHeight));
                    } else {
                        MoveMouse(Narrow(px + 10), Narrow(py - 10));
                    }
                }
            }
            // The key is used up here, or the next round would take it for a new one.
            KeyHit = 0;
        }
        if (!esc && !enter) {
            ClickPanel(panel);
        }
        // Waits for the button to be let go, so that one press held down does not flip the item
        // again and again.
        if (!esc && !enter && !ExitItemOn(panel)) {
            WaitWhileButtons(1);
        }
    }
    RestoreColour();
}

// Changes the states only; the screen shows it at the next DrawPanel.
void ClearPanel(Menu* panel) {
    for (int16_t i = 1; i <= PanelItems(panel); ++i) {
        panel->itemState[i] = 0;
    }
}

void DragPanel(Menu* panel) {
    using namespace dospc;
    SaveColour();
    setwritemode(COPY_PUT);
    // Drawn without a save, or with one that failed, the panel has no area
    // of its own on the stack: the newest belongs to someone else.
    const Rect area = SavedRectOf(&panel->box, panel->shadow != 0);
    const bool saved = GiveBackAreaOf(&area);
    setwritemode(XOR_PUT);
    ReadPointer();
    setcolor(TextColour);
    Rect r = panel->box;
    // The outline takes in the shadow while it is dragged; the same amounts come off afterwards,
    // so the box does not grow with each drag.
    if (panel->shadow != 0) {
        r.right = Narrow(r.right + ShadowDX);
        r.bottom = Narrow(r.bottom + ShadowDY);
    }
    DragOutline(&r, MouseX, MouseY);
    if (panel->shadow != 0) {
        r.right = Narrow(r.right - ShadowDX);
        r.bottom = Narrow(r.bottom - ShadowDY);
    }
    panel->box = r;
    panel->x = r.left;
    panel->y = r.top;
    setwritemode(COPY_PUT);
    // Lays the panel out again from the new origin and saves the screen there only if the old
    // place had a save to give back, so the number of saved areas stays in step. It also switches
    // the exit items off.
    DrawPanel(panel, saved);
    RestoreColour();
}

}  // namespace toolkit
