/*
 * Turns a polled key into a 1-based item number and draws the marks that show an item's state. The
 * key path tries hot keys first, drops ignored keys, then searches the item texts and last follows
 * the arrows, Home and End; the item chosen is stored in the menu's current. The bar is kept as a
 * rectangle in the menu's highlight, so it can be inverted again without working out its place.
 * HighlightItem therefore has to run before ToggleHighlight has a bar to work on.
 */
#include "toolkit/core/menukeys.h"

#include <cstring>

#include "dospc/graphics/graphics.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/input.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/narrow.h"

namespace toolkit {
namespace {

// Enter is the one control character a menu answers to.
constexpr int8_t kEnterChar = 13;
constexpr int8_t kLastControlChar = 26;

bool IsArrowHomeOrEnd(uint16_t kind) {
    return kind == kKeyUp || kind == kKeyDown || kind == kKeyRight || kind == kKeyLeft ||
           kind == kKeyHome || kind == kKeyEnd;
}

char UpperCase(uint8_t ch) {
    return static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
}

// Steps from `current` by `step` (+1 or -1), wrapping at the ends, to the
// next selectable item. A menu without one leaves `current` as it was and
// chooses nothing, where an unbounded search would never end.
int16_t StepToSelectable(Menu* menu, int16_t step) {
    const int16_t count = menu->itemCount;
    int16_t candidate = menu->current;
    // From a current between 1 and count, count steps lead back to the starting item, so the
    // search can end where it began. With 3 items, current 3 and step 1, the candidate becomes 4,
    // wraps to 1 and is tested there.
    for (int16_t tries = 0; tries <= count; ++tries) {
        candidate = Narrow(candidate + step);
        // Past either end the search goes on from the end it is heading for;
        // a `current` beyond the last item steps back onto the last one.
        if (candidate > count) {
            candidate = step > 0 ? 1 : count;
        } else if (candidate < 1) {
            candidate = count;
        }
        if (candidate >= 1 && ItemSelectable(candidate, menu) == 1) {
            menu->current = candidate;
            return candidate;
        }
    }
    return -1;
}

}  // namespace

int16_t IsIgnoredKey(const KeyStateRecord* key) {
    if (key->KeyHit == 1 && key->KeyChar == 0 && !IsArrowHomeOrEnd(key->KeyKind)) {
        return 1;
    }
    // As a signed byte, codes from 80h up turn negative and fail the lower bound, so they are not
    // ignored.
    const auto ch = static_cast<int8_t>(key->KeyChar);
    return (ch >= 1 && ch <= kLastControlChar && ch != kEnterChar) ? 1 : 0;
}

int16_t ItemSelectable(int16_t i, const Menu* menu) {
    // The range test comes first because it guards the table index; items start at 1, so 0 is
    // refused.
    if (i < 1 || i > kMaxMenuItems || menu->itemText[i] == nullptr) {
        return 0;
    }
    return (menu->itemEnabled[i] != 0 && SameText(menu->itemText[i], kSeparatorText) == 0) ? 1 : 0;
}

int16_t SameText(const char* a, const char* b) {
    return std::strcmp(a, b) == 0 ? 1 : 0;
}

int16_t MenuKeyChoice(const KeyStateRecord* key, Menu* menu) {
    // The cap keeps both loops below inside the item tables.
    const int16_t count = menu->itemCount < kMaxMenuItems ? menu->itemCount : kMaxMenuItems;
    if (key->KeyHit == 1) {
        // Hot keys are matched before the IsIgnoredKey test, since one may be a control character
        // or a function key that the test would discard.
        for (int16_t i = 1; i <= count; ++i) {
            const uint8_t hotChar = menu->itemHotChar[i];
            // An item whose hot key is "none" in both forms matches nothing.
            const bool byChar = key->KeyChar != 0 && key->KeyChar == hotChar;
            const bool byScan = hotChar == 0 && key->KeyChar == 0 && menu->itemHotScan[i] != 0 &&
                                key->KeyScan == menu->itemHotScan[i];
            if (byChar || byScan) {
                menu->current = i;
                return i;
            }
        }
    }
    if (IsIgnoredKey(key) == 1) {
        return -1;
    }
    if (key->KeyChar != 0) {
        // Only the typed letter is raised, not the text, so "o" finds an item with a capital O
        // anywhere in it and passes over a small o. The first enabled item wins.
        const char ch = UpperCase(key->KeyChar);
        for (int16_t i = 1; i <= count; ++i) {
            if (menu->itemEnabled[i] != 0 && menu->itemText[i] != nullptr &&
                std::strchr(menu->itemText[i], ch) != nullptr) {
                menu->current = i;
                return i;
            }
        }
        return -1;
    }
    switch (key->KeyKind) {
        case kKeyDown:
        case kKeyRight:
            return StepToSelectable(menu, 1);
        case kKeyUp:
        case kKeyLeft:
            return StepToSelectable(menu, -1);
        case kKeyHome:
            menu->current = 1;
            return 1;
        case kKeyEnd:
            menu->current = menu->itemCount;
            return menu->itemCount;
        default:
            return -1;
    }
}

void HighlightItem(const int16_t* item, Menu* menu, Rect* r) {
    if (*item < 0) {
        return;
    }
    // Item 1 starts at y0 and item 2 at y0 + LineHeight. The sides are moved in by FrameWidth to
    // keep the inversion off the frame.
    const int16_t y0 = Narrow(menu->y + TextInsetY);
    SetRect(r, Narrow(menu->x + FrameWidth), Narrow(y0 + (*item - 1) * LineHeight),
            Narrow(menu->box.right - FrameWidth), Narrow(y0 + *item * LineHeight + 1));
    HideMouse();
    InvertRect(r);
    ShowMouse();
    menu->highlight = *r;
}

void ToggleHighlight(Menu* menu) {
    // SaveColour has a single slot, so a caller must not be holding a saved colour of its own
    // across this call.
    SaveColour();
    HideMouse();
    InvertRect(&menu->highlight);
    ShowMouse();
    RestoreColour();
}

void WaitClickIn(Menu* menu) {
    // The buttons must equal 1, so a click with a second button held does not count. A key ends
    // the wait wherever the pointer is and stays pending for the caller.
    do {
        PollInput();
    } while (!(PointInRect(MouseX, MouseY, &menu->box) == 1 && MouseButtons == 1) && KeyHit != 1);
}

void DrawGreyedItem(const Menu* menu, int16_t item, int16_t fillColour) {
    using namespace dospc;
    // Drawing moves the graphics position, so it is noted here and put back at the end.
    const int x0 = getx();
    const int y0 = gety();
    const int background = getbkcolor();
    char text[kMenuTextSize] = {};
    if (item >= 1 && item <= kMaxMenuItems && menu->itemText[item] != nullptr) {
        std::strncpy(text, menu->itemText[item], kMenuTextMax);
    }

    moveto(menu->x + TextInsetX, menu->y + item * LineHeight);
    const auto px = Narrow(getx());
    const auto py = Narrow(gety());
    Rect cell;
    // The cell is as wide as the text and LineHeight - TextInsetY high, ending 3 pixels below the
    // base position.
    SetRect(&cell, px, Narrow(py - LineHeight + TextInsetY + 3), Narrow(px + textwidth(text)),
            Narrow(py + 3));
    setcolor(fillColour);
    FillRect(&cell);

    moveto(px, py + TextInsetY);
    setcolor(TextColour);
    outtext(text);

    // Vertical lines in the window colour cut the text into a grey look.
    setcolor(WindowColour);
    const int height = cell.bottom - cell.top;
    // A CharWidth of 8 and a divisor of 4 give a line on every second column. A step of 0 would
    // never advance, so the loop then stops after one line.
    const int step = HatchDivisor > 0 ? CharWidth / HatchDivisor : 0;
    for (int s = 0; cell.left + s < cell.right; s += step) {
        moveto(cell.left + s, cell.top);
        linerel(0, height);
        if (step <= 0) {
            break;
        }
    }

    moveto(x0, y0);
    setwritemode(COPY_PUT);
    setfillstyle(SOLID_FILL, getcolor());
    setbkcolor(background);
}

}  // namespace toolkit
