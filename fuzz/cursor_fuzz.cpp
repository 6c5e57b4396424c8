// libFuzzer target: any byte string as a cursor file. Loading it must set
// the driver's pointer to the hot spot and masks the bytes give (high byte
// of each row first; what a short file lacks reads as -1 for a hot spot byte
// and leaves a mask row as it was), keep the show count, and the pointer must
// be drawable anywhere on the screen, however far off its hot spot lies.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "dospc/mouse/mouse.h"
#include "fuzz/fuzz_support.h"
#include "toolkit/mouse/cursor.h"
#include "toolkit/mouse/mouse.h"

namespace {

using fuzz_support::Check;

struct Position {
    int x, y;
};
constexpr Position kPositions[] = {{320, 240}, {0, 0}, {639, 479}, {639, 0}, {0, 479}, {7, 9}};

struct Expected {
    int hot_x = -1;
    int hot_y = -1;
    uint16_t screen[16] = {};
    uint16_t cursor[16] = {};
};

Expected FromFile(const uint8_t* data, size_t size) {
    Expected shape;
    if (size > 0) shape.hot_x = data[0];
    if (size > 1) shape.hot_y = data[1];
    for (size_t row = 0; row < 16; ++row) {
        const size_t s = 2 + 2 * row;
        const size_t c = 34 + 2 * row;
        if (s + 1 < size) shape.screen[row] = static_cast<uint16_t>(data[s] << 8 | data[s + 1]);
        if (c + 1 < size) shape.cursor[row] = static_cast<uint16_t>(data[c] << 8 | data[c + 1]);
    }
    return shape;
}

uint8_t Background(size_t i) {
    return static_cast<uint8_t>((i * 7 + i / 640) % 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A fresh PC for every input: the loader keeps what a short file lacks
    // from the load before.
    fuzz_support::PowerOnHeadless(0);
    test_support::OpenVga();
    {
        int16_t status = 0;
        int16_t buttons = 0;
        toolkit::ResetMouse(&status, &buttons);
        Check(status != 0, "no mouse driver");
        toolkit::ShowMouse();
    }

    static const std::string cursor_file = fuzz_support::ScratchFolder("cursor-fuzz") + "/F.CUR";
    fuzz_support::WriteFile(cursor_file.c_str(), data, size);
    const int16_t shown = toolkit::MouseShowCount;
    int16_t status = 5;
    toolkit::LoadCursorFile(cursor_file.c_str(), &status);
    Check(status == 0, "status of a file that opens", status, 0);
    Check(toolkit::MouseShowCount == shown, "show count", toolkit::MouseShowCount, shown);
    Check(dospc::MousePointerShown(), "pointer still shown");

    const Expected shape = FromFile(data, size);
    // Exactly one screen: AddressSanitizer sees a pointer drawn past it.
    std::vector<uint8_t> background(dospc::kScreenWidth * dospc::kScreenHeight);
    for (size_t i = 0; i < background.size(); ++i) background[i] = Background(i);
    std::vector<uint8_t> screen(background.size());
    std::vector<uint8_t> expected(background.size());
    for (const Position& at : kPositions) {
        dospc::MouseHostMoveTo(at.x, at.y);
        screen = background;
        dospc::MouseComposePointer(screen.data());
        expected = background;
        const int left = dospc::MouseDriverX() - shape.hot_x;
        const int top = dospc::MouseDriverY() - shape.hot_y;
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < 16; ++column) {
                const int x = left + column;
                const int y = top + row;
                if (x < 0 || x >= dospc::kScreenWidth || y < 0 || y >= dospc::kScreenHeight)
                    continue;
                uint8_t& pixel = expected[static_cast<size_t>(y) * dospc::kScreenWidth + x];
                const uint16_t bit = static_cast<uint16_t>(0x8000 >> column);
                if ((shape.screen[row] & bit) == 0) pixel = 0;
                if ((shape.cursor[row] & bit) != 0) pixel ^= 15;
            }
        }
        if (screen == expected) continue;
        for (size_t i = 0; i < screen.size(); ++i) {
            if (screen[i] != expected[i]) {
                fuzz_support::Fail("pointer pixel (y * 640 + x)", screen[i], static_cast<long>(i));
            }
        }
    }

    int16_t missing = 5;
    toolkit::LoadCursorFile("", &missing);
    Check(missing == -1, "an empty name opens nothing", missing, -1);
    return 0;
}
