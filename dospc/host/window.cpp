// The window: shows the screen, feeds the mouse and keyboard, plays the
// speaker, and reports a close request.
#include <SDL.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "dospc/host/host.h"
#include "dospc/host/private/audio.h"
#include "dospc/host/private/icon.h"
#include "dospc/host/private/keyboard.h"
#include "dospc/host/private/picture.h"
#include "dospc/host/private/sdl_library.h"
#include "dospc/host/private/view.h"
#include "dospc/host/private/wayland_seat.h"
#include "dospc/host/private/x11_watch.h"
#include "dospc/mouse/mouse.h"
#include "dospc/speaker/speaker.h"

namespace dospc {
namespace {

// After a full-screen switch the pointer is brought back onto its place in
// the picture whenever the window moves or changes size within this.
constexpr uint64_t kPointerKeepLimitMs = 1000;
constexpr int kScreenPixelCount = kScreenWidth * kScreenHeight;
// Room left on the desktop for the window's frame and the desktop's panels.
constexpr int kDesktopMarginPx = 64;

struct WindowDeleter {
    void operator()(SDL_Window* window) const { Sdl().DestroyWindow(window); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;

// SDL's video subsystem, started for as long as the window lives.
class VideoSubsystem {
   public:
    VideoSubsystem() : started_(Sdl().InitSubSystem(SDL_INIT_VIDEO) == 0) {}
    ~VideoSubsystem() {
        if (started_) {
            Sdl().QuitSubSystem(SDL_INIT_VIDEO);
            Sdl().Quit();
        }
    }
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
    bool Started() const { return started_; }
    // The display is gone: SDL must not be asked to shut down over it.
    void Abandon() { started_ = false; }

   private:
    bool started_ = false;
};

// Members are destroyed in reverse order: audio first, the video subsystem
// last. The window surface belongs to the window.
struct Window {
    VideoSubsystem video;
    WindowPtr window;
    std::unique_ptr<AudioOutput> audio;

    KeyTranslator keys;
    std::vector<PcKey> typed;
    FramePacer pacer;
    ShownFrame shown;
    EventPolls polls;

    bool pointer_in_window = false;
    PicturePoint pointer;  // where the host pointer was last seen on the picture
    bool host_pointer_hidden = false;
    HostButtons buttons;

    // A full-screen switch leaves the host pointer where it was on the
    // display while the picture moves under it: for a while after the
    // switch, each new place or size of the window brings the pointer back
    // to where it was on the picture.
    bool keeping_pointer = false;
    PicturePoint kept_pointer;
    int size_before_switch_w = 0;
    int size_before_switch_h = 0;
    int place_before_switch_x = 0;
    int place_before_switch_y = 0;
    uint64_t keep_pointer_until_ms = 0;

    // The sound device is opened for the first tone: probing for it costs
    // start-up time, and most runs play none.
    bool mute = true;
    bool audio_tried = false;

    // Full screen by hand, where no window manager would honour the request:
    // the window's place and size to go back to.
    bool full_screen_by_hand = false;
    SDL_Rect windowed{};

    // The frame being made, and the one the window surface shows (with the
    // surface it was drawn on and its colours), to send only what changed.
    std::vector<uint8_t> composed = std::vector<uint8_t>(kScreenPixelCount);
    std::vector<uint8_t> shown_pixels = std::vector<uint8_t>(kScreenPixelCount);
    const SDL_Surface* shown_surface = nullptr;
    int shown_surface_w = 0;
    int shown_surface_h = 0;
    Palette16 shown_palette{};
};

void AbandonWindow();

struct HostState {
    std::optional<Window> window;
    // Kept after the window is gone: the machine may ask once more.
    bool close_requested = false;
    WindowLoss loss = WindowLoss::kNone;
    WindowLossHandler loss_handler = nullptr;
    uint64_t presents = 0;

    HostState() = default;
    // A run that ends while its display is lost (Xlib itself may end it) must
    // not wait on the dead connection in SDL's shutdown.
    ~HostState() {
        if (window && X11LossSeen() != X11Loss::kNone) {
            AbandonWindow();
        }
    }
    HostState(const HostState&) = delete;
    HostState& operator=(const HostState&) = delete;
};

HostState host;

bool VariableSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

bool DisplayAvailable() {
    return VariableSet("DISPLAY") || VariableSet("WAYLAND_DISPLAY");
}

// Only the kinds of display the variables name are tried: a stale DISPLAY
// must not lead SDL on to Wayland's client library, which complains on
// standard error about a session it was never asked about. Nor is a
// compositor without an input seat, on which SDL's start crashes.
const char* VideoDrivers(bool wayland_usable) {
    if (!wayland_usable) {
        return "x11";
    }
    return VariableSet("DISPLAY") ? "x11,wayland" : "wayland";
}

// The compositor WAYLAND_DISPLAY names, asked once for each value it takes:
// a start asks whether a display answers, whether a seat is missing and
// which driver to try, and each question would cost a connection.
WaylandAnswer CompositorAnswer() {
    static std::string asked_for;
    static WaylandAnswer answer = WaylandAnswer::kNoCompositor;
    const char* named = std::getenv("WAYLAND_DISPLAY");
    if (named == nullptr || *named == '\0') {
        return WaylandAnswer::kNoCompositor;
    }
    if (asked_for != named) {
        answer = AskWaylandCompositor();
        asked_for = named;
    }
    return answer;
}

bool WaylandUsable() {
    return CompositorAnswer() == WaylandAnswer::kSeat;
}

// The largest whole multiple of the picture that fits the desktop.
int InitialScale() {
    SDL_Rect usable{};
    if (Sdl().GetDisplayUsableBounds(0, &usable) != 0) {
        return 1;
    }
    const int scale =
        std::min(usable.w / kScreenWidth, (usable.h - kDesktopMarginPx) / kScreenHeight);
    return std::max(scale, 1);
}

bool ArrowDrawn(const Window& w) {
    return ArrowDrawn(w.pointer_in_window, w.pointer);
}

bool ScreenChanged(const Window& w) {
    return ScreenChanged(w.shown, ArrowDrawn(w));
}

// The screen's colours as pixel values of the surface's format.
Palette16 SurfacePalette(const SDL_Surface& surface) {
    Palette16 palette{};
    for (int i = 0; i < 16; ++i) {
        const uint32_t argb = ArgbForLevels(ShownColour(i));
        palette[static_cast<std::size_t>(i)] =
            Sdl().MapRGB(surface.format, static_cast<uint8_t>(argb >> 16),
                         static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb));
    }
    return palette;
}

// Draws the frame in w.composed on the window surface and sends the window
// what changed since the frame shown: a whole new picture after the window
// changed (resized, exposed, new colours), else only the changed bands.
void DrawOnSurface(Window& w) {
    SDL_Surface* surface = Sdl().GetWindowSurface(w.window.get());
    if (surface == nullptr) {
        return;
    }
    const PictureRect rect = FitPicture(surface->w, surface->h);
    const PixelTarget target{static_cast<uint8_t*>(surface->pixels), surface->pitch,
                             surface->format->BytesPerPixel};
    const Palette16 palette = SurfacePalette(*surface);
    const bool whole = !w.shown.valid || surface != w.shown_surface ||
                       surface->w != w.shown_surface_w || surface->h != w.shown_surface_h ||
                       palette != w.shown_palette;
    if (whole) {
        // The bars around the picture black, the picture over the rest.
        const uint32_t black = Sdl().MapRGB(surface->format, 0, 0, 0);
        const int right = rect.x + rect.width;
        const int bottom = rect.y + rect.height;
        const std::array<SDL_Rect, 4> bars{
            SDL_Rect{0, 0, surface->w, rect.y},
            SDL_Rect{0, bottom, surface->w, surface->h - bottom},
            SDL_Rect{0, rect.y, rect.x, rect.height},
            SDL_Rect{right, rect.y, surface->w - right, rect.height}};
        for (const SDL_Rect& bar : bars) {
            if (bar.w > 0 && bar.h > 0) {
                Sdl().FillRect(surface, &bar, black);
            }
        }
        DrawScaledRows(w.composed.data(), palette, rect, 0, kScreenHeight, target);
        Sdl().UpdateWindowSurface(w.window.get());
    } else {
        const ChangedBands changed = FindChangedBands(w.shown_pixels.data(), w.composed.data());
        std::array<SDL_Rect, ChangedBands::kMaxBands> areas{};
        int area_count = 0;
        for (int i = 0; i < changed.count; ++i) {
            const ChangedBand& band = changed.bands[static_cast<std::size_t>(i)];
            DrawScaledRows(w.composed.data(), palette, rect, band.first_row, band.end_row, target);
            const PictureRect area =
                ScaledArea(rect, band.left, band.right_end, band.first_row, band.end_row);
            if (area.width > 0 && area.height > 0) {
                areas[static_cast<std::size_t>(area_count++)] =
                    SDL_Rect{area.x, area.y, area.width, area.height};
            }
        }
        if (area_count > 0) {
            Sdl().UpdateWindowSurfaceRects(w.window.get(), areas.data(), area_count);
        }
    }
    std::swap(w.shown_pixels, w.composed);
    w.shown_surface = surface;
    w.shown_surface_w = surface->w;
    w.shown_surface_h = surface->h;
    w.shown_palette = palette;
}

void Present(Window& w, uint64_t now_us, bool idle) {
    const SteadyClock::time_point start = SteadyClock::now();
    const ShownFrame frame = ComposeFrame(ArrowDrawn(w), w.composed.data());
    DrawOnSurface(w);

    w.shown = frame;
    ++host.presents;
    // Paced from the end: a present that takes longer than a frame must not
    // make the next one due at once.
    w.pacer.Presented(now_us, now_us + MicrosecondsSince(start), idle);
}

// The window's size in the pointer's coordinates and in drawable pixels,
// which differ on HiDPI displays.
struct WindowSizes {
    int window_width = 0;
    int window_height = 0;
    int drawable_width_px = 0;
    int drawable_height_px = 0;
};

WindowSizes SizesOf(const Window& w) {
    WindowSizes s;
    Sdl().GetWindowSize(w.window.get(), &s.window_width, &s.window_height);
    Sdl().GetWindowSizeInPixels(w.window.get(), &s.drawable_width_px, &s.drawable_height_px);
    return s;
}

PicturePoint PointerOnPicture(const Window& w, int x, int y) {
    const WindowSizes s = SizesOf(w);
    return WindowToPicture(s.window_width, s.window_height, s.drawable_width_px,
                           s.drawable_height_px, x, y);
}

void MovePointer(Window& w, int x, int y) {
    const PicturePoint point = PointerOnPicture(w, x, y);
    w.pointer = point;
    MouseHostMoveTo(point.x, point.y);
}

void ReleaseEverything(Window& w, uint64_t now_us) {
    w.keys.Reset();
    Sdl().ResetKeyboard();
    w.buttons.ReleaseAll(now_us);
}

// Without a window manager SDL's full-screen request goes unanswered while
// SDL takes the window for the desktop's size, and picture and pointer
// drift apart. There the window itself is moved over the whole display and
// back, which the X server does at once.
void ToggleFullScreenByHand(Window& w) {
    SDL_Window* window = w.window.get();
    if (w.full_screen_by_hand) {
        Sdl().SetWindowSize(window, w.windowed.w, w.windowed.h);
        Sdl().SetWindowPosition(window, w.windowed.x, w.windowed.y);
        w.full_screen_by_hand = false;
        return;
    }
    SDL_Rect display{};
    const int index = Sdl().GetWindowDisplayIndex(window);
    if (index < 0 || Sdl().GetDisplayBounds(index, &display) != 0) {
        return;
    }
    Sdl().GetWindowPosition(window, &w.windowed.x, &w.windowed.y);
    Sdl().GetWindowSize(window, &w.windowed.w, &w.windowed.h);
    Sdl().SetWindowPosition(window, display.x, display.y);
    Sdl().SetWindowSize(window, display.w, display.h);
    w.full_screen_by_hand = true;
}

void KeepPointerThroughSwitch(Window& w) {
    if (!w.pointer_in_window || !w.pointer.inside) {
        return;
    }
    w.keeping_pointer = true;
    w.kept_pointer = w.pointer;
    Sdl().GetWindowSize(w.window.get(), &w.size_before_switch_w, &w.size_before_switch_h);
    Sdl().GetWindowPosition(w.window.get(), &w.place_before_switch_x, &w.place_before_switch_y);
    w.keep_pointer_until_ms = Sdl().GetTicks64() + kPointerKeepLimitMs;
}

// Each time the window has a new place or size, until a while after the
// switch, the host pointer goes back over the picture pixel it was on.
void RestoreKeptPointer(Window& w) {
    if (!w.keeping_pointer) {
        return;
    }
    if (Sdl().GetTicks64() >= w.keep_pointer_until_ms) {
        w.keeping_pointer = false;
        return;
    }
    const WindowSizes s = SizesOf(w);
    int x = 0;
    int y = 0;
    Sdl().GetWindowPosition(w.window.get(), &x, &y);
    if (s.window_width == w.size_before_switch_w && s.window_height == w.size_before_switch_h &&
        x == w.place_before_switch_x && y == w.place_before_switch_y) {
        return;
    }
    w.size_before_switch_w = s.window_width;
    w.size_before_switch_h = s.window_height;
    w.place_before_switch_x = x;
    w.place_before_switch_y = y;
    const PicturePoint kept = w.kept_pointer;
    const WindowPoint point = PictureToWindow(s.window_width, s.window_height, s.drawable_width_px,
                                              s.drawable_height_px, kept.x, kept.y);
    Sdl().WarpMouseInWindow(w.window.get(), point.x, point.y);
    w.pointer = kept;
    w.pointer_in_window = true;
}

void ToggleFullScreen(Window& w) {
    KeepPointerThroughSwitch(w);
    if (w.full_screen_by_hand || X11WithoutWindowManager()) {
        ToggleFullScreenByHand(w);
    } else {
        const bool full = (Sdl().GetWindowFlags(w.window.get()) & SDL_WINDOW_FULLSCREEN) != 0;
        Sdl().SetWindowFullscreen(w.window.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    w.shown.valid = false;
}

void HandleWindowEvent(Window& w, const SDL_WindowEvent& event, uint64_t now_us) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            host.close_requested = true;
            break;
        case SDL_WINDOWEVENT_ENTER:
            w.pointer_in_window = true;
            break;
        case SDL_WINDOWEVENT_LEAVE:
            w.pointer_in_window = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            ReleaseEverything(w, now_us);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            w.shown.valid = false;
            break;
        default:
            break;
    }
}

void HandleEvent(Window& w, const SDL_Event& event, uint64_t now_us) {
    switch (event.type) {
        case SDL_QUIT:
            host.close_requested = true;
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(w, event.window, now_us);
            break;
        case SDL_MOUSEMOTION:
            w.pointer_in_window = true;
            MovePointer(w, event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                               : event.button.button == SDL_BUTTON_RIGHT ? 1
                                                                         : -1;
            if (button >= 0) {
                MovePointer(w, event.button.x, event.button.y);
                w.buttons.Set(button, event.type == SDL_MOUSEBUTTONDOWN, now_us);
            }
            break;
        }
        case SDL_KEYDOWN:
            if (w.keys.KeyDown(event.key.keysym, &w.typed) == HostAction::kToggleFullScreen) {
                ToggleFullScreen(w);
            }
            break;
        case SDL_KEYUP:
            w.keys.KeyUp(&w.typed);
            break;
        case SDL_TEXTINPUT:
            w.keys.Text(event.text.text, &w.typed);
            break;
        case SDL_SYSWMEVENT:
            X11NoteEvent(event.syswm.msg);
            break;
        default:
            break;
    }
}

// The host pointer shows only where the driver's pointer does not stand in
// for it.
void UpdateHostPointer(Window& w) {
    const bool hide = ArrowDrawn(w);
    if (hide != w.host_pointer_hidden) {
        Sdl().ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
        w.host_pointer_hidden = hide;
    }
}

// Sleeps until the display has something for us or `wait_ms` has passed;
// true when an event was taken into `event` meanwhile. On X11 the
// connection's socket is waited on directly: SDL's own wait wakes itself
// through a second connection, whose loss Xlib would handle by ending the
// process from inside SDL.
bool WaitForEvents(uint32_t wait_ms, SDL_Event* event) {
    const int fd = X11ConnectionFd();
    if (fd < 0) {
        return Sdl().WaitEventTimeout(event, static_cast<int>(wait_ms)) != 0;
    }
    if (X11EventsQueued() || Sdl().HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) {
        return false;
    }
    pollfd watched{.fd = fd, .events = POLLIN, .revents = 0};
    poll(&watched, 1, static_cast<int>(wait_ms));
    return false;
}

// Returns the time after any wait.
uint64_t PollEvents(Window& w, uint64_t now_us, bool idle, uint64_t idle_wait_limit_us) {
    SDL_Event event;
    if (idle) {
        const uint32_t wait_ms =
            w.pacer.IdleWaitMs(now_us, ScreenChanged(w), IdleWaitLimitMs(idle_wait_limit_us));
        if (wait_ms > 0) {
            const SteadyClock::time_point before = SteadyClock::now();
            const bool got = WaitForEvents(wait_ms, &event);
            now_us += MicrosecondsSince(before);
            if (got) {
                HandleEvent(w, event, now_us);
            }
        }
    }
    while (Sdl().PollEvent(&event) != 0) {
        HandleEvent(w, event, now_us);
    }
    RestoreKeptPointer(w);
    w.keys.Flush(&w.typed);
    DeliverKeys(&w.typed, now_us);
    return now_us;
}

// After a loss the window is dropped without a word to SDL, whose calls
// would only meet the dead connection or window again. The sound is left
// playing silence until the process ends: closing it is a call to SDL too.
void AbandonWindow() {
    Window& w = *host.window;
    X11UnwatchWindow();
    if (w.audio) {
        w.audio->SetFrequency(0);
        (void)w.audio.release();
    }
    (void)w.window.release();
    w.video.Abandon();
    host.window.reset();
}

void CheckLoss() {
    const X11Loss loss = X11LossSeen();
    if (loss == X11Loss::kNone || !host.window) {
        return;
    }
    host.loss = loss == X11Loss::kConnection ? WindowLoss::kDisplay : WindowLoss::kWindow;
    AbandonWindow();
}

// Inside Xlib, on a connection whose loss Xlib ends the process for: the
// machine ends the run here, and must not come back.
void OnStrandedLoss() {
    if (host.window) {
        host.loss = WindowLoss::kDisplay;
        AbandonWindow();
    }
    if (host.loss_handler != nullptr) {
        host.loss_handler(WindowLoss::kDisplay);
    }
}

}  // namespace

bool HostOpenWindow(const char* title, bool mute) {
    if (host.window) {
        Sdl().SetWindowTitle(host.window->window.get(), title);
        return true;
    }
    host.close_requested = false;
    host.loss = WindowLoss::kNone;
    if (!DisplayAvailable()) {
        return false;
    }
    const bool wayland_usable = WaylandUsable();
    if ((!wayland_usable && !VariableSet("DISPLAY")) || !LoadSdlLibrary()) {
        return false;
    }
    // A write to a display that is gone must fail, not kill: Xlib then takes
    // the run down the lost-display road, whatever the window was doing.
    std::signal(SIGPIPE, SIG_IGN);
    // Ctrl-C belongs to the machine, not to SDL's quit event.
    Sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Sdl().SetHint(SDL_HINT_VIDEODRIVER, VideoDrivers(wayland_usable));
    Sdl().SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    Sdl().SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    Sdl().SetHint(SDL_HINT_RENDER_VSYNC, "0");

    Window& w = host.window.emplace();
    if (!w.video.Started()) {
        host.window.reset();
        return false;
    }
    const int scale = InitialScale();
    w.window.reset(Sdl().CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      kScreenWidth * scale, kScreenHeight * scale,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!w.window) {
        host.window.reset();
        return false;
    }
    ApplyWindowIcon(w.window.get());
    // The picture is drawn on the window surface and only its changed parts
    // are sent. On X11 that surface is shared memory of the X server's own;
    // through SDL's default, a 3D renderer's texture, every caret blink would
    // redraw and send the whole window (at 2560 x 1920 and with a software
    // OpenGL, some 30 ms). Wayland has only the texture.
    const char* driver = Sdl().GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
        Sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    SDL_Surface* surface = Sdl().GetWindowSurface(w.window.get());
    if (surface == nullptr) {
        host.window.reset();
        return false;
    }
    X11WatchWindow(w.window.get());
    X11SetStrandedLossHandler(&OnStrandedLoss);
    Sdl().SetWindowMinimumSize(w.window.get(), kScreenWidth / 2, kScreenHeight / 2);
    // A viewer sits idle for long stretches; the screen saver may run.
    Sdl().EnableScreenSaver();
    Sdl().StartTextInput();
    // Black until the program's first poll shows the screen.
    Sdl().FillRect(surface, nullptr, Sdl().MapRGB(surface->format, 0, 0, 0));
    Sdl().UpdateWindowSurface(w.window.get());
    w.mute = mute;
    return true;
}

namespace {

// Asked of Xlib, the library SDL's X11 driver opens, not of SDL: its video
// started and stopped here, the window that follows may fail to open.
//
// The connection that answered is kept for the rest of the run. An X server
// that has no other client (Xvfb, xvfb-run, a bare xinit) resets when its
// last client leaves, and a connection made during the reset fails: the
// window's, made a moment after the check let go, then failed on a loaded
// machine (SDL: "x11 not available") and the run went on headless. Never
// closed: Xlib must not be called over a display that may be gone by then,
// and the process's end closes it.
bool XDisplayAnswers() {
    static void* answered = nullptr;
    if (!VariableSet("DISPLAY")) {
        return false;
    }
    if (answered != nullptr) {
        return true;
    }
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (xlib == nullptr) {
        return false;
    }
    using OpenDisplayFn = void* (*)(const char*);
    const auto open_display = reinterpret_cast<OpenDisplayFn>(dlsym(xlib, "XOpenDisplay"));
    if (open_display != nullptr) {
        answered = open_display(nullptr);
    }
    if (answered == nullptr) {
        dlclose(xlib);
        return false;
    }
    return true;
}

}  // namespace

bool HostDisplayReachable() {
    if (host.window) {
        return true;
    }
    if (CompositorAnswer() != WaylandAnswer::kNoCompositor) {
        return true;
    }
    return XDisplayAnswers();
}

bool HostSeatMissing() {
    return !host.window && CompositorAnswer() == WaylandAnswer::kNoSeat && !XDisplayAnswers();
}

bool HostWindowOpen() {
    return host.window.has_value();
}

void HostCloseWindow() {
    if (host.window) {
        X11UnwatchWindow();
        Sdl().StopTextInput();
        host.window.reset();
    }
}

void HostPump(uint64_t now_us, bool idle, uint64_t idle_wait_limit_us) {
    if (!host.window) {
        return;
    }
    Window& w = *host.window;
    if (w.polls.Due(now_us, idle)) {
        now_us = PollEvents(w, now_us, idle, idle_wait_limit_us);
        w.polls.Polled(now_us);
    }
    const unsigned frequency_hz = SpeakerFrequencyAt(now_us);
    if (frequency_hz != 0 && !w.mute && !w.audio_tried) {
        w.audio_tried = true;
        w.audio = AudioOutput::Open();
    }
    if (w.audio) {
        w.audio->SetFrequency(frequency_hz);
    }
    UpdateHostPointer(w);
    if (PresentDue(&w.pacer, now_us, idle, ScreenChanged(w))) {
        Present(w, now_us, idle);
    }
    CheckLoss();
}

void HostMovePointer(int x, int y) {
    if (!host.window) {
        return;
    }
    Window& w = *host.window;
    // Only a pointer the user has put in the window and is working with is
    // taken: snatching it from another program would be rude.
    const uint32_t flags = Sdl().GetWindowFlags(w.window.get());
    if (!w.pointer_in_window || (flags & SDL_WINDOW_INPUT_FOCUS) == 0) {
        return;
    }
    // A program that pins the pointer moves it on every pass of its loop;
    // the display is asked only when the hand has taken it elsewhere.
    if (w.pointer == PicturePoint{x, y, true}) {
        return;
    }
    // Motion made before the move is overtaken by it, as with a DOS driver;
    // left queued it would carry the pointer back to where the hand was.
    Sdl().PumpEvents();
    Sdl().FlushEvent(SDL_MOUSEMOTION);
    const WindowSizes s = SizesOf(w);
    const WindowPoint point = PictureToWindow(s.window_width, s.window_height, s.drawable_width_px,
                                              s.drawable_height_px, x, y);
    Sdl().WarpMouseInWindow(w.window.get(), point.x, point.y);
    w.pointer = PicturePoint{x, y, true};
    MouseHostWarpedTo(x, y);
    CheckLoss();
}

bool HostCloseRequested() {
    return host.close_requested;
}

WindowLoss HostWindowLoss() {
    return host.loss;
}

uint64_t HostPresentCount() {
    return host.presents;
}

void HostSetLossHandler(WindowLossHandler handler) {
    host.loss_handler = handler;
}

}  // namespace dospc
