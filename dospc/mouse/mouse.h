// The mouse driver, reached like software interrupt 0x33.
#pragma once

#include <cstdint>

#include "dospc/memory/interrupts.h"
#include "dospc_machine_face.h"  // machine face: not for programs or the toolkit

namespace dospc {

inline constexpr uint8_t kMouseVector = 0x33;

// Installs the driver's service at vector 0x33. Without a mouse the service
// answers a reset with 0 and does nothing else.
void MouseDriverInstall(bool present);
void MouseService(Regs* regs);

// Called before the driver answers a read of the position, the buttons, the
// press or release data or the motion counters, so that pending host input
// is taken in first; it gives back the machine's time in microseconds, by
// which a held release is let go. The machine installs its input poll here;
// nullptr: none, and the time stays where the host last gave it.
using MousePollHook = uint64_t (*)();
void SetMousePollHook(MousePollHook hook);

// Called after a program set the pointer's position (function 4), with the
// position the driver took, so that a window can bring the host pointer
// there too. nullptr: none.
using MouseMoveHook = void (*)(int x_px, int y_px);
void SetMouseMoveHook(MouseMoveHook hook);

// ---- Notifications from the host (window or script) ------------------------

// Pointer moved to screen pixel (x, y); the driver clamps it to its ranges.
void MouseHostMoveTo(int x, int y);
// Button 0 (left) or 1 (right) went down or up at the machine's time now_us.
// The one road of every host's button changes (window, script, web page).
// A change waits while the program has not been shown the last change of
// the same button, and moves made meanwhile wait behind it. A release that
// comes before the program was shown its press (a quick click or a tap:
// both in one batch of the host's events) waits besides until the press has
// been shown for kShortestPressUs, so that every read of one pass of the
// program's loop sees the press. A new press of the button lets a held
// release go at once, ahead of it.
void MouseHostButton(int button, bool down, uint64_t now_us);
inline constexpr uint64_t kShortestPressUs = 30'000;
// When a held release will be let go (the machine's time), for a host that
// sleeps while the program idles; 0: none is held by time.
uint64_t MouseHeldReleaseDueUs();
// The host pointer was brought to screen pixel (x, y) after a program's
// move: the hand did not move it, so no motion counts.
void MouseHostWarpedTo(int x, int y);

// ---- The pointer on the shown picture ----------------------------------------

bool MousePointerShown();
// Draws the pointer (AND screen mask, XOR cursor mask, at the hot spot) into
// a copy of the screen's colour indices, kScreenWidth * kScreenHeight bytes.
// Leaves the copy alone while the pointer is not shown.
void MouseComposePointer(uint8_t* indices);
// Rises whenever the pointer's shape changes, which neither its position nor
// its visibility shows.
uint64_t MousePointerShapeGeneration();
// The driver's pointer position in pixels.
int MouseDriverX();
int MouseDriverY();
// The buttons as the driver last took them from the host (bit 0 left, bit 1 right).
uint16_t MouseDriverButtons();

}  // namespace dospc
