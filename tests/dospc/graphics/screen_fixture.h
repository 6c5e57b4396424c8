// A fresh VGA screen in mode 2 for every test, read back by absolute pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "dospc/graphics/graphics.h"

namespace dospc::testing {

class VgaScreen : public ::testing::Test {
   protected:
    void SetUp() override {
        SetGraphicsModeHooks(nullptr, nullptr);
        SetInstalledAdapter(VGA);
        ResetGraphics();
        ASSERT_EQ(registerbgidriver(&EGAVGA_driver), VGA);
        int driver = VGA;
        int mode = VGAHI;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
    }
    void TearDown() override {
        SetInstalledAdapter(VGA);
        ResetGraphics();
    }

    // Absolute screen pixel, independent of the viewport.
    static uint8_t At(int x, int y) { return ScreenPixels()[y * kScreenWidth + x]; }

    // Writes a distinct colour into every pixel of a box (absolute), so that
    // a pixel written twice or not at all shows.
    static void Scribble(int left, int top, int right, int bottom) {
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) putpixel(x, y, Scribbled(x, y));
        }
    }
    static int Scribbled(int x, int y) { return (x * 7 + y * 3 + x / 5) & 15; }
};

}  // namespace dospc::testing
