/*
 * Drives DragOutline with scripted pointer moves and checks the rectangle it hands back and the
 * pixels it draws on the way. Grab places the pointer and button, then Drag plays a script and
 * runs the call on a copy of the start rectangle. That order matters, because Drag passes on the
 * MouseX and MouseY that Grab's ReadPointer refreshes. Drag also compares the screen with SetUp's
 * snapshot, so a leftover outline fails the test.
 */
#include "toolkit/widgets/drag.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/toolkit/widgets/widget_fixture.h"
#include "toolkit/widgets/pointer.h"

namespace toolkit {
namespace {

using namespace testing_support;

// The grab point lies 50 right of and 40 below the top left corner, so away from the edges a
// pointer at (x, y) gives left x - 50 and top y - 40.
constexpr Rect kStart{200, 150, 300, 230};
constexpr int kGrabX = 250;
constexpr int kGrabY = 190;

class DragTest : public ::testing::Test {
   protected:
    void SetUp() override {
        OpenToolkit(kFarMemory.ems_kb);
        before_ = Snapshot();
    }

    // The caller's side of a drag: the left button is down at the grab point.
    void Grab(int buttonsDown = 1) {
        PointerAt(kGrabX, kGrabY);
        if (buttonsDown != 0) {
            dospc::MouseHostButton(0, true, dospc::ClockNowUs());
        }
        ReadPointer();
    }

    Rect Drag(const std::string& script) {
        Rect r = kStart;
        Play(script);
        // Drawing the outline a second time in XOR brings back the ground beneath it, which the
        // screen comparison below depends on.
        dospc::setwritemode(dospc::XOR_PUT);
        EXPECT_TRUE(Returns([&] { DragOutline(&r, MouseX, MouseY); }));
        EXPECT_TRUE(SameScreen(before_, Snapshot()));
        EXPECT_EQ(MouseShowCount, 1);
        return r;
    }

    Screen before_;
};

TEST_F(DragTest, OutlineDraggedPastAnEdgeEndsFlushWithIt) {
    struct Case {
        const char* name;
        int x, y;
        Rect expected;
    };
    // For "right" the pointer moves 389, which would put the right side at 689; it is held at 639
    // and the width of 100 is kept, so left is 539.
    const Case cases[] = {
        {"right", 639, kGrabY, {539, 150, 639, 230}},
        {"left", 0, kGrabY, {0, 150, 100, 230}},
        {"top", kGrabX, 0, {200, 0, 300, 80}},
        {"bottom", kGrabX, 479, {200, 399, 300, 479}},
        {"inside", kGrabX + 30, kGrabY - 20, {230, 130, 330, 210}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grab();
        const Rect r =
            Drag("move " + std::to_string(c.x) + " " + std::to_string(c.y) + "\nrelease left\n");
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST_F(DragTest, BothButtonsKeepTheDragAndTheRightAloneEndsIt) {
    Grab();
    // Only the first move counts, 10 each way. With left released the drag is over, so left stays
    // 210 instead of following to 230 or 250.
    const Rect r = Drag(
        "press right\nmove 260 200\nrelease left\nmove 280 220\nmove 300 240\nrelease right\n");
    EXPECT_EQ(r.left, kStart.left + 10);
    EXPECT_EQ(r.top, kStart.top + 10);
}

TEST_F(DragTest, NoLeftButtonAtTheStartMovesNothing) {
    struct Case {
        const char* name;
        bool right;
    };
    for (const Case& c : {Case{"no button", false}, Case{"right button alone", true}}) {
        SCOPED_TRACE(c.name);
        Grab(0);
        if (c.right) {
            dospc::MouseHostButton(1, true, dospc::ClockNowUs());
            ReadPointer();
        }
        // Following this move would give left 350 and top 360, well inside the screen, so the edge
        // limit cannot account for an unmoved corner.
        const Rect r = Drag("move 400 400\n");
        EXPECT_EQ(r.left, kStart.left);
        EXPECT_EQ(r.top, kStart.top);
        dospc::MouseHostButton(1, false, dospc::ClockNowUs());
    }
}

TEST_F(DragTest, OutlineAndMarkFollowThePointerInXor) {
    // While the pointer rests at (300, 220) the outline stands 50 right and
    // 30 down of its start, with the X reaching 6 pixels from the pointer.
    const int px = 300;
    const int py = 220;
    // The check is a script line so that it runs while the outline is still up; after Drag returns
    // there is nothing left to see.
    auto expect = [&](int x, int y, int colour) {
        return "expect-pixel " + std::to_string(x) + " " + std::to_string(y) + " " +
               std::to_string(colour) + "\n";
    };
    auto under = [&](int x, int y) { return PixelOf(before_, x, y); };
    const int outline = 15;
    std::string script = "move " + std::to_string(px) + " " + std::to_string(py) + "\n";
    script +=
        expect(kStart.left + 50, kStart.top + 30 + 20, under(kStart.left + 50, 200) ^ outline);
    script +=
        expect(kStart.right + 50, kStart.top + 30 + 20, under(kStart.right + 50, 200) ^ outline);
    script += expect(kStart.left + 49, 200, under(kStart.left + 49, 200));
    script += expect(px + 6, py + 6, under(px + 6, py + 6) ^ DragMarkColour);
    script += expect(px - 6, py + 6, under(px - 6, py + 6) ^ DragMarkColour);
    script += expect(px + 7, py + 7, under(px + 7, py + 7));
    script += "release left\n";
    Grab();
    const Rect r = Drag(script);
    EXPECT_EQ(r.left, kStart.left + 50);
}

}  // namespace
}  // namespace toolkit
