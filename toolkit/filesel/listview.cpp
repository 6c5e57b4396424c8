// The file list view.
#include "toolkit/filesel/listview.h"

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
#include "toolkit/widgets/menus.h"
#include "toolkit/widgets/textbox.h"

namespace toolkit {

namespace {

// A rectangle no point lies in.
constexpr Rect kNoRect{0, 0, -1, -1};

// The percentages of the thumb. The position is worked out in 32 bits: past
// entry 328, (top - 1) * 100 no longer fits 16.
void RefreshThumbSize(ScrollBar* bar, const FileList* list) {
    bar->thumbSize = int32_t{list->rows} * 100 / list->count;
}
void RefreshThumbPosition(ScrollBar* bar, const FileList* list) {
    bar->thumbPosition = (int32_t{list->top} - 1) * 100 / list->count;
}

bool IsPagingKey(uint16_t kind) {
    return kind == kKeyPgUp || kind == kKeyPgDn || kind == kKeyHome || kind == kKeyEnd;
}

// Keys the view hands back: Ctrl+Enter's line feed, Esc and extended keys,
// and control characters other than Enter's carriage return.
bool IsDialogKey(uint8_t c) {
    return c == 10 || c == 0 || (c >= 1 && c <= 12) || (c >= 14 && c <= 26);
}

void ClearRowsBox(const Menu* menu) {
    HideMouse();
    dospc::setcolor(WindowColour);
    FillRect(&menu->box);
    ShowMouse();
}

void RedrawBar(ScrollBar* bar) {
    DrawTrough(&bar->trough);
    PlaceThumb(&bar->trough, &bar->thumb, bar->thumbPosition, bar->thumbSize);
}

void DrawRowTick(const Menu* menu, int16_t row, uint8_t ticked) {
    DrawTick(menu->box.left + TextInsetX, menu->box.top + TextInsetY + row * LineHeight,
             ticked ? TickColour : WindowColour);
}

}  // namespace

uint16_t LongestEntry(const FileList* list) {
    uint16_t longest = 0;
    for (int16_t i = 1; i <= list->count; ++i) {
        const auto length = static_cast<uint16_t>(std::strlen(list->text[i]));
        if (length > longest) longest = length;
    }
    return longest;
}

void DrawTick(int16_t x, int16_t y, int16_t colour) {
    dospc::setwritemode(dospc::COPY_PUT);
    dospc::setcolor(colour);
    dospc::line(x - 15, y - LineHeight / 2, x - 13, y);
    dospc::line(x - 13, y, x, y - LineHeight);
}

namespace {

// The framed box with its header lines, wide enough for entries of
// `longest` characters and at least `width` pixels, and tall enough for
// `rows`; track is where the rows and the scroll bar go.
void DrawListBox(int16_t x, int16_t y, const char* line1, const char* line2, uint8_t save,
                 uint16_t longest, int16_t rows, bool scroll, int16_t width, Rect* box, Rect* track,
                 int16_t* h) {
    const bool hasLine1 = line1 != nullptr && line1[0] != '\0';
    const bool hasLine2 = line2 != nullptr && line2[0] != '\0';
    *h = Narrow((hasLine1 ? 2 * TextInsetY + LineHeight : 0) + (hasLine2 ? LineHeight : 0));
    int32_t right = x + 2 * TextInsetX + longest * CharWidth + 16;
    for (const char* line : {line1, line2}) {
        if (line == nullptr) continue;
        const int width = dospc::textwidth(line);
        if (width > right - x) right = x + width + TextInsetX;
    }
    const int32_t rowsBottom = y + *h + 3 * TextInsetY + rows * LineHeight;
    SetRect(track, x, Narrow(y + *h + TextInsetY), Narrow(right), Narrow(rowsBottom));
    right += TextInsetX + (scroll ? kScrollBarWidth + 1 : 0);
    if (right < x + width) right = x + width;
    SetRect(box, x, y, Narrow(right), Narrow(rowsBottom + TextInsetY + 1));

    if (save) SaveArea(box, &SaveStatus);
    dospc::setwritemode(dospc::COPY_PUT);
    dospc::setcolor(WindowColour);
    FillRect(box);
    dospc::setcolor(FrameColour);
    FrameRect(box);

    if (hasLine1) {
        // The header keeps the place of the dialog's first view when the box
        // is drawn again after widgets that leave another justification
        // (menus left-bottom, the key legend left-centre); the rows' menu
        // sets its own next.
        dospc::settextjustify(dospc::LEFT_TEXT, dospc::TOP_TEXT);
        dospc::moveto(box->left, box->top);
        TextLine(line1, box, 2, &SaveStatus);
        if (hasLine2) {
            dospc::moveto(box->left, box->top + 2 * LineHeight);
            TextLine(line2, box, 2, &SaveStatus);
        }
    }
}

}  // namespace

void OpenFileListView(int16_t x, int16_t y, Menu* menu, FileList* list, const char* line1,
                      const char* line2, uint8_t save, int16_t rows, Rect* box, ScrollBar* bar) {
    if (list->count < 1) {
        // The percentages divide by the count; there is nothing to show.
        SetRect(box, x, y, x, y);
        list->rows = 0;
        return;
    }
    HideMouse();
    list->rows = rows;
    RefreshThumbSize(bar, list);
    RefreshThumbPosition(bar, list);
    const bool scroll = list->count > rows;
    if (!scroll) rows = list->count;
    list->rows = rows;

    Rect track;
    int16_t h = 0;
    DrawListBox(x, y, line1, line2, save, LongestEntry(list), rows, scroll, 0, box, &track, &h);
    bar->box = *box;
    if (scroll) {
        BuildScrollBar(&track, bar);
    } else {
        bar->trough = kNoRect;
        bar->upBox = kNoRect;
        bar->downBox = kNoRect;
        bar->thumb = kNoRect;
    }
    InitMenu(rows, menu, &SaveStatus);
    // Without all its buffers the rows menu cannot be used; the box stays
    // empty and the menu's item count tells the caller.
    if (SaveStatus == 0) {
        ShowListRows(menu, list, Narrow(x + kTickColumnWidth), Narrow(y + TextInsetY + h), rows,
                     list->top, 0);
    }
    ShowMouse();
}

void OpenEmptyListView(int16_t x, int16_t y, const char* line1, const char* line2, uint8_t save,
                       int16_t width, Rect* box) {
    HideMouse();
    Rect track;
    int16_t h = 0;
    DrawListBox(x, y, line1, line2, save, 0, 0, false, width, box, &track, &h);
    ShowMouse();
}

void ShowListRows(Menu* menu, const FileList* list, int16_t x, int16_t y, int16_t rows, int16_t top,
                  uint8_t filtered) {
    if (menu->itemCount < rows) return;  // a record InitMenu could not fill
    menu->x = x;
    menu->y = y;
    for (int16_t j = 1; j <= rows; ++j) {
        const int16_t e = Narrow(top + j - 1);
        const bool listed = e >= 1 && e <= list->count;
        std::strncpy(menu->itemText[j], listed ? list->text[e] : "", kMenuTextMax);
        menu->itemText[j][kMenuTextMax] = '\0';
        if (filtered) menu->itemEnabled[j] = listed && list->locked[e] ? 0 : 1;
    }
    menu->shadow = 0;
    // The menu's outline would show inside the list box.
    const int16_t frame = FrameColour;
    FrameColour = WindowColour;
    DrawMenu(menu, false);
    FrameColour = frame;
    HideMouse();
    for (int16_t j = 1; j <= rows; ++j) {
        const int16_t e = Narrow(top + j - 1);
        DrawRowTick(menu, j, e >= 1 && e <= list->count ? list->ticked[e] : 0);
    }
    ShowMouse();
}

void PollFileList(Menu* menu, FileList* list, ScrollBar* bar, uint8_t scroll, uint8_t filtered,
                  int16_t* result) {
    const int16_t rows = list->rows;
    bar->pageStep = rows;
    if (!KeyHit) {
        ReadPointer();
        if (!PointInRect(MouseX, MouseY, &bar->box) && !PointInRect(MouseX, MouseY, &bar->trough) &&
            !PointInRect(MouseX, MouseY, &bar->upBox) &&
            !PointInRect(MouseX, MouseY, &bar->downBox)) {
            *result = kListOutside;
            return;
        }
    }
    *result = kListNothingPicked;
    if (list->count < 1) return;
    RefreshThumbSize(bar, list);
    RefreshThumbPosition(bar, list);
    if (list->top < 1) list->top = 1;
    if (scroll && list->top > list->count - rows + 1) {
        list->top = Narrow(list->count - rows + 1);
    }
    RefreshThumbPosition(bar, list);

    // A pass with a key works by keys and ends in mouse mode, whichever way
    // it ends. A pass without one works by mouse, whatever the keys of a
    // pop-up before it left: a keyboard pass would pull the pointer onto the
    // highlighted row and take the press there.
    const bool keyPass = KeyHit != 0;
    UsingMouse = keyPass ? 0 : 1;
    int16_t choice = -1;
    TrackMenu(&choice, menu);
    if (KeyHit && KeyKind == kKeyRight) ToggleHighlight(menu);
    if (KeyHit && !IsPagingKey(KeyKind) && IsDialogKey(KeyChar)) {
        UsingMouse = 1;
        *result = kListKeyForDialog;
        return;
    }
    if (choice > 0 && menu->itemEnabled[choice] == 1) {
        ToggleHighlight(menu);
        menu->current = choice;
        const int16_t e = Narrow(list->top + choice - 1);
        list->ticked[e] = static_cast<uint8_t>(1 - list->ticked[e]);
        HideMouse();
        DrawRowTick(menu, choice, list->ticked[e]);
        ShowMouse();
        *result = e;
    }
    if (KeyHit && IsPagingKey(KeyKind)) {
        int16_t& top = list->top;
        const int16_t count = list->count;
        switch (KeyKind) {
            case kKeyPgDn:
                top = count - 2 * rows + 1 >= top ? Narrow(top + rows) : Narrow(count - rows + 1);
                break;
            case kKeyPgUp:
                top = top - rows >= 1 ? Narrow(top - rows) : 1;
                break;
            case kKeyHome:
                top = 1;
                break;
            default:
                top = Narrow(count + 1 - rows);
                break;
        }
        RefreshThumbPosition(bar, list);
        ClearRowsBox(menu);
        if (scroll) RedrawBar(bar);
        ShowListRows(menu, list, menu->x, menu->y, rows, top, filtered);
    }
    if (keyPass) UsingMouse = 1;

    if (scroll && MouseButtons != 0 && !PointInRect(MouseX, MouseY, &menu->box)) {
        int16_t step = 0;
        uint8_t dragged = 0;
        uint8_t notMine = 0;
        uint8_t outside = 0;
        uint8_t inside = 0;
        PollScrollBar(bar, &step, &dragged, &notMine, &outside, &inside);
        if (notMine) {
            *result = kListKeyNotForBar;
        } else if (outside) {
            *result = kListOutside;
        } else if (!inside) {
            *result = kListBarHandled;
        }
        int16_t& top = list->top;
        const int16_t count = list->count;
        const int16_t topBefore = top;
        if (dragged) {
            top = Narrow(int32_t{count} * bar->thumbPosition / 100);
            if (bar->thumb.bottom == bar->trough.bottom) {
                top = Narrow(count - rows + 1);
                bar->thumbPosition = 100;
            }
            if (top <= 0) top = 1;
        }
        if (step != 0 && top + step > 0 && top + step + rows - 1 <= count) {
            top = Narrow(top + step);
            if (top + step + rows - 1 > count) top = Narrow(count - rows + 1);
            RefreshThumbPosition(bar, list);
        }
        // A held press steps only now and then (see PollScrollBar); the
        // passes in between report no step, and redrawing the window on each
        // of them would make it flicker.
        if (dragged || step != 0 || top != topBefore) {
            RedrawBar(bar);
            ClearRowsBox(menu);
            ShowListRows(menu, list, menu->x, menu->y, rows, top, filtered);
        }
        MouseButtons = 0;
        KeyHit = 0;
    }
}

}  // namespace toolkit
