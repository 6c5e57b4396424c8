// What both hosts decide from the machine alone: whether the screen differs
// from the frame shown, and the frame with the driver's arrow over it.
#include "dospc/host/private/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "dospc/memory/interrupts.h"
#include "dospc/memory/memory.h"
#include "dospc/mouse/mouse.h"

namespace dospc {
namespace {

constexpr int kPixels = kScreenWidth * kScreenHeight;

// Registers left out go in as zero. What the driver puts back in them stays in the local copy and
// is lost, so this suits only calls made for their effect.
void CallMouse(uint16_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Regs in;
    in.ax = function;
    in.bx = bx;
    in.cx = cx;
    in.dx = dx;
    int86(kMouseVector, &in);
}

class ViewTest : public ::testing::Test {
   protected:
    // The order matters at the end: function 0 resets the mouse driver, which hides the arrow and
    // moves it, so showing and placing it must come after. The point (100, 100) is what the tests
    // below count on.
    void SetUp() override {
        MemoryReset();
        RemoveAllServices();
        ResetGraphics();
        SetInstalledAdapter(VGA);
        registerbgidriver(&EGAVGA_driver);
        int driver = VGA;
        int mode = VGAHI;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
        MouseDriverInstall(true);
        CallMouse(0x00);
        CallMouse(0x01);  // the arrow shown
        CallMouse(0x04, 0, 100, 100);
    }
    void TearDown() override { closegraph(); }
};

TEST_F(ViewTest, ScreenChangedAgainstTheFrameShown) {
    struct Case {
        const char* name;
        bool arrow_drawn;            // in the frame shown
        std::function<void()> then;  // what happens after it was shown
        bool arrow_drawn_now;
        bool changed;
    };
    const Case cases[] = {
        {"nothing happened, arrow drawn", true, [] {}, true, false},
        {"nothing happened, no arrow", false, [] {}, false, false},
        {"a pixel drawn", false, [] { putpixel(5, 5, 9); }, false, true},
        {"the arrow moved", true, [] { MouseHostMoveTo(120, 90); }, true, true},
        {"the pointer moved with no arrow drawn", false, [] { MouseHostMoveTo(120, 90); }, false,
         false},
        {"the arrow now drawn", false, [] {}, true, true},
        {"the arrow no longer drawn", true, [] {}, false, true},
        {"the arrow hidden by the program", true, [] { CallMouse(0x02); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture has already run SetUp once, and each case leaves its pixel, move or hidden
        // arrow behind. Closing and setting up again gives every case the same start.
        TearDown();
        SetUp();
        std::vector<uint8_t> composed(kPixels);
        // The frame must be composed before the case's action runs, since the returned record is
        // what the later screen is compared with. The pixels themselves are not looked at here.
        const ShownFrame shown = ComposeFrame(c.arrow_drawn, composed.data());
        c.then();
        EXPECT_EQ(ScreenChanged(shown, c.arrow_drawn_now), c.changed);
    }
    EXPECT_TRUE(ScreenChanged(ShownFrame{}, false)) << "no frame shown yet";
}

TEST_F(ViewTest, ComposedFrameIsTheScreenWithTheArrowWhereDrawn) {
    setfillstyle(SOLID_FILL, 7);
    bar(0, 0, kScreenWidth - 1, kScreenHeight - 1);
    const uint8_t* screen = ScreenPixels();
    // A copy is needed because the pointer leads to live screen memory; the last check compares
    // that memory with this copy.
    const std::vector<uint8_t> before(screen, screen + kPixels);

    std::vector<uint8_t> plain(kPixels);
    EXPECT_FALSE(ComposeFrame(false, plain.data()).arrow_drawn);
    EXPECT_EQ(plain, before);

    std::vector<uint8_t> with_arrow(kPixels);
    const ShownFrame frame = ComposeFrame(true, with_arrow.data());
    EXPECT_TRUE(frame.arrow_drawn);
    EXPECT_EQ(frame.pointer_x, 100);
    EXPECT_EQ(frame.pointer_y, 100);
    // Rows follow one another, so row 100, column 100 is at 100 * kScreenWidth + 100, the
    // pointer's own position. Pixel 0 lies far from the arrow and must keep its colour.
    EXPECT_NE(with_arrow[100 * kScreenWidth + 100], before[100 * kScreenWidth + 100]);
    EXPECT_EQ(with_arrow[0], before[0]);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), ScreenPixels()))
        << "the arrow reached screen memory";
}

TEST_F(ViewTest, ArrowDrawnOnlyOverThePictureWhileShown) {
    EXPECT_TRUE(ArrowDrawn(true, PicturePoint{10, 10, true}));
    EXPECT_FALSE(ArrowDrawn(false, PicturePoint{10, 10, true})) << "pointer outside the view";
    EXPECT_FALSE(ArrowDrawn(true, PicturePoint{0, 10, false})) << "pointer on the bars";
    // Hiding the arrow is all that differs between the first check and the next one.
    CallMouse(0x02);
    EXPECT_FALSE(ArrowDrawn(true, PicturePoint{10, 10, true})) << "arrow hidden";
}

}  // namespace
}  // namespace dospc
