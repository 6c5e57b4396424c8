// The page: the browser's stand-in for the window. A canvas shows the screen,
// DOM pointer and key events feed the mouse and the keyboard, Web Audio plays
// the speaker. The page's half lives in web.js; the browser calls the
// exported functions below from its event handlers while the program waits.
#include <emscripten.h>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "dospc/host/host.h"
#include "dospc/host/private/keyboard.h"
#include "dospc/host/private/picture.h"
#include "dospc/host/private/view.h"
#include "dospc/mouse/mouse.h"
#include "dospc/speaker/speaker.h"

namespace dospc {
namespace {

// A busy program hands the browser its turn this often, so that the page
// stays live, events come in and frames are painted.
constexpr uint64_t kBusyYieldIntervalUs = 15'000;
constexpr int kScreenPixelCount = kScreenWidth * kScreenHeight;

// The modifier bits the page sends with a key.
constexpr int kPageShift = 1;
constexpr int kPageCtrl = 2;
constexpr int kPageLeftAlt = 4;
constexpr int kPageRightAlt = 8;
constexpr int kPageAltGraph = 16;
constexpr int kPageNumLock = 32;
// A printable code point that code page 437 has no glyph for.
constexpr char32_t kNoGlyphCodePoint = 0x0300;

// A pointer or button change, queued by the page and taken at the next pump,
// in order, as the window takes SDL's queue.
struct PageEvent {
    enum Kind { kMove, kButton, kLeave, kReleaseAll } kind = kMove;
    int x = 0;
    int y = 0;
    int width = 0;  // the canvas's size in the pointer's coordinates
    int height = 0;
    int button = 0;
    bool down = false;
};

struct Page {
    KeyTranslator keys;
    std::vector<PcKey> typed;
    std::vector<PageEvent> events;
    FramePacer pacer;
    ShownFrame shown;
    EventPolls polls;
    uint64_t last_yield_us = 0;

    bool pointer_in_canvas = false;
    PicturePoint pointer;
    bool cursor_hidden = false;
    HostButtons buttons;

    bool mute = true;
    unsigned sounding_hz = 0;

