#include "toolkit/widgets/lineedit.h"

#include <cstring>

#include "dospc/graphics/graphics.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/graphics.h"
#include "toolkit/core/input.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/status.h"

namespace toolkit {
namespace {

constexpr uint8_t kBackspace = 8;
constexpr int8_t kLastControlChar = 26;
constexpr uint8_t kFirstPrintable = 27;
constexpr uint8_t kLastPrintable = 127;
constexpr int16_t kEscPauseMs = 375;
constexpr int kTextSize = EditTextMax + 1;

int16_t S16(int value) {
    return static_cast<int16_t>(value);
}

// Keys the editor handles itself besides characters and Backspace.
bool IsEditingKind(uint16_t kind) {
    return kind == kKeyHome || kind == kKeyEnd || kind == kKeyDel || kind == kKeyEsc ||
           kind == kKeyIns || kind == kKeyLeft || kind == kKeyRight;
}

void CopyBounded(char* target, const char* source) {
    std::strncpy(target, source, EditTextMax);
    target[EditTextMax] = '\0';
}

void DrawTextAt(int16_t x, int16_t y, const char* text, int16_t colour) {
    dospc::setcolor(colour);
    dospc::moveto(x, y);
    dospc::outtext(text);
}

// Removes the character at index (0-based), if there is one.
void RemoveAt(char* text, size_t index) {
    const size_t length = std::strlen(text);
    if (index < length) {
        std::memmove(text + index, text + index + 1, length - index);
    }
}

struct Editor {
    int16_t x = 0;
    int16_t y = 0;  // the text's base line
    int16_t maxLen = 1;
    int16_t fill = 0;
    int16_t pen = 0;
    char* text = nullptr;
    char drawn[kTextSize] = {};

