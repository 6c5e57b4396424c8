/*
 * Edits one line of text in the caller's buffer, either in a bare field or inside a framed prompt
 * box. EditLine counts the caret column from 1 over the whole text, while Editor holds the part of
 * it that the field shows. Each pass places the caret, waits for input, changes the text and lets
 * Follow scroll and redraw. A mouse button, Esc or a control key the editor does not handle ends
 * the loop, and Esc also puts the entry text back. PromptBox saves the screen below its box, runs
 * EditLine in it and restores the screen.
 */
#include "toolkit/widgets/lineedit.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dospc/graphics/graphics.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/graphics.h"
#include "toolkit/core/input.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/narrow.h"
#include "toolkit/shared/status.h"

namespace toolkit {
namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLastControlChar = 26;
constexpr int16_t kEscPauseMs = 375;

// Keys the editor handles itself besides characters and Backspace.
bool IsEditingKind(uint16_t kind) {
    // These kinds can come with KeyChar 0, which EditLine would otherwise take as a control key
    // that ends the edit. Up, Down, PgUp and PgDn are not listed, so they do end it.
    return kind == kKeyHome || kind == kKeyEnd || kind == kKeyDel || kind == kKeyEsc ||
           kind == kKeyIns || kind == kKeyLeft || kind == kKeyRight;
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
        // The count takes in the terminating zero: removing index 1 from "abcd" moves the three
        // bytes "cd" and zero, giving "acd".
        std::memmove(text + index, text + index + 1, length - index);
    }
}

// The text stays the caller's and must be set before any method runs. The drawn string has to
// match what is on the screen, since erasing means drawing that same string in the fill colour.
struct Editor {
    int16_t x = 0;
    int16_t y = 0;  // the text's base line
    size_t columns = 1;
    size_t maxLen = 1;
    int16_t fill = 0;
    int16_t pen = 0;
    char* text = nullptr;
    size_t first = 0;   // the first character shown
    std::string drawn;  // the characters shown, as last drawn

    std::string Shown() const {
        const size_t length = std::strlen(text);
        // Deleting can leave first at or past the end; without this test length - first would wrap
        // to a huge unsigned count.
        if (first >= length) return {};
        return std::string(text + first, std::min(columns, length - first));
    }

    // The characters shown as last drawn are erased in the fill colour, then
    // the current ones drawn in the pen colour.
    void Redraw() {
        const std::string now = Shown();
        HideMouse();
        DrawTextAt(x, y, drawn.c_str(), fill);
        DrawTextAt(x, y, now.c_str(), pen);
        ShowMouse();
        drawn = now;
    }

    // Scrolls the text so that the caret before column col (from 1) shows
    // and the field holds as much of the text as it can; redraws what changed.
    void Follow(int16_t col) {
        // The furthest column the caret can take is one past the text, but at most maxLen. With 14
        // characters, maxLen 20 and 10 columns it is 15, so first may be at most 5; going to the
        // end then shows nine characters and a free cell for the caret.
        const size_t lastCol = std::min(std::strlen(text) + 1, maxLen);
        first = lastCol > columns ? std::min(first, lastCol - columns) : 0;
        const auto at = static_cast<size_t>(col);
        if (at - 1 < first) first = at - 1;
        if (at > first + columns) first = at - columns;
        if (Shown() != drawn) Redraw();
    }
};

}  // namespace

void PlaceCaret(int16_t x, int16_t y, int16_t col) {
    HideCaret();
    // Here col counts from the field's left edge, not from the start of the text, and each
    // character is taken to be CharWidth wide: x 100, width 8 and col 3 give 116.
    CaretX = Narrow(x + (col - 1) * CharWidth);
    CaretY = y;
    dospc::moveto(CaretX, CaretY);
}

