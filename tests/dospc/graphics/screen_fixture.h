// A fresh VGA screen in mode 2 for every test, read back by absolute pixel
// and scribbled with the shared screen helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "dospc/graphics/graphics.h"
#include "tests/support/pc.h"

namespace dospc::testing {

// A VGA card with neither registrations nor a graphics mode, and no window
// hooks: where every graphics test starts and ends.
inline void FreshGraphics() {
    SetGraphicsModeHooks(nullptr, nullptr);
    SetInstalledAdapter(VGA);
    ResetGraphics();
}

class VgaScreen : public ::testing::Test {
   protected:
    void SetUp() override {
        FreshGraphics();
        ASSERT_EQ(registerbgidriver(&EGAVGA_driver), VGA);
        test_support::OpenVga();
        ASSERT_EQ(graphresult(), grOk);
    }
    void TearDown() override { FreshGraphics(); }

    static uint8_t At(int x, int y) { return test_support::ScreenAt(x, y); }
    static void Scribble(int left, int top, int right, int bottom) {
        test_support::Scribble(left, top, right, bottom);
    }
    static int Scribbled(int x, int y) { return test_support::Scribbled(x, y); }
};

}  // namespace dospc::testing
