// The host backend: an SDL2 window showing the screen, with mouse, keyboard
// and sound. No SDL type appears outside host/.
#pragma once

#include <cstdint>

#include "dospc_machine_face.h"  // machine face: not for programs or the toolkit

namespace dospc {

// The program's icon for its windows: width x height pixels of 4 bytes (red,
// green, blue, alpha), rows top first; the host keeps a copy. Handed over
// before the window opens; the emulated PC itself knows no program's icon.
void HostSetIcon(const uint8_t* rgba, int width, int height);

// Opens the window; false when no display can be had (the run goes on
// headless), a Wayland compositor without an input seat included.
bool HostOpenWindow(const char* title, bool mute);
bool HostWindowOpen();
// Whether a window could be opened now: a display is named and answers.
bool HostDisplayReachable();
// The only display that answers is a Wayland compositor that offers no input
// seat (no pointer, no keyboard): no window opens there, as SDL 2.26 would
// crash in its start.
bool HostSeatMissing();
void HostCloseWindow();

// Handles pending window events (pointer, buttons, keys, close request) and
// presents the screen when it changed, at most 60 times a second and to a
// small share of the time. `idle` tells that the program has polled many
// times with nothing happening, so the host may wait for the next event, at
// most `idle_wait_limit_us` (when the program would next see time pass).
void HostPump(uint64_t now_us, bool idle, uint64_t idle_wait_limit_us);

// Frames presented so far, for benchmarks: a screen is shown once the count
// rises after its last drawing call.
uint64_t HostPresentCount();

// The program moved the mouse pointer to screen pixel (x, y). A host pointer
// in the window, which has the focus, is brought to that pixel, so that the
// hand goes on from where the program put it; elsewhere it is left alone.
void HostMovePointer(int x, int y);

// True once the user has asked to close the window.
bool HostCloseRequested();

// A window that went away without a close request: the display's connection
// was lost (the X server ended, an ssh link dropped, xkill) or the window was
// destroyed from outside. The window is then forgotten without a further call
// to the display; the run cannot go on in it.
enum class WindowLoss { kNone, kDisplay, kWindow };
WindowLoss HostWindowLoss();
// The display can also be lost inside a call the host cannot return from
// (Xlib would end the process): the handler is called there and must end the
// run itself, without a further call to the host. nullptr: the host ends it
// with the one line and status 1.
using WindowLossHandler = void (*)(WindowLoss loss);
void HostSetLossHandler(WindowLossHandler handler);
inline constexpr const char* kDisplayLostMessage = "the connection to the display was lost";
inline constexpr const char* kWindowDestroyedMessage = "the window was destroyed";

}  // namespace dospc
