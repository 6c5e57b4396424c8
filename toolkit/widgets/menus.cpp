#include "toolkit/widgets/menus.h"

#include <cstring>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/graphics.h"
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

namespace toolkit {
namespace {

constexpr uint8_t kEnter = 13;
constexpr uint16_t kCancelBeepHz = 444;
constexpr uint16_t kCancelBeepMs = 50;
constexpr int kCancelFlashes = 4;
constexpr int16_t kCancelFlashMs = 250;

bool PointerIn(const Rect* r) {
    return PointInRect(MouseX, MouseY, r) == 1;
}

void ApplyTextJustify() {
    dospc::settextjustify(TextJustify.horizontal, TextJustify.vertical);
}

int16_t ShownCount(const Menu* menu) {
    return menu->lastShown < kMaxMenuItems ? menu->lastShown : kMaxMenuItems;
}

const char* ItemText(const Menu* menu, int16_t i) {
    return menu->itemText[i] != nullptr ? menu->itemText[i] : "";
}

// Removes the bar that a mouse pass shows, if any. No bar is left on the
// screen that `highlight` does not name.
void RemoveShownBar(Menu* menu, int16_t* shown) {
    if (*shown > 0) {
        HideMouse();
        InvertRect(&menu->highlight);
        ShowMouse();
        *shown = 0;
    }
    menu->highlight = Rect{};
}

// The left button alone is down, and was pressed here: not held since
// before the program moved the pointer onto the menu (from a press
// somewhere else, it counts only once let go and pressed again). The one
// reader of that rule in the menus.
bool NewLeftPress() {
    return MouseButtons == 1 && !LeftPressDisplaced();
}

// Until the left button is up or a key arrives, which stays for the caller;
// Ctrl-C and Ctrl-Z end the run meanwhile, as at any poll.
void WaitLeftRelease() {
    do {
        PollInput();
    } while ((MouseButtons & 1) != 0 && KeyHit != 1);
    HideCaret();
}

// The mouse pass. From a keyboard pass, `fromKeys` skips the first checks and
// keeps the keyboard's choice for the first time through. A pass that ends
// without a pick takes its bar off first.
void MousePass(int16_t* choice, Menu* menu, bool fromKeys) {
    if (!fromKeys) {
        ReadPointer();
        if (MouseButtons == 1 && !NewLeftPress()) {
            // Pressed elsewhere and brought here by the program moving the
            // pointer: let go, it picks nothing.
            WaitLeftRelease();
            *choice = -1;
            return;
        }
        if (MouseButtons != 1 || !PointerIn(&menu->box)) {
            *choice = -1;
            return;
        }
    }
    int16_t shown = 0;
    bool first = fromKeys;
    for (;;) {
        if (!first) {
            *choice = -2;
        }
        first = false;
        if (!PointerIn(&menu->box)) {
            RemoveShownBar(menu, &shown);
            *choice = -1;
            return;
        }
        const int16_t under = MenuRowAt(menu, MouseY);
        if (under > 0) {
            *choice = under;
        }
        if (*choice == -2) {
            // Held on a margin, a separator or a greyed item, the press may
            // still reach an item; released there it picks nothing, or the
            // next move onto an item would pick it with no button down.
            ReadPointer();
            if (MouseButtons != 1) {
                RemoveShownBar(menu, &shown);
                *choice = -1;
                return;
            }
            continue;
        }
        if (*choice > 0 && *choice != shown) {
            RemoveShownBar(menu, &shown);
            Rect bar;
            HighlightItem(choice, menu, &bar);
            shown = *choice;
        }
        ReadPointer();
        if (!(*choice >= 0 && MouseButtons == 1)) {
            if (*choice < 0) {
                RemoveShownBar(menu, &shown);
            }
            return;
        }
    }
}

bool IsCancelKind(uint16_t kind) {
    return kind == kKeyEsc || kind == kKeyPgUp || kind == kKeyPgDn || kind == kKeyHome ||
           kind == kKeyEnd || kind == kKeyLeft;
}

// Until a key arrives or the left button alone goes down. A left button
// held since before the pass moved the pointer onto its row was pressed
// somewhere else: it counts only once let go and pressed again.
void WaitKeyOrNewPress() {
    do {
        PollInput();
    } while (!NewLeftPress() && KeyHit != 1);
    HideCaret();
}

// The keyboard pass; a left press hands over to the mouse pass.
void KeyboardPass(int16_t* choice, Menu* menu) {
    *choice = menu->current;
    MouseX = Narrow(menu->x + 7);
    MouseY = Narrow(menu->y + LineHeight / 2);
    Rect bar;
    for (;;) {
        if (*choice > 0) {
            MouseY = Narrow(menu->y + TextInsetY + *choice * LineHeight - 4);
            HighlightItem(choice, menu, &bar);
        }
        MoveMouse(MouseX, MouseY);
        WaitKeyOrNewPress();
        if (NewLeftPress()) {
            UsingMouse = 1;
            if (*choice > 0) {
                HighlightItem(choice, menu, &bar);
                menu->highlight = Rect{};
            }
            MousePass(choice, menu, true);
            return;
        }
        if (KeyChar == kEnter) {
            return;
        }
        if (KeyChar == 0 && IsCancelKind(KeyKind)) {
            // A bar is shown exactly when there is a choice.
            if (*choice > 0) {
                ToggleHighlight(menu);
                menu->highlight = Rect{};
            }
            *choice = -1;
            return;
        }
        if (KeyChar == 0 && KeyKind == kKeyRight) {
            return;
        }
        if (*choice > 0) {
            HighlightItem(choice, menu, &bar);
            menu->highlight = Rect{};
        }
        *choice = MenuKeyChoice(&KeyState, menu);
        if (*choice <= 0 && IsIgnoredKey(&KeyState) == 1) {
            return;
        }
        KeyHit = 0;
    }
}

}  // namespace

void InitMenu(int16_t count, Menu* menu, int16_t* status) {
    if (count > kMaxMenuItems) {
        *status = kNoMemory;
        return;
    }
    *status = kDone;
    for (int16_t i = 1; i <= count; ++i) {
        auto* buffer = static_cast<char*>(dospc::farmalloc(kMenuTextSize));
        if (buffer == nullptr) {
            // The buffers taken so far are counted so that FreeMenu gives
            // back exactly those.
            menu->itemCount = Narrow(i - 1);
            *status = kNoMemory;
            return;
        }
        buffer[0] = '\0';
        menu->itemText[i] = buffer;
        menu->itemEnabled[i] = 1;
        menu->itemHotChar[i] = 0;
        menu->itemHotScan[i] = 0;
    }
    menu->panelCount = count;
    menu->itemCount = count;
    menu->shadow = 1;
    menu->exitItem1 = -1;
    menu->exitItem2 = -1;
    menu->current = 1;
    menu->highlight = Rect{};
    menu->title[0] = '\0';
}

void FreeMenu(Menu* menu) {
    const int16_t count = menu->itemCount < kMaxMenuItems ? menu->itemCount : kMaxMenuItems;
    for (int16_t i = 1; i <= count; ++i) {
        if (menu->itemText[i] != nullptr) {
            dospc::farfree(menu->itemText[i]);
            menu->itemText[i] = nullptr;
        }
    }
}

void DrawMenu(Menu* menu, bool save) {
    using namespace dospc;
    SaveColour();
    setwritemode(COPY_PUT);
    HideMouse();
    ApplyTextJustify();
    menu->firstShown = 1;
    menu->lastShown = menu->itemCount;

    // The widest text by character count; the title wins a tie.
    const char* widest = menu->title;
    size_t widestLength = std::strlen(menu->title);
    for (int16_t i = 1; i <= ShownCount(menu); ++i) {
        const size_t length = std::strlen(ItemText(menu, i));
        if (length > widestLength) {
            widest = ItemText(menu, i);
            widestLength = length;
        }
    }
    const int16_t w = Narrow(textwidth(widest));
    SetRect(&menu->box, menu->x, menu->y, Narrow(menu->x + w + 2 * TextInsetX),
            Narrow(menu->y + menu->lastShown * LineHeight + 2 * TextInsetY));

    // The right and bottom edges are kept on the screen, the shadow counted
    // whether or not there is one. That pull never takes a box that was
    // on the screen past its left or top edge: a box too big for the
    // screen keeps its "!" box in view and runs off the other side.
    if (menu->box.right + ShadowDX > ScreenRect.right) {
        int16_t excess = Narrow(menu->box.right - ScreenRect.right + ShadowDX);
        if (menu->box.left >= ScreenRect.left && menu->box.left - excess < ScreenRect.left) {
            excess = Narrow(menu->box.left - ScreenRect.left);
        }
        menu->box.left = Narrow(menu->box.left - excess);
        menu->box.right = Narrow(menu->box.right - excess);
        menu->x = Narrow(menu->x - excess);
        menu->right = Narrow(menu->right - excess);
    }
    if (menu->box.bottom + ShadowDY > ScreenRect.bottom) {
        int16_t excess = Narrow(menu->box.bottom - ScreenRect.bottom + ShadowDY);
        if (menu->box.top >= ScreenRect.top && menu->box.top - excess < ScreenRect.top) {
            excess = Narrow(menu->box.top - ScreenRect.top);
        }
        menu->box.top = Narrow(menu->box.top - excess);
        menu->box.bottom = Narrow(menu->box.bottom - excess);
        menu->y = Narrow(menu->y - excess);
    }
    menu->right = menu->box.right;

    if (save) {
        if (menu->shadow != 0) {
            SaveAreaWithShadow(&menu->box);
        } else {
            SaveArea(&menu->box, &SaveStatus);
        }
    }
    if (menu->shadow != 0) {
        DrawShadow(&menu->box);
    }
    setcolor(WindowColour);
    FillRect(&menu->box);
    setcolor(FrameColour);
    FrameRect(&menu->box);

    for (int16_t i = menu->firstShown; i <= ShownCount(menu); ++i) {
        moveto(menu->x + TextInsetX, menu->y + TextInsetY + i * LineHeight);
        if (SameText(ItemText(menu, i), kSeparatorText) == 1) {
            moverel(-TextInsetX, -LineHeight / 2);
            setcolor(FrameColour);
            linerel(2 * TextInsetX + w, 0);
        } else {
            DrawHotText(ItemText(menu, i), HotKeyColour, TextColour);
            if (menu->itemEnabled[i] == 0) {
                DrawGreyedItem(menu, i, WindowColour);
            }
        }
    }

    if (UsingMouse == 0) {
        MouseX = menu->x;
        MouseY = Narrow(menu->y + LineHeight / 2);
        MoveMouse(MouseX, MouseY);
    }
    ShowMouse();
    RestoreColour();
}

void DrawMenuTitle(Menu* menu, bool save) {
    using namespace dospc;
    SaveColour();
    HideMouse();
    setwritemode(COPY_PUT);
    const int16_t base = Narrow(menu->y - TextInsetY);
    const int16_t top = Narrow(base - LineHeight);
    SetRect(&menu->titleBar, menu->x, top, menu->right, menu->y);

    if (save) {
        if (menu->shadow != 0) {
            SaveAreaWithShadow(&menu->titleBar);
        } else {
            SaveArea(&menu->titleBar, &SaveStatus);
        }
    }
    if (menu->shadow != 0) {
        // The strip right of the bar; the box below casts its own shadow.
        Rect strip;
        SetRect(&strip, Narrow(menu->titleBar.right + 1), Narrow(menu->titleBar.top + ShadowDY),
                Narrow(menu->titleBar.right + ShadowDX), Narrow(menu->titleBar.bottom + ShadowDY));
        setcolor(ShadowColour);
        FillRect(&strip);
    }
    setcolor(TitleBarColour);
    FillRect(&menu->titleBar);

    moveto(menu->x, base);
    setcolor(TitleGlyphColour);
    outtext(kCancelGlyph);
    const int16_t glyphEnd = Narrow(getx());

    setcolor(TitleTextColour);
    moveto(menu->x + ((menu->right - menu->x) - textwidth(menu->title)) / 2 + 1, base);
    outtext(menu->title);

    setcolor(TitleGlyphColour);
    moveto(menu->right - CharWidth, base);
    outtext(kDragGlyph);

    SetRect(&menu->dragBox, Narrow(menu->right - CharWidth), top, menu->right, menu->y);
    SetRect(&menu->cancelBox, menu->x, top, glyphEnd, menu->y);
    setcolor(FrameColour);
    FrameRect(&menu->dragBox);
    FrameRect(&menu->cancelBox);
    line(glyphEnd, top, menu->right - CharWidth, top);

    ShowMouse();
    RestoreColour();
}

int16_t MenuRowAt(const Menu* menu, int16_t y) {
    const int rowTop = menu->y + TextInsetY;
    int16_t row = 0;
    for (int16_t i = menu->firstShown; i <= ShownCount(menu); ++i) {
        if (ItemSelectable(i, menu) == 1 && rowTop + (i - 1) * LineHeight <= y &&
            y <= rowTop + i * LineHeight) {
            row = i;
        }
    }
    return row;
}

void TrackMenu(int16_t* choice, Menu* menu) {
    menu->x = menu->box.left;
    menu->y = menu->box.top;
    *choice = -1;
    if (UsingMouse == 0) {
        KeyboardPass(choice, menu);
    } else {
        MousePass(choice, menu, false);
    }
    if (*choice > 0) {
        menu->current = *choice;
    }
}

void RunMenu(Menu* menu, int16_t* choice, bool titleActive) {
    SaveColour();
    dospc::setwritemode(dospc::COPY_PUT);
    for (;;) {
        if (UsingMouse == 0) {
            TrackMenu(choice, menu);
            ReadPointer();
            // Only a press made during the pass hands over to the mouse.
            if (!NewLeftPress()) {
                RestoreColour();
                return;
            }
            UsingMouse = 1;
            KeyHit = 0;
        }
        const bool hasTitle = menu->title[0] != '\0';
        *choice = 0;
        bool ended = false;
        KeyHit = 0;
        ReadPointer();
        for (;;) {
            PollInput();
            bool pressed = MouseButtons == 1;
            if (KeyHit == 1) {
                UsingMouse = 0;
                break;
            }
            if (titleActive && hasTitle && PointerIn(&menu->titleBar) &&
                !PointerIn(&menu->cancelBox) && pressed) {
                DragMenu(menu);
                pressed = false;
                if (KeyHit == 1) {
                    ended = true;
                    KeyHit = 0;
                }
            } else if (PointerIn(&menu->box) && pressed) {
                // A pass without a pick has taken its bar off already.
                TrackMenu(choice, menu);
            } else if (hasTitle && PointerIn(&menu->cancelBox) && pressed) {
                *choice = -1;
                ended = true;
                HideMouse();
                Beep(kCancelBeepHz, kCancelBeepMs);
                for (int flash = 0; flash < kCancelFlashes; ++flash) {
                    InvertRect(&menu->cancelBox);
                    Delay(kCancelFlashMs);
                }
                ShowMouse();
            } else if (MouseButtons != 0) {
                ended = true;
            }
            if (UsingMouse == 0) {
                break;
            }
            if (*choice > 0 || ended) {
                RestoreColour();
                return;
            }
        }
    }
}

void PlaceSubMenu(const Menu* parent, Menu* sub) {
    sub->x = parent->highlight.right;
    sub->y = Narrow(parent->highlight.top - TextInsetY);
    if (UsingMouse == 0) {
        KeyHit = 0;
        MouseX = Narrow(sub->x + 7);
        MouseY = Narrow(sub->y + TextInsetY + LineHeight / 2);
        MoveMouse(MouseX, MouseY);
    }
}

void DragMenu(Menu* menu) {
    using namespace dospc;
    SaveColour();
    setwritemode(COPY_PUT);
    // A save under the menu may have failed unnoticed: only areas that are
    // the menu's own come back, and only those are saved again.
    const Rect titleArea = SavedRectOf(&menu->titleBar, menu->shadow != 0);
    const Rect boxArea = SavedRectOf(&menu->box, menu->shadow != 0);
    const bool titleSaved = GiveBackAreaOf(&titleArea);
    const bool boxSaved = GiveBackAreaOf(&boxArea);
    setwritemode(XOR_PUT);
    setcolor(TextColour);

    Rect r = menu->box;
    r.top = Narrow(r.top - (LineHeight + TextInsetY));
    if (menu->shadow != 0) {
        r.right = Narrow(r.right + ShadowDX);
        r.bottom = Narrow(r.bottom + ShadowDY);
    }
    DragOutline(&r, MouseX, MouseY);
    if (menu->shadow != 0) {
        r.right = Narrow(r.right - ShadowDX);
        r.bottom = Narrow(r.bottom - ShadowDY);
    }
    r.top = Narrow(r.top + LineHeight + TextInsetY);
    menu->box = r;
    menu->x = r.left;
    menu->y = r.top;

    setwritemode(COPY_PUT);
    DrawMenu(menu, boxSaved);
    DrawMenuTitle(menu, titleSaved);
    RestoreColour();
}

}  // namespace toolkit
