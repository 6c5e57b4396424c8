// The window: shows the screen, feeds the mouse and keyboard, plays the
// speaker, and reports a close request.
#include <SDL.h>
#include <dlfcn.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "dospc/bios/keys.h"
#include "dospc/graphics/graphics.h"
#include "dospc/host/host.h"
#include "dospc/host/private/audio.h"
#include "dospc/host/private/keyboard.h"
#include "dospc/host/private/picture.h"
#include "dospc/host/private/sdl_library.h"
#include "dospc/host/private/x11_watch.h"
#include "dospc/mouse/mouse.h"
#include "dospc/speaker/speaker.h"

namespace dospc {
namespace {

// An idle program gets its input within this plus one poll.
constexpr uint32_t kIdleWaitLimitMs = 10;
// A busy program may poll millions of times a second; the event queue is
// read at most this often, which no one can type or click faster than.
constexpr uint64_t kEventPollIntervalUs = 1000;
constexpr int kScreenPixelCount = kScreenWidth * kScreenHeight;
// Room left on the desktop for the window's frame and the desktop's panels.
constexpr int kDesktopMarginPx = 64;

struct WindowDeleter {
    void operator()(SDL_Window* window) const { Sdl().DestroyWindow(window); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { Sdl().DestroyRenderer(renderer); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* texture) const { Sdl().DestroyTexture(texture); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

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

// What the window last showed, to tell whether a new frame is needed.
struct ShownFrame {
    bool valid = false;
    uint64_t generation = 0;
    bool arrow_drawn = false;
    int pointer_x = 0;
    int pointer_y = 0;
    uint64_t pointer_shape = 0;
};

// Members are destroyed in reverse order: audio and texture first, the
// video subsystem last.
struct Window {
    VideoSubsystem video;
    WindowPtr window;
    RendererPtr renderer;
    TexturePtr texture;
    std::unique_ptr<AudioOutput> audio;

    KeyTranslator keys;
    std::vector<PcKey> typed;
    FramePacer pacer;
    ShownFrame shown;
    uint64_t last_event_poll_us = 0;
    bool events_polled = false;

    bool pointer_in_window = false;
    PicturePoint pointer;  // where the host pointer was last seen on the picture
    bool host_pointer_hidden = false;
    std::array<bool, 2> buttons_down{};  // left, right

    // Full screen by hand, where no window manager would honour the request:
    // the window's place and size to go back to.
    bool full_screen_by_hand = false;
    SDL_Rect windowed{};

    std::vector<uint8_t> composed = std::vector<uint8_t>(kScreenPixelCount);
    std::vector<uint32_t> argb = std::vector<uint32_t>(kScreenPixelCount);
};

struct HostState {
    std::optional<Window> window;
    // Kept after the window is gone: the machine may ask once more.
    bool close_requested = false;
    WindowLoss loss = WindowLoss::kNone;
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
// standard error about a session it was never asked about.
const char* VideoDrivers() {
    if (!VariableSet("WAYLAND_DISPLAY")) {
        return "x11";
    }
    return VariableSet("DISPLAY") ? "x11,wayland" : "wayland";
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

// The program's arrow stands in for the host pointer only over the picture:
// beside it (the black bars) or outside the window the host pointer shows
// alone, and a second pointer stuck at the picture's edge would mislead.
bool ArrowDrawn(const Window& w) {
    return MousePointerShown() && w.pointer_in_window && w.pointer.inside;
}

bool ScreenChanged(const Window& w) {
    const ShownFrame& shown = w.shown;
    if (!shown.valid || shown.generation != ScreenGeneration()) {
        return true;
    }
    const bool arrow_drawn = ArrowDrawn(w);
    if (arrow_drawn != shown.arrow_drawn) {
        return true;
    }
    return arrow_drawn && (MouseDriverX() != shown.pointer_x || MouseDriverY() != shown.pointer_y ||
                           MousePointerShapeGeneration() != shown.pointer_shape);
}

void Present(Window& w, uint64_t now_us) {
    ShownFrame frame{.valid = true,
                     .generation = ScreenGeneration(),
                     .arrow_drawn = ArrowDrawn(w),
                     .pointer_x = MouseDriverX(),
                     .pointer_y = MouseDriverY(),
                     .pointer_shape = MousePointerShapeGeneration()};
    const uint8_t* screen = ScreenPixels();
    std::copy(screen, screen + kScreenPixelCount, w.composed.begin());
    if (frame.arrow_drawn) {
        MouseComposePointer(w.composed.data());
    }
    Palette16 palette{};
    for (int i = 0; i < 16; ++i) {
        palette[static_cast<std::size_t>(i)] = ArgbForLevels(ShownColour(i));
    }
    IndicesToArgb(w.composed.data(), palette, w.argb.data());
    Sdl().UpdateTexture(w.texture.get(), nullptr, w.argb.data(), kScreenWidth * 4);

    int drawable_width_px = 0;
    int drawable_height_px = 0;
    Sdl().GetRendererOutputSize(w.renderer.get(), &drawable_width_px, &drawable_height_px);
    const PictureRect rect = FitPicture(drawable_width_px, drawable_height_px);
    const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
    Sdl().SetRenderDrawColor(w.renderer.get(), 0, 0, 0, 255);
    Sdl().RenderClear(w.renderer.get());
    Sdl().RenderCopy(w.renderer.get(), w.texture.get(), nullptr, &target);
    Sdl().RenderPresent(w.renderer.get());

    w.shown = frame;
    w.pacer.Presented(now_us);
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
    Sdl().GetRendererOutputSize(w.renderer.get(), &s.drawable_width_px, &s.drawable_height_px);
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

void SetButton(Window& w, int button, bool down) {
    if (w.buttons_down[button] != down) {
        w.buttons_down[button] = down;
        MouseHostButton(button, down);
    }
}

void ReleaseEverything(Window& w) {
    w.keys.Reset();
    Sdl().ResetKeyboard();
    SetButton(w, 0, false);
    SetButton(w, 1, false);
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

void ToggleFullScreen(Window& w) {
    if (w.full_screen_by_hand || X11WithoutWindowManager()) {
        ToggleFullScreenByHand(w);
    } else {
        const bool full = (Sdl().GetWindowFlags(w.window.get()) & SDL_WINDOW_FULLSCREEN) != 0;
        Sdl().SetWindowFullscreen(w.window.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    w.shown.valid = false;
}

void HandleWindowEvent(Window& w, const SDL_WindowEvent& event) {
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
            ReleaseEverything(w);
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

void HandleEvent(Window& w, const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            host.close_requested = true;
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(w, event.window);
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
                SetButton(w, button, event.type == SDL_MOUSEBUTTONDOWN);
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
        case SDL_RENDER_TARGETS_RESET:
            w.shown.valid = false;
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
    const bool hide = w.pointer_in_window && w.pointer.inside && MousePointerShown();
    if (hide != w.host_pointer_hidden) {
        Sdl().ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
        w.host_pointer_hidden = hide;
    }
}

void DeliverKeys(Window& w, uint64_t now_us) {
    for (const PcKey& key : w.typed) {
        KeyboardInput(TranslateKey(key.scan, key.character, key.mods), now_us);
    }
    w.typed.clear();
}

// Returns the time after any wait.
uint64_t PollEvents(Window& w, uint64_t now_us, bool idle) {
    SDL_Event event;
    if (idle) {
        const uint32_t wait_ms = w.pacer.IdleWaitMs(now_us, ScreenChanged(w), kIdleWaitLimitMs);
        if (wait_ms > 0) {
            const uint64_t before_ms = Sdl().GetTicks64();
            const bool got = Sdl().WaitEventTimeout(&event, static_cast<int>(wait_ms)) != 0;
            now_us += (Sdl().GetTicks64() - before_ms) * 1000;
            if (got) {
                HandleEvent(w, event);
            }
        }
    }
    while (Sdl().PollEvent(&event) != 0) {
        HandleEvent(w, event);
    }
    w.keys.Flush(&w.typed);
    DeliverKeys(w, now_us);
    return now_us;
}

// After a loss the window is dropped without a word to SDL, whose calls
// would only meet the dead connection or window again.
void CheckLoss() {
    const X11Loss loss = X11LossSeen();
    if (loss == X11Loss::kNone || !host.window) {
        return;
    }
    host.loss = loss == X11Loss::kConnection ? WindowLoss::kDisplay : WindowLoss::kWindow;
    X11UnwatchWindow();
    Window& w = *host.window;
    (void)w.texture.release();
    (void)w.renderer.release();
    (void)w.window.release();
    w.video.Abandon();
    host.window.reset();
}

}  // namespace

bool HostOpenWindow(const char* title, bool mute) {
    if (host.window) {
        Sdl().SetWindowTitle(host.window->window.get(), title);
        return true;
    }
    host.close_requested = false;
    host.loss = WindowLoss::kNone;
    if (!DisplayAvailable() || !LoadSdlLibrary()) {
        return false;
    }
    // Ctrl-C belongs to the machine, not to SDL's quit event.
    Sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Sdl().SetHint(SDL_HINT_VIDEODRIVER, VideoDrivers());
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
    if (w.window) {
        w.renderer.reset(Sdl().CreateRenderer(w.window.get(), -1, 0));
        if (!w.renderer) {
            w.renderer.reset(Sdl().CreateRenderer(w.window.get(), -1, SDL_RENDERER_SOFTWARE));
        }
    }
    if (w.renderer) {
        w.texture.reset(Sdl().CreateTexture(w.renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                            kScreenHeight));
    }
    if (!w.texture) {
        host.window.reset();
        return false;
    }
    X11WatchWindow(w.window.get());
    Sdl().SetTextureScaleMode(w.texture.get(), SDL_ScaleModeNearest);
    Sdl().SetWindowMinimumSize(w.window.get(), kScreenWidth / 2, kScreenHeight / 2);
    // A viewer sits idle for long stretches; the screen saver may run.
    Sdl().EnableScreenSaver();
    Sdl().StartTextInput();
    // Black until the program's first poll shows the screen.
    Sdl().SetRenderDrawColor(w.renderer.get(), 0, 0, 0, 255);
    Sdl().RenderClear(w.renderer.get());
    Sdl().RenderPresent(w.renderer.get());
    if (!mute) {
        w.audio = AudioOutput::Open();
    }
    return true;
}

bool HostDisplayReachable() {
    if (host.window) {
        return true;
    }
    // SDL tries Wayland whenever it is named.
    if (VariableSet("WAYLAND_DISPLAY")) {
        return true;
    }
    if (!VariableSet("DISPLAY")) {
        return false;
    }
    // Asked of Xlib, the library SDL's X11 driver opens, not of SDL: its
    // video started and stopped here, the window that follows may fail to
    // open.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (xlib == nullptr) {
        return false;
    }
    using OpenDisplayFn = void* (*)(const char*);
    using CloseDisplayFn = int (*)(void*);
    const auto open_display = reinterpret_cast<OpenDisplayFn>(dlsym(xlib, "XOpenDisplay"));
    const auto close_display = reinterpret_cast<CloseDisplayFn>(dlsym(xlib, "XCloseDisplay"));
    bool reachable = false;
    if (open_display != nullptr && close_display != nullptr) {
        void* display = open_display(nullptr);
        reachable = display != nullptr;
        if (reachable) {
            close_display(display);
        }
    }
    dlclose(xlib);
    return reachable;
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

void HostPump(uint64_t now_us, bool idle) {
    if (!host.window) {
        return;
    }
    Window& w = *host.window;
    const bool poll_due = !w.events_polled || now_us - w.last_event_poll_us >= kEventPollIntervalUs;
    if (idle || poll_due) {
        now_us = PollEvents(w, now_us, idle);
        w.events_polled = true;
        w.last_event_poll_us = now_us;
    }
    if (w.audio) {
        w.audio->SetFrequency(SpeakerFrequencyAt(now_us));
    }
    UpdateHostPointer(w);
    if (w.pacer.Due(now_us) && ScreenChanged(w)) {
        Present(w, now_us);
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

}  // namespace dospc
