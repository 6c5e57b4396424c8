// Internal to the graphics service: the screen memory, the palette and the
// painter state every drawing call works on, in one place.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "dospc/graphics/graphics.h"

namespace dospc::gfx {

// A box of absolute screen pixels, both edges included.
struct Box {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool Empty() const { return left > right || top > bottom; }
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    Box Intersect(const Box& other) const {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
};

inline constexpr Box kScreenBox{0, 0, kScreenWidth - 1, kScreenHeight - 1};
inline constexpr int kPaletteSize = 16;
inline constexpr int kColourRegisters = 256;
inline constexpr uint8_t kColourMask = 15;

// Mode 12h power-on binding of the 16 colour indices to colour registers.
inline constexpr std::array<uint8_t, kPaletteSize> kDefaultPaletteEntries = {
    0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// Registers 0-63 hold the EGA colour set: bits 0-2 are the 2/3 blue, green,
// red components, bits 3-5 the 1/3 ones. The others start black.
constexpr std::array<Rgb6, kColourRegisters> DefaultColourRegisters() {
    std::array<Rgb6, kColourRegisters> registers{};
    for (int reg = 0; reg < 64; ++reg) {
        auto level = [reg](int primary_bit, int secondary_bit) {
            return static_cast<uint8_t>(42 * ((reg >> primary_bit) & 1) +
                                        21 * ((reg >> secondary_bit) & 1));
        };
        registers[reg] = Rgb6{level(2, 5), level(1, 4), level(0, 3)};
    }
    return registers;
}

using ScreenMemory = std::array<uint8_t, kScreenWidth * kScreenHeight>;
// Zero-initialised storage of its own, so that it costs a program's start
// nothing until it is drawn on (the rest of the state has non-zero defaults).
extern ScreenMemory screen_memory;

struct GraphicsState {
    ScreenMemory& pixels = screen_memory;
    uint64_t generation = 0;

    // Palette: colour index -> colour register -> 6-bit levels.
    std::array<uint8_t, kPaletteSize> palette_entry = kDefaultPaletteEntries;
    std::array<Rgb6, kColourRegisters> colour_register = DefaultColourRegisters();
    int bk_colour = 0;

    // Painter state. Coordinates of calls are relative to the viewport's
    // top left corner; everything is clipped to `clip` (viewport or screen).
    Box viewport = kScreenBox;
    bool clip_to_viewport = true;
    Box clip = kScreenBox;
    int colour = 15;
    int write_mode = COPY_PUT;
    int fill_pattern = SOLID_FILL;
    int fill_colour = 15;
    int pen_x = 0;
    int pen_y = 0;

    // Mode control.
    bool active = false;
    int driver = VGA;
    int mode = VGAHI;
    int max_x = kScreenWidth - 1;
    int max_y = kScreenHeight - 1;
    int max_colour = 15;
    int last_result = grOk;
    std::array<bool, GOTHIC_FONT + 1> font_registered{};
    bool driver_registered = false;
    textsettingstype text{DEFAULT_FONT, HORIZ_DIR, 1, LEFT_TEXT, TOP_TEXT};

    // Machine wiring, kept by ResetGraphics.
    int installed_adapter = VGA;
    GraphicsModeHook on_open = nullptr;
    GraphicsModeHook on_close = nullptr;
    ScreenDrawnHook on_drawn = nullptr;
};

extern GraphicsState state;

// The whole screen of the current mode.
inline Box ModeBox() {
    return Box{0, 0, state.max_x, state.max_y};
}

inline int OriginX() {
    return state.viewport.left;
}
inline int OriginY() {
    return state.viewport.top;
}

// Absolute pixel that is known to lie on the screen.
inline uint8_t& PixelAt(int x, int y) {
    return state.pixels[y * kScreenWidth + x];
}

// Combines a colour into an on-screen pixel with a line write mode.
inline void WritePixel(int x, int y, uint8_t colour, int write_mode) {
    uint8_t& pixel = PixelAt(x, y);
    pixel = write_mode == XOR_PUT ? static_cast<uint8_t>(pixel ^ colour) : colour;
}

inline void ScreenChanged() {
    ++state.generation;
    if (state.on_drawn != nullptr) state.on_drawn();
}

// Fill pattern pixel at absolute (x, y): the fill colour or background index 0.
uint8_t PatternPixel(int x, int y);

// Sets every pixel of the screen to colour 0.
void ClearScreenMemory();

// Makes the (cleared) screen's pages ready for drawing in one go.
void ReadyScreenMemory();

// Resets painter state, palette and screen to what initgraph leaves.
void ResetDrawingState();

}  // namespace dospc::gfx
