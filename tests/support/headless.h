// The headless PC every in-process run starts from, tests, benchmarks and
// fuzz targets alike: power-on without a window or the terminal's keyboard,
// program ends turned into exceptions, VGA opened, and the screen read back
// and scribbled. No GoogleTest here; pc.h adds what only tests use.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"

namespace test_support {


// What a program's exit becomes in a test: the test process goes on.
struct ExitCalled {
    int status = 0;
};

inline void ThrowOnExit(int status) {
    throw ExitCalled{status};
}

// Keyboard checks must not put the terminal of whoever runs the tests into
// raw mode, nor read what is typed there.
inline void DetachKeyboard() {
    std::freopen("/dev/null", "r", stdin);
}

struct PcOptions {
    uint32_t ems_kb = 4096;
    bool mouse = true;
    std::string script_path;  // empty: no scripted input
    bool mute = false;
    void (*on_exit)(int status) = ThrowOnExit;  // what a program's end becomes
};

inline dospc::MachineConfig HeadlessConfig(const PcOptions& options = {}) {
    dospc::MachineConfig config;
    config.screen = dospc::ScreenSetting::kHeadless;
    config.ems_kb = options.ems_kb;
    config.mouse = options.mouse;
    config.script_path = options.script_path;
    config.mute = options.mute;
    return config;
}

// Powers a headless PC on with the keyboard detached and exits thrown as
// ExitCalled (unless the options say otherwise), the linked-in VGA driver
// registered.
inline void PowerOnHeadless(const PcOptions& options = {}, const char* program = "tests") {
    DetachKeyboard();
    dospc::PowerOnWith(HeadlessConfig(options), program);
    dospc::SetExitInterceptor(options.on_exit);
    dospc::registerbgidriver(&dospc::EGAVGA_driver);
}

// Opens VGA's 640 x 480 mode through the registered driver.
inline void OpenVga() {
    int driver = dospc::VGA;
    int mode = dospc::VGAHI;
    dospc::initgraph(&driver, &mode, "");
}

// The linked-in VGA driver and the Triplex font registered (the programs'
// titles are drawn in it), then VGA's 640 x 480 mode opened.
inline void OpenVgaWithTriplex() {
    dospc::registerbgidriver(&dospc::EGAVGA_driver);
    dospc::registerbgifont(&dospc::triplex_font);
    OpenVga();
}

// ---- The screen ---------------------------------------------------------

using Screen = std::vector<uint8_t>;  // one colour index a pixel, row by row

inline Screen Snapshot() {
    const uint8_t* pixels = dospc::ScreenPixels();
    return Screen(pixels, pixels + dospc::kScreenWidth * dospc::kScreenHeight);
}

inline uint8_t PixelOf(const Screen& screen, int x, int y) {
    return screen[static_cast<std::size_t>(y * dospc::kScreenWidth + x)];
}

// Absolute screen pixel, independent of the viewport.
inline uint8_t ScreenAt(int x, int y) {
    return dospc::ScreenPixels()[y * dospc::kScreenWidth + x];
}

// Every pixel as the screen shows it: its colour's 6-bit levels.
using ShownScreen = std::vector<dospc::Rgb6>;

inline ShownScreen ShownSnapshot() {
    const uint8_t* pixels = dospc::ScreenPixels();
    ShownScreen shown;
    shown.reserve(dospc::kScreenWidth * dospc::kScreenHeight);
    for (int i = 0; i < dospc::kScreenWidth * dospc::kScreenHeight; ++i) {
        shown.push_back(dospc::ShownColour(pixels[i]));
    }
    return shown;
}

// The colour Scribble gives (x, y): neighbours across and down always
// differ (by 7 or 8, and by 3 or 4), so moved, lost or inverted pixels show.
constexpr int Scribbled(int x, int y) {
    return (x * 7 + y * 3 + x / 5 + y / 7) % 16;
}

// Scribbles a box (absolute, borders included), or the whole screen.
inline void Scribble(int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) dospc::putpixel(x, y, Scribbled(x, y));
    }
}
inline void Scribble() {
    Scribble(0, 0, dospc::kScreenWidth - 1, dospc::kScreenHeight - 1);
}

}  // namespace test_support
