// A freshly powered-on headless PC, with or without the mouse driver;
// helpers to see the pointer the driver would draw.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "dospc/memory/interrupts.h"
#include "dospc/memory/memory.h"
#include "dospc/mouse/mouse.h"
#include "tests/toolkit/shared/toolkit_fixture.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/status.h"

namespace toolkit::testing_support {

inline void MousePowerOn(bool mouse_present) {
    PowerOnHeadless(0, {}, mouse_present);
}

// The 16 x 16 pixels from (left, top) as the shown picture has them when the
// screen under them is all colour 6 (binary 0110, so AND, XOR and their
// combination all give distinct colours: 6 kept, 0 black, 15 white, 9 inverted).
using Block = std::array<std::array<uint8_t, 16>, 16>;
inline constexpr uint8_t kUnder = 6;

inline Block ShownBlock(int left, int top) {
    std::vector<uint8_t> screen(dospc::kScreenWidth * dospc::kScreenHeight, kUnder);
    dospc::MouseComposePointer(screen.data());
    Block block{};
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            block[row][column] = screen[(top + row) * dospc::kScreenWidth + left + column];
        }
    }
    return block;
}

// What a shape shows over colour 6 when its top left pixel is at the block's.
inline Block ExpectedBlock(const std::array<uint16_t, 16>& screen_mask,
                           const std::array<uint16_t, 16>& cursor_mask) {
    Block block{};
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            const uint16_t bit = 0x8000u >> column;
            const uint8_t keep = (screen_mask[row] & bit) != 0 ? 15 : 0;
            const uint8_t flip = (cursor_mask[row] & bit) != 0 ? 15 : 0;
            block[row][column] = static_cast<uint8_t>((kUnder & keep) ^ flip);
        }
    }
    return block;
}

}  // namespace toolkit::testing_support
