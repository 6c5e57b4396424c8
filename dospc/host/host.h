// The host backend: an SDL2 window showing the screen, with mouse, keyboard
// and sound. No SDL type appears outside host/.
#pragma once

#include <cstdint>

namespace dospc {

// Opens the window; false when no display can be had (the run goes on headless).
bool HostOpenWindow(const char* title, bool mute);
bool HostWindowOpen();
void HostCloseWindow();

// Handles pending window events (pointer, buttons, keys, close request) and
// presents the screen when it changed, at most 60 times a second. `idle`
// tells that the program has polled many times with nothing happening, so the
// host may wait briefly for the next event.
void HostPump(uint64_t now_us, bool idle);

// True once the user has asked to close the window.
bool HostCloseRequested();

}  // namespace dospc
