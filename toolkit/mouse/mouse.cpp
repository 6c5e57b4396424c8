/*
 * Talks to the mouse driver through its software interrupt: requests go out in registers by way of
 * Call, and answers come back in the same record. ResetMouse records in mouseState whether a
 * driver answered, and ReadMouse and MoveMouse go by that. Those two also share the left-button
 * state, from which LeftPressDisplaced tells whether the program moved the pointer during a press.
 * OpenMouse runs the start-up sequence, ending with the pointer shown and its shape loaded.
 */
#include "toolkit/mouse/mouse.h"

#include <cstring>
#include <iterator>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/memory/interrupts.h"
#include "dospc/memory/memory.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/narrow.h"
#include "toolkit/shared/status.h"

namespace toolkit {
namespace {

constexpr uint8_t kMouseInterrupt = 0x33;
constexpr uint16_t kDriverAnswersInstalled = 0xFFFF;

// Indexed by the driver's type number. Entry 0 is null, so GetMouseInfo must turn type 0 away
// before copying.
constexpr const char* kMouseTypeNames[] = {
    nullptr, "BUS MOUSE", "SER MOUSE", "INPORT MOUSE", "PS2 MOUSE", "HP MOUSE",
};

// One driver call: the request in, the answer back in the same record.
dospc::Regs Call(uint16_t function, dospc::Regs regs = {}) {
    // Set last, so the function number replaces whatever the caller left in ax; the other
    // registers go through as given.
    regs.ax = function;
    dospc::int86(kMouseInterrupt, &regs);
    return regs;
}

dospc::Regs Request(uint16_t cx, uint16_t dx) {
    dospc::Regs regs;
    regs.cx = cx;
    regs.dx = dx;
    return regs;
}

// Keeps the bit pattern, so -1 travels as 0xFFFF.
uint16_t Word(int16_t value) {
    return static_cast<uint16_t>(value);
}

void ButtonEvents(uint16_t function, int16_t button, int16_t* state, int16_t* count, int16_t* x,
                  int16_t* y) {
    dospc::Regs in;
    in.bx = Word(button);
    const dospc::Regs out = Call(function, in);
    *state = Narrow(out.ax);
    *count = Narrow(out.bx);
    *x = Narrow(out.cx);
    *y = Narrow(out.dx);
}

}  // namespace

void ResetMouse(int16_t* status, int16_t* buttons) {
    const dospc::Regs out = Call(0x00);
    *status = Narrow(out.ax);
    *buttons = Narrow(out.bx);
    mouseState.present = *status != 0 ? 1 : 0;
}

// Makes the same driver call as ResetMouse but leaves mouseState.present alone. The pointer
// returned is to a shared record, which the next call overwrites; the caller must not free it.
MouseResetResult* ResetMouseInfo() {
    const dospc::Regs out = Call(0x00);
    mouseState.resetInfo.status = Narrow(out.ax);
    mouseState.resetInfo.buttons = Narrow(out.bx);
    return &mouseState.resetInfo;
}

int16_t MousePresent() {
    return mouseState.present;
}

// The driver keeps a count of its own, so each hide needs one matching show before the pointer
// reappears. MouseShowCount follows along, with or without a mouse.
int16_t ShowMouse() {
    Call(0x01);
    return ++MouseShowCount;
}

int16_t HideMouse() {
    Call(0x02);
    return --MouseShowCount;
}

void ReadMouse(int16_t* x, int16_t* y, int16_t* count, int16_t* buttons) {
    // Asked even without a mouse, as ShowMouse and HideMouse are, so that a
    // loop that only reads the mouse still gives the machine its input poll;
    // the answer is not used.
    const dospc::Regs out = Call(0x03);
    // Without a mouse the four outputs keep the values the caller had in them.
    if (mouseState.present == 0) return;
    *buttons = Narrow(out.bx);
    *x = Narrow(out.cx);
    *y = Narrow(out.dx);
    *count = MouseShowCount;
    // Undoes the doubling in MoveMouse: driver position 320 becomes pixel 160.
    if (CGAScreen != 0) *x = Narrow(*x / 2);
    // Bit 0 is the left button. A displaced press is forgotten only here, when a read finds that
    // button up.
    mouseState.leftHeld = (*buttons & 1) != 0 ? 1 : 0;
    if (mouseState.leftHeld == 0) mouseState.pressDisplaced = 0;
}

void MoveMouse(int16_t x, int16_t y) {
    // With no driver to hold the position, the shared coordinates are set directly.
    if (mouseState.present == 0) {
        MouseX = x;
        MouseY = y;
        return;
    }
    // The CGA driver counts 640 positions across a 320-pixel screen.
    const int16_t driver_x = CGAScreen != 0 ? Narrow(x * 2) : x;
    Call(0x04, Request(Word(driver_x), Word(y)));
    // leftHeld dates from the last ReadMouse, so a press not yet read does not count as displaced.
    if (mouseState.leftHeld != 0) mouseState.pressDisplaced = 1;
}

bool LeftPressDisplaced() {
    return mouseState.pressDisplaced != 0;
}

void GetButtonPress(int16_t button, int16_t* state, int16_t* count, int16_t* x, int16_t* y) {
    ButtonEvents(0x05, button, state, count, x, y);
}

void GetButtonRelease(int16_t button, int16_t* state, int16_t* count, int16_t* x, int16_t* y) {
    ButtonEvents(0x06, button, state, count, x, y);
}

void SetMouseXRange(int16_t min, int16_t max) {
    Call(0x07, Request(Word(min), Word(max)));
}

void SetMouseYRange(int16_t min, int16_t max) {
    Call(0x08, Request(Word(min), Word(max)));
}

void SetMouseCursor(const CursorShape* shape) {
    // The driver reads the 32 mask words at ES:DX, so they go into a block of
    // conventional memory for the call.
    constexpr unsigned kShapeParagraphs = (4 * kCursorRows + 15) / 16;
    // 16 rows of two masks take 64 bytes, which rounds to (64 + 15) / 16 = 4 paragraphs. allocmem
    // returns -1 on success; otherwise the old shape stays.
    unsigned segment = 0;
    if (dospc::allocmem(kShapeParagraphs, &segment) != -1) return;
    const auto seg = static_cast<uint16_t>(segment);
    for (int row = 0; row < kCursorRows; ++row) {
        // Screen-mask rows fill offsets 0 to 30 and cursor-mask rows 32 to 62, the order the
        // driver expects.
        dospc::PokeWord(seg, static_cast<uint16_t>(2 * row), shape->screenMask[row]);
        dospc::PokeWord(seg, static_cast<uint16_t>(2 * (kCursorRows + row)),
                        shape->cursorMask[row]);
    }
    dospc::Regs in;
    in.bx = Word(shape->hotX);
    in.cx = Word(shape->hotY);
    in.es = seg;
    in.dx = 0;
    Call(0x09, in);
    dospc::freemem(segment);
}

void SetTextCursor(int16_t type, uint16_t screenMask, uint16_t cursorMask) {
    dospc::Regs in = Request(screenMask, cursorMask);
    in.bx = Word(type);
    Call(0x0A, in);
}

void GetMouseMotion(int16_t* h, int16_t* v) {
    const dospc::Regs out = Call(0x0B);
    *h = Narrow(out.cx);
    *v = Narrow(out.dx);
}

// The handler's far address goes in ES:DX, and mask in CX selects the events that call it.
void SetMouseHandler(uint16_t mask, uint16_t segment, uint16_t offset) {
    dospc::Regs in = Request(mask, offset);
    in.es = segment;
    Call(0x0C, in);
}

void LightPenOn() {
    Call(0x0D);
}

void LightPenOff() {
    Call(0x0E);
}

void SetMickeyRatio(int16_t h, int16_t v) {
    Call(0x0F, Request(Word(h), Word(v)));
}

void SetHideArea(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    dospc::Regs in = Request(Word(left), Word(top));
    in.si = Word(right);
    in.di = Word(bottom);
    Call(0x10, in);
}

void SetSpeedThreshold(int16_t t) {
    Call(0x13, Request(0, Word(t)));
}

void DisableMouseDriver() {
    Call(0x1F);
}

void EnableMouseDriver() {
    Call(0x20);
}

void SoftResetMouse(int16_t* result) {
    *result = Call(0x21).ax == kDriverAnswersInstalled ? 0 : -1;
}

void GetMouseInfo(uint16_t* version, char* typeName, std::size_t typeNameSize, int16_t* irq) {
    const dospc::Regs out = Call(0x24);
    *version = out.bx;
    *irq = dospc::LowByte(out.cx);
    // CH holds the type and CL the interrupt number. For a type outside 1 to 5, or a buffer of
    // size 0, typeName is left untouched, so the caller should give it a value beforehand.
    const uint8_t type = dospc::HighByte(out.cx);
    if (type < 1 || type >= std::size(kMouseTypeNames) || typeNameSize == 0) return;
    std::strncpy(typeName, kMouseTypeNames[type], typeNameSize - 1);
    // strncpy adds no terminator when it cuts a name: size 4 yields "BUS".
    typeName[typeNameSize - 1] = '\0';
}

void OpenMouse(const char* fileName) {
    ResetMouse(&MouseOpenResult.status, &MouseOpenResult.buttons);
    // Without a mouse nothing further is set up, and MouseOpenResult holds the failed reset's
    // answer.
    if (MousePresent() == 0) return;
    EnableMouseDriver();
    // Runs again once the driver is enabled, so MouseOpenResult and the present flag reflect the
    // enabled driver.
    ResetMouse(&MouseOpenResult.status, &MouseOpenResult.buttons);
    SoftResetMouse(&SaveStatus);
    // The pointer stays on the screen's lines.
    SetMouseYRange(0, Narrow(dospc::getmaxy()));
    ShowMouse();
    KeyHit = 0;
    LoadCursorFile(kArrowCursorFile, &SaveStatus);
    // None in the current folder: the one installed with the program.
    if (SaveStatus != 0) LoadCursorFile(InstalledArrowCursorFile().c_str(), &SaveStatus);
    // Loaded last, so the caller's shape replaces the arrow; if it cannot be opened the arrow
    // stays. SaveStatus ends up telling of this load alone.
    LoadCursorFile(fileName, &SaveStatus);
}

}  // namespace toolkit
