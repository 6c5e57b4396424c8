/*
 * Gathers keyboard and mouse state into shared variables and keeps the caret blinking. PollInput
 * does one round: hook, mouse, key, caret, hook; WaitInput repeats it. KeyHit is a latch: once it
 * is 1, nothing more is read until the caller clears it. The caret is drawn by XOR, and CaretShown
 * records whether it is on the screen.
 */
#include "toolkit/core/input.h"

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/graphics.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/metrics.h"

namespace toolkit {
namespace {

constexpr uint8_t kEscChar = 27;
constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kCtrlZ = 26;
constexpr int32_t kBlinkTicks = 5;  // a toggle when more than this have passed
constexpr int32_t kTicksPerDay = 0x1800B0;

uint16_t KindOfExtendedKey(uint8_t scan) {
    switch (scan) {
        case 71:
            return kKeyHome;
        case 72:
            return kKeyUp;
        case 73:
            return kKeyPgUp;
        case 75:
            return kKeyLeft;
        case 77:
            return kKeyRight;
        case 79:
            return kKeyEnd;
        case 80:
            return kKeyDown;
        case 81:
            return kKeyPgDn;
        case 82:
            return kKeyIns;
        case 83:
            return kKeyDel;
        default:
            return kKeyOther;
    }
}

void ReadKey() {
    KeyHit = 1;
    KeyChar = static_cast<uint8_t>(dospc::getch());
    if (KeyChar == kEscChar) {
        KeyChar = 0;
        KeyKind = kKeyEsc;
    } else if (KeyChar == 0) {
        // An extended key arrives as 0 and then a scan code: Up is 0, 72. KeyChar stays 0, as it
        // does for Esc, so callers tell these keys apart by KeyKind.
        while (dospc::kbhit() == 0) {
        }
        KeyScan = static_cast<uint8_t>(dospc::getch());
        KeyKind = KindOfExtendedKey(KeyScan);
    }
    if (KeyChar == kCtrlZ || KeyChar == kCtrlC) {
        // Either key ends the program from inside any poll, with graphics closed first.
        GM_close();
        dospc::exit(0);
    }
}

void BlinkCaret() {
    const int32_t now = BiosTicks();
    // From tick 1573038 to tick 4 the difference is -1573034; adding a day gives 6, enough for a
    // toggle.
    int32_t elapsed = now - CaretTick;
    // The count starts again from 0 at midnight.
    if (elapsed < -kTicksPerDay / 2) elapsed += kTicksPerDay;
    if (elapsed <= kBlinkTicks) return;
    SaveColour();
    const int x = dospc::getx();
    const int y = dospc::gety();
    CaretTick = now;
    CaretShown = CaretShown != 0 ? 0 : 1;
    DrawCaret();
    dospc::moveto(x, y);
    RestoreColour();
}

}  // namespace

void ReadPointer() {
    int16_t count = 0;
    ReadMouse(&MouseX, &MouseY, &count, &MouseButtons);
}

int16_t PollInput() {
    const bool read_nothing = PrePollHook != nullptr && PrePollHook() == -1;
    // When reading is skipped, MouseButtons keeps its earlier value, and that is what is returned.
    if (!read_nothing && KeyHit != 1) {
        MouseButtons = 0;
        ReadPointer();
        KeyKind = kKeyOther;
        if (dospc::kbhit() != 0) {
            ReadKey();
        } else {
            KeyHit = 0;
        }
    }
    if (CaretOn == 1) BlinkCaret();
    if (PostPollHook != nullptr) PostPollHook();
    return MouseButtons;
}

// With want 0 any button ends the wait; otherwise the button state must equal want exactly. A key
// ends it too, including one still latched from before.
void WaitInput(int16_t want) {
    if (want == 0) {
        while (PollInput() == 0 && KeyHit != 1) {
        }
    } else {
        while (PollInput() != want && KeyHit != 1) {
        }
    }
    HideCaret();
}

// Reads only the mouse: no keys, hooks or blinking. Pressing a further button also ends the wait.
int16_t WaitWhileButtons(int16_t mask) {
    do {
        ReadPointer();
    } while (MouseButtons == mask);
    return MouseButtons;
}

// A second call at the same place erases the first, so CaretX, CaretY and CaretVertical must not
// change while the caret is shown. The write mode is left at COPY_PUT.
void DrawCaret() {
    const int colour = dospc::getcolor();
    const int x = dospc::getx();
    const int y = dospc::gety();
    dospc::setcolor(CaretColour);
    dospc::setwritemode(dospc::XOR_PUT);
    if (CaretVertical == 1) {
        dospc::moveto(CaretX - 1, CaretY);
        HideMouse();
        dospc::linerel(0, -LineHeight);
        ShowMouse();
    } else {
        dospc::moveto(CaretX, CaretY);
        HideMouse();
        dospc::linerel(CharWidth, 0);
        ShowMouse();
    }
    dospc::moveto(x, y);
    dospc::setwritemode(dospc::COPY_PUT);
    dospc::setcolor(colour);
}

void HideCaret() {
    if (CaretShown == 1) DrawCaret();
    CaretShown = 0;
}

}  // namespace toolkit
