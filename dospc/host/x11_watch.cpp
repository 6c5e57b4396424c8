// Xlib's handlers, replaced while a window is open. SDL loads libX11 itself;
// the few functions needed here are looked up in that copy.
#include "dospc/host/private/x11_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include "dospc/host/host.h"
#include "dospc/host/private/sdl_library.h"

namespace dospc {
namespace {

using SetErrorHandlerFn = XErrorHandler (*)(XErrorHandler);
using SetIOErrorHandlerFn = XIOErrorHandler (*)(XIOErrorHandler);
// libX11 1.7 and later: lets the program carry on after a lost connection.
using SetIOErrorExitHandlerFn = void (*)(Display*, XIOErrorExitHandler, void*);
using InternAtomFn = Atom (*)(Display*, const char*, Bool);
using GetWindowPropertyFn = int (*)(Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                    unsigned long*, unsigned long*, unsigned char**);
using FreeFn = int (*)(void*);

struct Xlib {
    SetErrorHandlerFn SetErrorHandler = nullptr;
    SetIOErrorHandlerFn SetIOErrorHandler = nullptr;
    SetIOErrorExitHandlerFn SetIOErrorExitHandler = nullptr;
    InternAtomFn InternAtom = nullptr;
    GetWindowPropertyFn GetWindowProperty = nullptr;
    FreeFn Free = nullptr;
};

struct Watch {
    bool active = false;
    Xlib x;
    Display* display = nullptr;
    ::Window window = 0;
    XErrorHandler previous_error = nullptr;
    XIOErrorHandler previous_io = nullptr;
    X11Loss loss = X11Loss::kNone;
    X11StrandedLossHandler stranded_loss_handler = nullptr;
};

Watch watch;

template <typename Function>
bool Bind(void* library, const char* name, Function* slot) {
    *slot = reinterpret_cast<Function>(dlsym(library, name));
    return *slot != nullptr;
}

// The libX11 SDL has loaded; false when it has none (not X11).
bool BindXlib(Xlib* x) {
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) {
        return false;
    }
    const bool bound = Bind(library, "XSetErrorHandler", &x->SetErrorHandler) &&
                       Bind(library, "XSetIOErrorHandler", &x->SetIOErrorHandler) &&
                       Bind(library, "XInternAtom", &x->InternAtom) &&
                       Bind(library, "XGetWindowProperty", &x->GetWindowProperty) &&
                       Bind(library, "XFree", &x->Free);
    Bind(library, "XSetIOErrorExitHandler", &x->SetIOErrorExitHandler);
    // The handle only counted up a library that stays loaded with SDL.
    dlclose(library);
    return bound;
}

int OnXError(Display* display, XErrorEvent* error) {
    if (watch.loss != X11Loss::kNone) {
        return 0;  // the window is gone: whatever SDL still asks of it fails
    }
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
        error->resourceid == watch.window) {
        watch.loss = X11Loss::kWindow;
        return 0;
    }
    return watch.previous_error != nullptr ? watch.previous_error(display, error) : 0;
}

// With an exit handler the call that met the loss returns, failing, and every
// later call on the connection fails at once.
void OnIOErrorExit(Display*, void*) {
    watch.loss = X11Loss::kConnection;
}

void WriteLossLine() {
    const char* message = kDisplayLostMessage;
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, std::strlen(message));
    [[maybe_unused]] const ssize_t newline = write(STDERR_FILENO, "\n", 1);
}

int OnIOError(Display* display) {
    watch.loss = X11Loss::kConnection;
    // Only the window's own connection carries our exit handler: on any other
    // one (SDL opens a second to wake its event wait), and with an older Xlib
    // on every one, Xlib ends the process as soon as this returns, and its
    // exit would run destructors that wait on the dead connection. The run
    // ends here instead.
    if (display != watch.display || watch.x.SetIOErrorExitHandler == nullptr) {
        if (watch.stranded_loss_handler != nullptr) {
            watch.stranded_loss_handler();
        }
        WriteLossLine();
        _exit(1);
    }
    return 0;
}

}  // namespace

void X11WatchWindow(SDL_Window* window) {
    X11UnwatchWindow();
    watch.loss = X11Loss::kNone;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (Sdl().GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        !BindXlib(&watch.x)) {
        return;
    }
    watch.display = info.info.x11.display;
    watch.window = info.info.x11.window;
    watch.previous_error = watch.x.SetErrorHandler(OnXError);
    watch.previous_io = watch.x.SetIOErrorHandler(OnIOError);
    // Ours may still be in place from a window lost before: never chain to itself.
    if (watch.previous_error == OnXError) {
        watch.previous_error = nullptr;
    }
    if (watch.previous_io == OnIOError) {
        watch.previous_io = nullptr;
    }
    if (watch.x.SetIOErrorExitHandler != nullptr) {
        watch.x.SetIOErrorExitHandler(watch.display, OnIOErrorExit, nullptr);
    }
    Sdl().EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    watch.active = true;
}

void X11UnwatchWindow() {
    if (!watch.active) {
        return;
    }
    // After a loss nothing more is asked of SDL or Xlib, and Xlib's own
    // handlers would end the process on the next failing call: ours stay.
    if (watch.loss == X11Loss::kNone) {
        Sdl().EventState(SDL_SYSWMEVENT, SDL_IGNORE);
        watch.x.SetErrorHandler(watch.previous_error);
        watch.x.SetIOErrorHandler(watch.previous_io);
    }
    watch.active = false;
}

void X11SetStrandedLossHandler(X11StrandedLossHandler handler) {
    watch.stranded_loss_handler = handler;
}

int X11ConnectionFd() {
    if (!watch.active || watch.loss != X11Loss::kNone) {
        return -1;
    }
    return ConnectionNumber(watch.display);
}

bool X11EventsQueued() {
    return watch.active && watch.loss == X11Loss::kNone && QLength(watch.display) > 0;
}

X11Loss X11LossSeen() {
    return watch.loss;
}

void X11NoteEvent(const SDL_SysWMmsg* message) {
    if (!watch.active || message == nullptr || message->subsystem != SDL_SYSWM_X11) {
        return;
    }
    const XEvent& event = message->msg.x11.event;
    if (event.type == DestroyNotify && event.xdestroywindow.window == watch.window) {
        watch.loss = X11Loss::kWindow;
    }
}

bool X11WithoutWindowManager() {
    if (!watch.active || watch.loss != X11Loss::kNone) {
        return false;
    }
    // A window manager that follows the desktop conventions names its check
    // window on the root window.
    const Atom check = watch.x.InternAtom(watch.display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return true;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int result =
        watch.x.GetWindowProperty(watch.display, DefaultRootWindow(watch.display), check, 0, 1,
                                  False, AnyPropertyType, &type, &format, &count, &after, &data);
    const bool found = result == Success && data != nullptr && count == 1;
    if (data != nullptr) {
        watch.x.Free(data);
    }
    return !found;
}

}  // namespace dospc