    std::vector<uint8_t> composed = std::vector<uint8_t>(kScreenPixelCount);
    std::vector<uint8_t> shown_pixels = std::vector<uint8_t>(kScreenPixelCount);
    std::vector<uint32_t> rgba = std::vector<uint32_t>(kScreenPixelCount);
    Palette16 shown_palette{};
};

struct HostState {
    std::optional<Page> page;
    uint64_t presents = 0;
};

HostState host;

// ---- The page's half (web.js) ------------------------------------------------

EM_JS(void, PageOpen, (const char* title), { Module.tkPage.open(UTF8ToString(title)); });
EM_JS(void, PageClose, (), { Module.tkPage.close(); });
EM_JS(void, PagePut, (const uint32_t* rgba, int left, int top, int width, int height),
      { Module.tkPage.put(rgba, left, top, width, height); });
EM_JS(void, PageCursorHidden, (int hidden), { Module.tkPage.cursorHidden(hidden != 0); });
EM_JS(void, PageSound, (unsigned frequency_hz), { Module.tkPage.sound(frequency_hz); });
EM_JS(void, PageToggleFullScreen, (), { Module.tkPage.toggleFullScreen(); });
// Whether the program waits with nothing pending, the frames shown, and
// where the driver's pointer is drawn (-1 -1: not drawn).
EM_JS(void, PageState, (int waiting, double frames, int pointer_x, int pointer_y),
      { Module.tkPage.state(waiting != 0, frames, pointer_x, pointer_y); });
// Resolves after `wait_ms`, or at once when an event comes.
EM_ASYNC_JS(void, PageWait, (int wait_ms), { await Module.tkPage.wait(wait_ms); });

// ---- Pointer and buttons ------------------------------------------------------

bool ArrowDrawn(const Page& p) {
    return ArrowDrawn(p.pointer_in_canvas, p.pointer);
}

bool ScreenChanged(const Page& p) {
    return ScreenChanged(p.shown, ArrowDrawn(p));
}

void MovePointer(Page& p, const PageEvent& event) {
    // The canvas's drawing buffer is the picture itself; its size on the
    // page plays the window's part.
    const PicturePoint point =
        WindowToPicture(event.width, event.height, kScreenWidth, kScreenHeight, event.x, event.y);
    p.pointer = point;
    p.pointer_in_canvas = true;
    MouseHostMoveTo(point.x, point.y);
}

void ReleaseEverything(Page& p, uint64_t now_us) {
    p.keys.Reset();
    p.buttons.ReleaseAll(now_us);
}

void TakeEvents(Page& p, uint64_t now_us) {
    for (const PageEvent& event : p.events) {
        switch (event.kind) {
            case PageEvent::kMove:
                MovePointer(p, event);
                break;
            case PageEvent::kButton:
                MovePointer(p, event);
                if (p.buttons.Down(event.button) != event.down) {
                    p.buttons.Set(event.button, event.down, now_us);
                }
                break;
            case PageEvent::kLeave:
                p.pointer_in_canvas = false;
                break;
            case PageEvent::kReleaseAll:
                ReleaseEverything(p, now_us);
                break;
        }
    }
    p.events.clear();
}

// ---- The picture ----------------------------------------------------------------

// RGBA bytes in memory, as ImageData takes them.
uint32_t RgbaForLevels(Rgb6 levels) {
    const uint32_t argb = ArgbForLevels(levels);
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

void PutRows(Page& p, const Palette16& palette, int first_row, int end_row, int left,
             int right_end) {
    for (int row = first_row; row < end_row; ++row) {
        const std::size_t at = static_cast<std::size_t>(row) * kScreenWidth;
        for (int column = left; column < right_end; ++column) {
            p.rgba[at + static_cast<std::size_t>(column)] =
                palette[p.composed[at + static_cast<std::size_t>(column)] & 15];
        }
    }
    PagePut(p.rgba.data(), left, first_row, right_end - left, end_row - first_row);
}

void Present(Page& p, uint64_t now_us, bool idle) {
    const SteadyClock::time_point start = SteadyClock::now();
    const ShownFrame frame = ComposeFrame(ArrowDrawn(p), p.composed.data());
    Palette16 palette{};
    for (int i = 0; i < 16; ++i) {
        palette[static_cast<std::size_t>(i)] = RgbaForLevels(ShownColour(i));
    }
    if (!p.shown.valid || palette != p.shown_palette) {
        PutRows(p, palette, 0, kScreenHeight, 0, kScreenWidth);
    } else {
        const ChangedBands changed = FindChangedBands(p.shown_pixels.data(), p.composed.data());
        for (int i = 0; i < changed.count; ++i) {
            const ChangedBand& band = changed.bands[static_cast<std::size_t>(i)];
            if (band.right_end > band.left) {
                PutRows(p, palette, band.first_row, band.end_row, band.left, band.right_end);
            }
        }
    }
    std::swap(p.shown_pixels, p.composed);
    p.shown_palette = palette;
    p.shown = frame;
    ++host.presents;
    p.pacer.Presented(now_us, now_us + MicrosecondsSince(start), idle);
}

void ShowState(const Page& p, bool waiting) {
    const bool drawn = p.shown.valid && p.shown.arrow_drawn;
    PageState(waiting ? 1 : 0, static_cast<double>(host.presents), drawn ? p.shown.pointer_x : -1,
              drawn ? p.shown.pointer_y : -1);
}

// Returns the time after any wait.
uint64_t PollEvents(Page& p, uint64_t now_us, bool idle, uint64_t idle_wait_limit_us) {
    if (idle) {
        const bool changed = ScreenChanged(p);
        const uint32_t wait_ms =
            p.pacer.IdleWaitMs(now_us, changed, IdleWaitLimitMs(idle_wait_limit_us));
        if (wait_ms > 0 && p.events.empty() && p.typed.empty()) {
            ShowState(p, !changed && MouseHeldReleaseDueUs() == 0);
            const SteadyClock::time_point before = SteadyClock::now();
            PageWait(static_cast<int>(wait_ms));
            now_us += MicrosecondsSince(before);
            p.last_yield_us = now_us;
        }
    } else if (now_us - p.last_yield_us >= kBusyYieldIntervalUs) {
        ShowState(p, false);
        const SteadyClock::time_point before = SteadyClock::now();
        PageWait(0);
        now_us += MicrosecondsSince(before);
        p.last_yield_us = now_us;
    }
    TakeEvents(p, now_us);
    p.keys.Flush(&p.typed);
    DeliverKeys(&p.typed, now_us);
    return now_us;
}

void UpdateCursor(Page& p) {
    const bool hide = ArrowDrawn(p);
    if (hide != p.cursor_hidden) {
        PageCursorHidden(hide ? 1 : 0);
        p.cursor_hidden = hide;
    }
}

void UpdateSound(Page& p, uint64_t now_us) {
    const unsigned frequency_hz = p.mute ? 0 : SpeakerFrequencyAt(now_us);
    if (frequency_hz != p.sounding_hz) {
        PageSound(frequency_hz);
        p.sounding_hz = frequency_hz;
    }
}

}  // namespace

bool HostOpenWindow(const char* title, bool mute) {
    if (!host.page) {
        host.page.emplace();
    }
    host.page->mute = mute;
    PageOpen(title);
    return true;
}

bool HostWindowOpen() {
    return host.page.has_value();
}

// The page is there whenever the program runs.
bool HostDisplayReachable() {
    return true;
}

// The page's own icon stands for the program.
void HostSetIcon(const uint8_t*, int, int) {}

// The browser always has a pointer and keys for the page.
bool HostSeatMissing() {
    return false;
}

void HostCloseWindow() {
    if (host.page) {
        if (host.page->sounding_hz != 0) {
            PageSound(0);
        }
        PageClose();
        host.page.reset();
    }
}

void HostPump(uint64_t now_us, bool idle, uint64_t idle_wait_limit_us) {
    if (!host.page) {
        return;
    }
    Page& p = *host.page;
    if (p.polls.Due(now_us, idle)) {
        now_us = PollEvents(p, now_us, idle, idle_wait_limit_us);
        p.polls.Polled(now_us);
    }
    UpdateSound(p, now_us);
    UpdateCursor(p);
    if (PresentDue(&p.pacer, now_us, idle, ScreenChanged(p))) {
        Present(p, now_us, idle);
    }
}

uint64_t HostPresentCount() {
    return host.presents;
}

// A page cannot move the user's pointer: the program's move stands until the
// hand moves it.
void HostMovePointer(int, int) {}

// Closing the tab ends the page with the program; nothing is asked.
bool HostCloseRequested() {
    return false;
}

WindowLoss HostWindowLoss() {
    return WindowLoss::kNone;
}

void HostSetLossHandler(WindowLossHandler) {}

}  // namespace dospc

// ---- Called by the page -----------------------------------------------------------

namespace {

dospc::Page* OpenPage() {
    return dospc::host.page ? &*dospc::host.page : nullptr;
}

void Queue(const dospc::PageEvent& event) {
    if (dospc::Page* p = OpenPage()) {
        p->events.push_back(event);
    }
}

}  // namespace

extern "C" {

// The pointer at (x, y) of a canvas shown `width` x `height` big, in the
// same units (CSS pixels, rounded down).
EMSCRIPTEN_KEEPALIVE void tk_pointer_move(int x, int y, int width, int height) {
    Queue({.kind = dospc::PageEvent::kMove, .x = x, .y = y, .width = width, .height = height});
}

// Button 0 (left) or 1 (right) pressed or released with the pointer there.
EMSCRIPTEN_KEEPALIVE void tk_pointer_button(int x, int y, int width, int height, int button,
                                            int down) {
    if (button < 0 || button > 1) {
        return;
    }
    Queue({.kind = dospc::PageEvent::kButton,
           .x = x,
           .y = y,
           .width = width,
           .height = height,
           .button = button,
           .down = down != 0});
}

EMSCRIPTEN_KEEPALIVE void tk_pointer_leave() {
    Queue({.kind = dospc::PageEvent::kLeave});
}

// The page lost the focus: nothing stays held.
EMSCRIPTEN_KEEPALIVE void tk_release_all() {
    Queue({.kind = dospc::PageEvent::kReleaseAll});
}

// A key went down: `scancode` is the key's place (the USB HID usage of the
// DOM's `code`), `text` what the layout types with it (the DOM's `key` when
// it is one character, else empty), `modifiers` the page's bits. Returns 1
// when the page is to switch full screen, in the event's own handler, where
// the browser allows it.
EMSCRIPTEN_KEEPALIVE int tk_key_down(int scancode, const char* text, int modifiers) {
    dospc::Page* p = OpenPage();
    if (p == nullptr || scancode <= 0 || scancode >= SDL_NUM_SCANCODES) {
        return 0;
    }
    uint16_t mod = 0;
    if ((modifiers & dospc::kPageShift) != 0) mod |= KMOD_LSHIFT;
    if ((modifiers & dospc::kPageCtrl) != 0) mod |= KMOD_LCTRL;
    if ((modifiers & dospc::kPageLeftAlt) != 0) mod |= KMOD_LALT;
    if ((modifiers & dospc::kPageRightAlt) != 0) mod |= KMOD_RALT;
    if ((modifiers & dospc::kPageAltGraph) != 0) mod |= KMOD_MODE;
    if ((modifiers & dospc::kPageNumLock) != 0) mod |= KMOD_NUM;
    const std::string_view typed = text != nullptr ? std::string_view(text) : std::string_view();
    SDL_Keysym key{};
    key.scancode = static_cast<SDL_Scancode>(scancode);
    key.mod = mod;
    // The key's own character, as a layout's key code gives it: a letter in
    // lower case; keys that type nothing by themselves have none.
    key.sym = SDL_SCANCODE_TO_KEYCODE(scancode);
    if (typed.size() == 1 && static_cast<unsigned char>(typed[0]) >= 0x20 && typed[0] != 0x7F) {
        char c = typed[0];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        key.sym = static_cast<SDL_Keycode>(static_cast<unsigned char>(c));
    } else if (typed.size() > 1) {
        // A character beyond ASCII: its code point, read as UTF-8.
        const auto lead = static_cast<unsigned char>(typed[0]);
        char32_t code_point = 0;
        if ((lead & 0xE0) == 0xC0 && typed.size() == 2) {
            code_point = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(typed[1]) & 0x3Fu);
        } else if ((lead & 0xF0) == 0xE0 && typed.size() == 3) {
            code_point = ((lead & 0x0Fu) << 12) |
                         ((static_cast<unsigned char>(typed[1]) & 0x3Fu) << 6) |
                         (static_cast<unsigned char>(typed[2]) & 0x3Fu);
        }
        // emscripten's key codes mark scan codes with bit 10, which code
        // points from U+0400 on (and those not read here) share: they stand
        // in as a printable code point without a code page 437 glyph, as
        // they themselves have none.
        if (code_point == 0 || (code_point & SDLK_SCANCODE_MASK) != 0) {
            code_point = dospc::kNoGlyphCodePoint;
        }
        key.sym = static_cast<SDL_Keycode>(code_point);
    }
    const dospc::HostAction action = p->keys.KeyDown(key, &p->typed);
    if (action == dospc::HostAction::kToggleFullScreen) {
        return 1;
    }
    if (!typed.empty()) {
        p->keys.Text(typed, &p->typed);
    }
    return 0;
}

EMSCRIPTEN_KEEPALIVE void tk_key_up() {
    if (dospc::Page* p = OpenPage()) {
        p->keys.KeyUp(&p->typed);
    }
}

}  // extern "C"
