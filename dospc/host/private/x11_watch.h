// What SDL leaves to Xlib's defaults on X11: a lost connection and an X error
// about the window both end the process from inside Xlib, and a window
// destroyed from outside is never reported. Here they become a loss the
// window reads after its SDL calls. Also tells whether a window manager runs.
// On other video drivers every call does nothing.
#pragma once

#include <SDL.h>

namespace dospc {

enum class X11Loss { kNone, kConnection, kWindow };

// Starts watching the window's connection; X11UnwatchWindow before the window
// is destroyed in good order.
void X11WatchWindow(SDL_Window* window);
void X11UnwatchWindow();
// What has been lost since X11WatchWindow.
X11Loss X11LossSeen();
// A connection of SDL's other than the window's (Xlib would end the process
// as soon as its handler returned) was lost: the handler is called inside
// Xlib and must not return.
using X11StrandedLossHandler = void (*)();
void X11SetStrandedLossHandler(X11StrandedLossHandler handler);
// The window connection's socket, to wait on for events; -1 when there is
// none to wait on (not X11, or lost).
int X11ConnectionFd();
// Events Xlib has already read from the socket and not yet handed out.
bool X11EventsQueued();
// Notes a raw X event (SDL_SYSWMEVENT): the window's destruction.
void X11NoteEvent(const SDL_SysWMmsg* message);
// True on X11 when no window manager runs: nobody honours a full-screen
// request, so the window has to be moved and sized by hand.
bool X11WithoutWindowManager();

}  // namespace dospc