    // The text as last drawn is erased in the fill colour, then the current
    // one drawn in the pen colour.
    void Redraw() {
        HideMouse();
        DrawTextAt(x, y, drawn, fill);
        DrawTextAt(x, y, text, pen);
        ShowMouse();
        CopyBounded(drawn, text);
    }
};

}  // namespace

void PlaceCaret(int16_t x, int16_t y, int16_t col) {
    HideCaret();
    CaretX = S16(x + (col - 1) * CharWidth);
    CaretY = y;
    dospc::moveto(CaretX, CaretY);
}

void EditLine(int16_t x, int16_t y, int16_t padX, int16_t padY, int16_t maxLen, bool insert,
              char* text, int16_t fill, int16_t pen, bool bevel) {
    using namespace dospc;
    // The working copies hold EditTextMax characters; so do the field and the text.
    if (maxLen > EditTextMax) maxLen = EditTextMax;
    if (maxLen < 1) maxLen = 1;
    if (std::strlen(text) > static_cast<size_t>(EditTextMax)) text[EditTextMax] = '\0';

    setwritemode(COPY_PUT);
    settextjustify(TextJustify.horizontal, TextJustify.vertical);
    CaretVertical = insert ? 1 : 0;
    char entry[kTextSize];
    CopyBounded(entry, text);
    Editor editor;
    editor.maxLen = maxLen;
    editor.fill = fill;
    editor.pen = pen;
    editor.text = text;
    CopyBounded(editor.drawn, text);

    Rect field;
    SetRect(&field, S16(x - padX), S16(y - padY), S16(x + padX + maxLen * CharWidth),
            S16(y + padY + LineHeight));
    HideMouse();
    setcolor(fill);
    FillRect(&field);
    ShowMouse();
    y = S16(y + LineHeight);
    editor.x = x;
    editor.y = y;
    if (bevel) {
        Rect outer;
        Bevel(EditBevelWidth, BevelShadeColour, BevelLightColour, -1, &field, &outer);
        HideMouse();
        setwritemode(COPY_PUT);
        setcolor(fill);
        FillRect(&field);
        ShowMouse();
    }
    HideMouse();
    DrawTextAt(x, y, text, pen);
    ShowMouse();
    CaretOn = 1;
    int16_t col = 1;
    bool done = false;
    bool first = true;

    for (;;) {
        PlaceCaret(x, y, col);
        KeyHit = 0;
        KeyKind = 0;
        WaitInput(1);
        if (MouseButtons != 0) {
            break;
        }
        if (KeyChar != kBackspace && static_cast<int8_t>(KeyChar) <= kLastControlChar &&
            !IsEditingKind(KeyKind)) {
            break;  // the key stays in KeyState for the caller
        }
        if (KeyChar >= kFirstPrintable && KeyChar <= kLastPrintable) {
            const char ch = static_cast<char>(KeyChar);
            if (first) {
                text[0] = '\0';
            }
            const size_t now = std::strlen(text);
            const size_t at =
                static_cast<size_t>(col - 1) < now ? static_cast<size_t>(col - 1) : now;
            if (insert) {
                if (now < static_cast<size_t>(maxLen)) {
                    std::memmove(text + at + 1, text + at, now - at + 1);
                    text[at] = ch;
                }
            } else if (col <= maxLen) {
                if (now < static_cast<size_t>(col)) {
                    text[now] = ch;
                    text[now + 1] = '\0';
                } else {
                    text[col - 1] = ch;
                }
            }
            editor.Redraw();
            col = S16(col + 1 > maxLen ? maxLen : col + 1);
        } else if (KeyChar == kBackspace && col > 1) {
            col = S16(col - 1);
            RemoveAt(text, static_cast<size_t>(col - 1));
            editor.Redraw();
        }

        HideMouse();
        bool mouseShown = false;
        switch (KeyKind) {
            case kKeyRight:
                if (col < maxLen && std::strlen(text) >= static_cast<size_t>(col))
                    col = S16(col + 1);
                break;
            case kKeyLeft:
                if (col > 1) col = S16(col - 1);
                break;
            case kKeyHome:
                col = 1;
                break;
            case kKeyEnd: {
                const int end = static_cast<int>(std::strlen(text)) + 1;
                col = S16(end > maxLen ? maxLen : end);
                break;
            }
            case kKeyIns:
                HideCaret();
                insert = !insert;
                CaretVertical = insert ? 1 : 0;
                break;
            case kKeyDel:
                if (static_cast<size_t>(col - 1) < std::strlen(text)) {
                    RemoveAt(text, static_cast<size_t>(col - 1));
                    editor.Redraw();
                }
                break;
            case kKeyEsc:
                DrawTextAt(x, y, editor.drawn, fill);
                std::strcpy(text, entry);
                DrawTextAt(x, y, text, pen);
                CopyBounded(editor.drawn, text);
                col = 1;
                done = true;
                ShowMouse();
                mouseShown = true;
                Delay(kEscPauseMs);
                break;
            default:
                break;
        }
        if (!mouseShown) {
            ShowMouse();
        }
        first = false;
        if (done) {
            break;
        }
    }
    CaretOn = 0;
    HideCaret();
}

void PromptBox(const char* prompt, char* text, const char* initial) {
    using namespace dospc;
    settextjustify(TextJustify.horizontal, TextJustify.vertical);
    setwritemode(COPY_PUT);
    const size_t promptLength = std::strlen(prompt);
    const int w = promptLength > std::strlen(initial) ? textwidth(prompt) + 2 * TextInsetX
                                                      : textwidth(initial) + TextInsetX;
    const int cx = ScreenRect.right / 3;
    const int cy = ScreenRect.bottom / 3;
    Rect box;
    SetRect(&box, S16(cx - TextInsetX), S16(cy), S16(cx + w),
            S16(cy + 2 * LineHeight + 2 * TextInsetY));
    const int16_t depth = SaveDepth;
    SaveAreaWithShadow(&box);
    HideMouse();
    DrawShadow(&box);
    setcolor(WindowColour);
    FillRect(&box);
    setcolor(FrameColour);
    FrameRect(&box);
    DrawTextAt(S16(cx), S16(cy + LineHeight), prompt, TextColour);
    ShowMouse();

    if (text != initial) {
        char copy[kTextSize];
        CopyBounded(copy, initial);
        std::strcpy(text, copy);
    } else if (std::strlen(text) > static_cast<size_t>(EditTextMax)) {
        text[EditTextMax] = '\0';
    }
    const size_t textLength = std::strlen(text);
    const size_t n = textLength > promptLength ? textLength : promptLength;
    WaitWhileButtons(1);
    EditLine(S16(cx), S16(cy + LineHeight), 2, 0,
             S16(n > static_cast<size_t>(EditTextMax) ? EditTextMax : n), true, text, WindowColour,
             TextColour, false);
    KeyHit = 0;
    // Nothing to give back when the box could not be saved; the area below
    // is the caller's.
    RestoreToDepth(depth);
    WaitWhileButtons(1);
}

}  // namespace toolkit
