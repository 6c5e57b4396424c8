// The toolkit's layer over the mouse driver (int 33h): one operation per
// driver function, the toolkit's own show count, the no-mouse state and the
// CGA coordinate halving.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/mouse/cursor.h"
#include "toolkit/mouse/state.h"

namespace toolkit {

// +1 on every ShowMouse, -1 on every HideMouse; never clamped.
inline int16_t& MouseShowCount = mouseState.MouseShowCount;

// Room for the longest mouse type name and its terminating zero.
inline constexpr std::size_t kMouseTypeNameSize = 13;

// Function 0: sets the present flag to (status != 0).
void ResetMouse(int16_t* status, int16_t* buttons);
// Function 0 into a static pair; the present flag stays as it is.
MouseResetResult* ResetMouseInfo();
int16_t MousePresent();
// Functions 1 and 2, called even without a mouse. Each gives back the new count.
int16_t ShowMouse();
int16_t HideMouse();
// Function 3. Without a mouse nothing is written. x is halved on a CGA screen;
// count receives MouseShowCount.
void ReadMouse(int16_t* x, int16_t* y, int16_t* count, int16_t* buttons);
// Function 4 (x doubled on a CGA screen). Without a mouse: MouseX, MouseY := x, y.
void MoveMouse(int16_t x, int16_t y);
// The left button has been held since before the program last moved the
// pointer: the press began somewhere else, so it is no press on what lies
// under the pointer now. Cleared when a read finds the button up.
bool LeftPressDisplaced();
// Functions 5 and 6; button 0 left, 1 right. No coordinate scaling.
void GetButtonPress(int16_t button, int16_t* state, int16_t* count, int16_t* x, int16_t* y);
void GetButtonRelease(int16_t button, int16_t* state, int16_t* count, int16_t* x, int16_t* y);
void SetMouseXRange(int16_t min, int16_t max);                               // function 7
void SetMouseYRange(int16_t min, int16_t max);                               // function 8
void SetMouseCursor(const CursorShape* shape);                               // function 9
void SetTextCursor(int16_t type, uint16_t screenMask, uint16_t cursorMask);  // 0Ah
void GetMouseMotion(int16_t* h, int16_t* v);                                 // 0Bh
void SetMouseHandler(uint16_t mask, uint16_t segment, uint16_t offset);      // 0Ch
void LightPenOn();                                                           // 0Dh
void LightPenOff();                                                          // 0Eh
void SetMickeyRatio(int16_t h, int16_t v);                                   // 0Fh
void SetHideArea(int16_t left, int16_t top, int16_t right, int16_t bottom);  // 10h
void SetSpeedThreshold(int16_t t);                                           // 13h
void DisableMouseDriver();                                                   // 1Fh
void EnableMouseDriver();                                                    // 20h
// Function 21h: result 0 when a mouse answers, else -1.
void SoftResetMouse(int16_t* result);
// Function 24h. typeName (typeNameSize bytes) receives the mouse type's name;
// an unknown type leaves it unchanged.
void GetMouseInfo(uint16_t* version, char* typeName, std::size_t typeNameSize, int16_t* irq);

// The start-up sequence, once graphics mode is on: reset, and with a mouse
// the driver enabled, the pointer kept on the screen, shown, the arrow
// loaded from kArrowCursorFile and then the shape from fileName.
void OpenMouse(const char* fileName);

// The reset results OpenMouse keeps.
inline MouseResetResult& MouseOpenResult = mouseState.MouseOpenResult;

}  // namespace toolkit
