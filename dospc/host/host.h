// The host backend: an SDL2 window showing the screen, with mouse, keyboard
// and sound. No SDL type appears outside host/.
#pragma once

#include <cstdint>

namespace dospc {

// Opens the window; false when no display can be had (the run goes on headless).
bool HostOpenWindow(const char* title, bool mute);
bool HostWindowOpen();
// Whether a window could be opened now: a display is named and answers.
bool HostDisplayReachable();
void HostCloseWindow();

// Handles pending window events (pointer, buttons, keys, close request) and
// presents the screen when it changed, at most 60 times a second. `idle`
// tells that the program has polled many times with nothing happening, so the
// host may wait briefly for the next event.
void HostPump(uint64_t now_us, bool idle);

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
inline constexpr const char* kDisplayLostMessage = "the connection to the display was lost";
inline constexpr const char* kWindowDestroyedMessage = "the window was destroyed";

}  // namespace dospc