// On entry y is the top of the text row. The buffer needs room for maxLen characters, after its
// limiting to kEditTextMax, and the terminating zero. A columns value below 1 asks for a field as
// wide as maxLen.
void EditLine(int16_t x, int16_t y, int16_t padX, int16_t padY, int16_t maxLen, bool insert,
              char* text, int16_t fill, int16_t pen, bool bevel, int16_t columns) {
    using namespace dospc;
    if (maxLen > kEditTextMax) maxLen = kEditTextMax;
    if (maxLen < 1) maxLen = 1;
    if (std::strlen(text) > static_cast<size_t>(kEditTextMax)) text[kEditTextMax] = '\0';
    if (columns < 1) columns = maxLen;
    // The field ends where the screen does; a longer text scrolls in it.
    const int room = (ScreenRect.right - padX - x) / (CharWidth > 0 ? CharWidth : 1);
    // With the right edge at 639, padX 2, x 500 and CharWidth 8, room is 137 / 8 = 17 columns.
    if (columns > room) columns = Narrow(room);
    if (columns < 1) columns = 1;

    setwritemode(COPY_PUT);
    settextjustify(TextJustify.horizontal, TextJustify.vertical);
    CaretVertical = insert ? 1 : 0;
    // Taken after the cut to kEditTextMax, so Esc brings back the text as shortened.
    const std::string entry = text;
    Editor editor;
    editor.columns = static_cast<size_t>(columns);
    editor.maxLen = static_cast<size_t>(maxLen);
    editor.fill = fill;
    editor.pen = pen;
    editor.text = text;

    Rect field;
    SetRect(&field, Narrow(x - padX), Narrow(y - padY), Narrow(x + padX + columns * CharWidth),
            Narrow(y + padY + LineHeight));
    HideMouse();
    setcolor(fill);
    FillRect(&field);
    ShowMouse();
    // The field was laid out from the top of the row; from here y is the bottom, because
    // TextJustify places text by its lower edge.
    y = Narrow(y + LineHeight);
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
    editor.drawn = editor.Shown();
    HideMouse();
    DrawTextAt(x, y, editor.drawn.c_str(), pen);
    ShowMouse();
    CaretOn = 1;
    int16_t col = 1;
    bool done = false;
    // True for the first key only: a character typed then replaces the whole text, while any other
    // editing key keeps it for changing.
    bool first = true;

    for (;;) {
        PlaceCaret(x, y, Narrow(col - static_cast<int>(editor.first)));
        // KeyChar is not cleared here. The button test comes before it is read, so a click cannot
        // repeat an old character.
        KeyHit = 0;
        KeyKind = 0;
        WaitInput(1);
        if (MouseButtons != 0) {
            break;
        }
        // Characters 128 to 255 are code page 437 letters (é from the host
        // keyboard), typed like the others.
        if (KeyChar != kBackspace && KeyChar <= kLastControlChar && !IsEditingKind(KeyKind)) {
            break;  // the key stays in KeyState for the caller
        }
        if (KeyChar > kLastControlChar) {
            const char ch = static_cast<char>(KeyChar);
            if (first) {
                text[0] = '\0';
            }
            const size_t now = std::strlen(text);
            const size_t at =
                static_cast<size_t>(col - 1) < now ? static_cast<size_t>(col - 1) : now;
            if (insert) {
                // A full text drops the character. Otherwise the tail moves up one place together
                // with its terminating zero.
                if (now < static_cast<size_t>(maxLen)) {
                    std::memmove(text + at + 1, text + at, now - at + 1);
                    text[at] = ch;
                }
            } else if (col <= maxLen) {
                // At the end of the text the character is appended, elsewhere it overwrites: with
                // "abc", col 4 writes text[3] and a new zero, col 2 replaces the b. As now < col
                // <= maxLen, the zero lands at text[maxLen] at the furthest.
                if (now < static_cast<size_t>(col)) {
                    text[now] = ch;
                    text[now + 1] = '\0';
                } else {
                    text[col - 1] = ch;
                }
            }
            // In a text of maxLen characters the caret rests on the last one, never beyond it.
            col = Narrow(col + 1 > maxLen ? maxLen : col + 1);
            editor.Follow(col);
        } else if (KeyChar == kBackspace && col > 1) {
            // The caret steps back first, then the character it now stands on goes: "abc" at col 3
            // becomes "ac" at col 2.
            col = Narrow(col - 1);
            RemoveAt(text, static_cast<size_t>(col - 1));
            editor.Follow(col);
        }

        HideMouse();
        // Esc shows the pointer before its pause. The flag prevents a second ShowMouse, which
        // would leave the unclamped show count one too high.
        bool mouseShown = false;
        switch (KeyKind) {
            case kKeyRight:
                // The caret may go one place past the last character: in "abc" it moves from 3 to
                // 4 and stops there.
                if (col < maxLen && std::strlen(text) >= static_cast<size_t>(col))
                    col = Narrow(col + 1);
                editor.Follow(col);
                break;
            case kKeyLeft:
                if (col > 1) col = Narrow(col - 1);
                editor.Follow(col);
                break;
            case kKeyHome:
                col = 1;
                editor.Follow(col);
                break;
            case kKeyEnd: {
                const int end = static_cast<int>(std::strlen(text)) + 1;
                col = Narrow(end > maxLen ? maxLen : end);
                editor.Follow(col);
                break;
            }
            case kKeyIns:
                // The caret is hidden before CaretVertical changes its shape.
                HideCaret();
                insert = !insert;
                CaretVertical = insert ? 1 : 0;
                break;
            case kKeyDel:
                if (static_cast<size_t>(col - 1) < std::strlen(text)) {
                    RemoveAt(text, static_cast<size_t>(col - 1));
                    editor.Follow(col);
                }
                break;
            case kKeyEsc:
                // The old characters must be erased before drawn is replaced, or nothing would
                // tell which ones to remove.
                DrawTextAt(x, y, editor.drawn.c_str(), fill);
                std::memcpy(text, entry.c_str(), entry.size() + 1);
                editor.first = 0;
                editor.drawn = editor.Shown();
                DrawTextAt(x, y, editor.drawn.c_str(), pen);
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

void PromptBox(const char* prompt, char* text, const char* initial, int16_t maxLen) {
    using namespace dospc;
    settextjustify(TextJustify.horizontal, TextJustify.vertical);
    setwritemode(COPY_PUT);
    // A copy first: text and initial may be one buffer.
    std::string start = initial;
    const size_t promptLength = std::strlen(prompt);
    const size_t widest = std::max(start.size(), promptLength);
    // Without a limit from the caller, the longer of prompt and initial text sets it: 12 and 8
    // characters allow 12.
    if (maxLen < 1) maxLen = Narrow(std::min<size_t>(widest, kEditTextMax));
    if (maxLen > kEditTextMax) maxLen = kEditTextMax;
    if (start.size() > static_cast<size_t>(maxLen)) start.resize(static_cast<size_t>(maxLen));
    int w = promptLength > start.size() ? textwidth(prompt) + 2 * TextInsetX
                                        : textwidth(start.c_str()) + TextInsetX;
    int cx = ScreenRect.right / 3;
    const int cy = ScreenRect.bottom / 3;
    // A wide box moves left, then narrows, so that it and its shadow stay
    // on the screen; the field then shows part of the text.
    int16_t columns = Narrow(widest);
    const int lastRight = ScreenRect.right - ShadowDX;
    if (cx + w > lastRight) {
        // With a right edge of 639 and inset 10, lastRight is 634. A w of 500 moves cx from 213 to
        // 134 and fits; a w of 700 stops cx at 10 and is cut to 624, which leaves 76 columns of 8
        // pixels.
        cx = std::max(lastRight - w, ScreenRect.left + TextInsetX);
        if (cx + w > lastRight) {
            w = lastRight - cx;
            columns = Narrow((w - TextInsetX) / CharWidth);
        }
    }
    Rect box;
    SetRect(&box, Narrow(cx - TextInsetX), Narrow(cy), Narrow(cx + w),
            Narrow(cy + 2 * LineHeight + 2 * TextInsetY));
    // Read before the save, which may take a slot.
    const int16_t depth = SaveDepth;
    SaveAreaWithShadow(&box);
    HideMouse();
    DrawShadow(&box);
    setcolor(WindowColour);
    FillRect(&box);
    setcolor(FrameColour);
    FrameRect(&box);
    DrawTextAt(Narrow(cx), Narrow(cy + LineHeight), prompt, TextColour);
    ShowMouse();

    std::memcpy(text, start.c_str(), start.size() + 1);
    // EditLine ends as soon as it sees a button down, so one still held from before would close
    // the box at once.
    WaitWhileButtons(1);
    EditLine(Narrow(cx), Narrow(cy + LineHeight), 2, 0, maxLen, true, text, WindowColour, TextColour,
             false, columns);
    // The key that ended the edit counts as consumed, so the caller does not find it waiting.
    KeyHit = 0;
    // Nothing to give back when the box could not be saved; the area below
    // is the caller's.
    RestoreToDepth(depth);
    WaitWhileButtons(1);
}

}  // namespace toolkit
