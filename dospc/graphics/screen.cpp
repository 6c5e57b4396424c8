// Screen memory, palette, viewport and the single-pixel calls.
#include <sys/mman.h>

#include <cstring>

#include "dospc/graphics/private/painter.h"
#include "dospc/graphics/private/state.h"

namespace dospc {

namespace gfx {

constexpr size_t kHostPageBytes = 4096;
static_assert(sizeof(ScreenMemory) % kHostPageBytes == 0);
alignas(kHostPageBytes) ScreenMemory screen_memory{};
GraphicsState state;

void ClearScreenMemory() {
    // Handing the pages back makes them read as zero without touching them:
    // power-on and initgraph both clear, and only what is then drawn costs a
    // page fault. Only Linux's MADV_DONTNEED promises zeros; elsewhere
    // (emscripten's madvise does nothing) the screen is cleared by hand.
#if defined(__linux__)
    if (madvise(state.pixels.data(), state.pixels.size(), MADV_DONTNEED) == 0) return;
#endif
    state.pixels.fill(0);
}

void ReadyScreenMemory() {
    // A mode that opens is drawn on: asking for every page of the screen in
    // one call costs about half of what a page fault each costs. A kernel
    // before 5.14 refuses, and the pages come one fault at a time as before.
#if defined(MADV_POPULATE_WRITE)
    madvise(state.pixels.data(), state.pixels.size(), MADV_POPULATE_WRITE);
#endif
}

void ResetDrawingState() {
    ClearScreenMemory();
    state.palette_entry = kDefaultPaletteEntries;
    state.colour_register = DefaultColourRegisters();
    state.bk_colour = 0;
    state.viewport = ModeBox();
    state.clip_to_viewport = true;
    state.clip = state.viewport;
    state.colour = state.max_colour;
    state.write_mode = COPY_PUT;
    state.fill_pattern = SOLID_FILL;
    state.fill_colour = state.max_colour;
    state.pen_x = 0;
    state.pen_y = 0;
    state.text = textsettingstype{DEFAULT_FONT, HORIZ_DIR, 1, LEFT_TEXT, TOP_TEXT};
    ScreenChanged();
}

}  // namespace gfx

using gfx::state;

textsettingstype& TextState() {
    return state.text;
}

int getmaxx() {
    return state.max_x;
}
int getmaxy() {
    return state.max_y;
}
int getmaxcolor() {
    return state.max_colour;
}

// ---- Colours ---------------------------------------------------------------

void setcolor(int colour) {
    state.colour = colour & gfx::kColourMask;
}
int getcolor() {
    return state.colour;
}

void setbkcolor(int colour) {
    state.bk_colour = colour & gfx::kColourMask;
    gfx::ScreenChanged();
}
int getbkcolor() {
    return state.bk_colour;
}

void setpalette(int index, int colour_register) {
    if (index < 0 || index >= gfx::kPaletteSize) {
        state.last_result = grError;
        return;
    }
    state.palette_entry[index] = static_cast<uint8_t>(colour_register & 0xFF);
    gfx::ScreenChanged();
}

void setrgbpalette(int colour_register, int red, int green, int blue) {
    state.colour_register[colour_register & 0xFF] =
        Rgb6{static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63),
             static_cast<uint8_t>(blue & 63)};
    gfx::ScreenChanged();
}

Rgb6 ShownColour(int index) {
    // The background colour is index 0 shown through another index's register.
    const int masked = index & gfx::kColourMask;
    const int shown_index = masked == 0 ? state.bk_colour : masked;
    return state.colour_register[state.palette_entry[shown_index]];
}

const uint8_t* ScreenPixels() {
    return state.pixels.data();
}
uint64_t ScreenGeneration() {
    return state.generation;
}

// ---- Viewport --------------------------------------------------------------

void setviewport(int left, int top, int right, int bottom, int clip) {
    if (left < 0 || top < 0 || right > state.max_x || bottom > state.max_y || left > right ||
        top > bottom) {
        state.last_result = grError;
        return;
    }
    state.viewport = gfx::Box{left, top, right, bottom};
    state.clip_to_viewport = clip != 0;
    state.clip = state.clip_to_viewport ? state.viewport : gfx::ModeBox();
    state.pen_x = 0;
    state.pen_y = 0;
}

void getviewsettings(viewporttype* viewport) {
    *viewport = viewporttype{state.viewport.left, state.viewport.top, state.viewport.right,
                             state.viewport.bottom, state.clip_to_viewport ? 1 : 0};
}

void clearviewport() {
    const gfx::Box& box = state.viewport;
    for (int y = box.top; y <= box.bottom; ++y) {
        std::memset(&gfx::PixelAt(box.left, y), 0, static_cast<size_t>(box.right - box.left + 1));
    }
    state.pen_x = 0;
    state.pen_y = 0;
    gfx::ScreenChanged();
}

void cleardevice() {
    gfx::ClearScreenMemory();
    state.pen_x = 0;
    state.pen_y = 0;
    gfx::ScreenChanged();
}

// ---- Single pixels ---------------------------------------------------------

// The converter draws whole pictures through these two: a bounds check and a
// store, nothing more.
void putpixel(int x, int y, int colour) {
    const int ax = x + state.viewport.left;
    const int ay = y + state.viewport.top;
    if (!state.clip.Contains(ax, ay)) return;
    gfx::PixelAt(ax, ay) = static_cast<uint8_t>(colour & gfx::kColourMask);
    // Not a word to the window per pixel: the next other drawing call or
    // input poll shows them.
    ++state.generation;
}

void EndPixelDrawing() {
    gfx::ScreenChanged();
}

unsigned getpixel(int x, int y) {
    const int ax = x + state.viewport.left;
    const int ay = y + state.viewport.top;
    if (!state.clip.Contains(ax, ay)) return 0;
    return gfx::PixelAt(ax, ay);
}

}  // namespace dospc
