/*
 * Runs message boxes from scripted input and compares what the polls see with a reference drawn by
 * hand as a one-item titled menu. The fixture records the bare screen and arms PostPollHook; the
 * hook takes the picture while the box is up, because the box is gone again when the call returns.
 * Show plays the script, runs the box and checks that screen, save depth, pointer count and
 * keyboard are as before. Expected switches the hook off, so a test that shows another box
 * afterwards must clear boxCaptured and set the hook again.
 */
#include "toolkit/widgets/message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dospc/clock/clock.h"
#include "tests/toolkit/widgets/widget_fixture.h"
#include "toolkit/core/input.h"

namespace toolkit {
namespace {

using namespace testing_support;

// The screen as the first poll inside the box's loop sees it.
Screen shownBox;
bool boxCaptured = false;

void CaptureShownBox() {
    if (!boxCaptured) {
        shownBox = Snapshot();
        boxCaptured = true;
    }
}

class MessageTest : public ::testing::TestWithParam<MemoryMode> {
   protected:
    void SetUp() override {
        OpenToolkit(GetParam().ems_kb);
        original_ = Snapshot();
        boxCaptured = false;
        PostPollHook = &CaptureShownBox;
    }

    // Shows a message the way the script says; the screen must be given back.
    void Show(const std::function<void()>& show, const std::string& script) {
        const int16_t shown = MouseShowCount;
        Play(script);
        // A fatal failure here returns from Show but not from the test that called it.
        ASSERT_TRUE(Returns(show));
        EXPECT_TRUE(SameScreen(original_, Snapshot()));
        // One saved area is the resting depth; 2 would mean the box left its own save behind.
        EXPECT_EQ(SaveDepth, 1);
        EXPECT_EQ(MouseShowCount, shown);
        EXPECT_EQ(KeyHit, 0);
        ASSERT_TRUE(boxCaptured);
        // Buttons the script still had to release.
        dospc::MouseHostButton(0, false, dospc::ClockNowUs());
        dospc::MouseHostButton(1, false, dospc::ClockNowUs());
    }

    // The box drawn by hand as a one-item titled menu at x, y (mid-screen
    // unless given).
    Screen Expected(const char* title, const char* item, int x, int y = -1) {
        PostPollHook = nullptr;
        Menu menu;
        SetItems(&menu, {item}, title);
        menu.x = static_cast<int16_t>(x);
        menu.y = static_cast<int16_t>(y < 0 ? ScreenRect.bottom / 2 : y);
        DrawMenu(&menu, true);
        DrawMenuTitle(&menu, true);
        const Screen expected = Snapshot();
        // Box and title were both drawn with saving on, so it takes two restores, and the snapshot
        // has to come before them.
        RestoreArea(&SaveStatus);
        RestoreArea(&SaveStatus);
        FreeMenu(&menu);
        return expected;
    }

    Screen original_;
};

TEST_P(MessageTest, BoxSizeAndHintPadding) {
    struct Case {
        const char* name;
        const char* message;
        const char* item;
        int x;
    };
    // The hint's 23 characters of 8 pixels make 184, so a short message gives x = (639 - 184) / 2
    // = 227. A longer message sets the width, and x lies 8 pixels right of plain centring: 33
    // characters give (639 - 264 + 16) / 2 = 195. The blanks centre the hint under it: (33 - 23) /
    // 2 = 5.
    const int hintWidth = 23 * 8;
    const Case cases[] = {
        {"shorter than the hint: as wide as the hint", "Disk full", kMessageHint,
         (639 - hintWidth) / 2},
        {"33 characters: five blanks before the hint", "No tile-set files in this folder.",
         "     (enter or mouse button)", (639 - 33 * 8 + 16) / 2},
        {"25 characters: one blank", "Path not found: C:\\TILES1", " (enter or mouse button)",
         (639 - 25 * 8 + 16) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Expected switched the hook off in the previous pass and the flag still marks the old
        // picture, so both are set anew.
        boxCaptured = false;
        PostPollHook = &CaptureShownBox;
        UsingMouse = 1;
        Show([&] { ShowMessage(c.message); }, "key Enter\n");
        EXPECT_TRUE(SameScreen(Expected(c.message, c.item, c.x), shownBox));
    }
}

TEST_P(MessageTest, ShortMessageBoxStandsWhereTheHintSaysIt) {
    Show([] { ShowMessage("Disk full"); }, "key Enter\n");
    // Plain numbers, independent of Expected: the left frame is at 227, the right one at 227 + 184
    // + 20 = 431.
    const int left = (639 - 23 * 8) / 2;
    const int middle = 239 + 8;
    EXPECT_EQ(PixelOf(shownBox, left, middle), FrameColour);
    EXPECT_EQ(PixelOf(shownBox, left - 1, middle), PixelOf(original_, left - 1, middle));
    EXPECT_EQ(PixelOf(shownBox, left + 23 * 8 + 20, middle), FrameColour);
}

TEST_P(MessageTest, JoinedMessagesAreCutToTheScreensWidth) {
    // 76 characters, their margins and the shadow fill the 640 pixels.
    const std::string sixty(60, 'x');
    const std::string forty(40, 'y');
    const std::string joined = (sixty + forty).substr(0, 76);
    std::string item(26, ' ');
    item += kMessageHint;
    struct Case {
        const char* name;
        std::function<void()> show;
        std::string message;
        std::string item;
    };
    const Case cases[] = {
        {"three parts", [] { ShowMessage3("Not ", "a valid ", "path"); }, "Not a valid path",
         kMessageHint},
        {"two parts cut", [&] { ShowMessage2(sixty.c_str(), forty.c_str()); }, joined, item},
        {"one part cut", [&] { ShowMessage((sixty + forty).c_str()); }, joined, item},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxCaptured = false;
        PostPollHook = &CaptureShownBox;
        UsingMouse = 1;
        Show(c.show, "key Enter\n");
        // The padded hint counts here: 76 against 26 + 23 = 49 takes the first branch, x = (639 -
        // 608 + 16) / 2 = 23. "Not a valid path" has 16 characters, fewer than the bare hint's 23,
        // and gives 227.
        const int x = c.message.size() > c.item.size()
                          ? (639 - static_cast<int>(c.message.size()) * 8 + 16) / 2
                          : (639 - static_cast<int>(c.item.size()) * 8) / 2;
        EXPECT_TRUE(SameScreen(Expected(c.message.c_str(), c.item.c_str(), x), shownBox));
    }
}

TEST_P(MessageTest, WaysToDismissIt) {
    // Eight rows below the box's top at 239, on the hint. The cancel box is clicked at column 227
    // + 2 = 229 on row 232, above that top, in the title bar.
    const int boxY = 239 + 8;
    struct Case {
        const char* name;
        uint8_t usingMouse;
        std::string script;
    };
    const Case cases[] = {
        {"Enter with the keys", 0, "key Enter\n"},
        {"Esc", 1, "key Esc\n"},
        {"a click outside", 1, "click 20 20\n"},
        {"a right click outside", 1, "click 20 20 right\n"},
        {"a release on the hint", 1, "click 320 " + std::to_string(boxY) + "\n"},
        {"the cancel box", 1, "click " + std::to_string((639 - 23 * 8) / 2 + 2) + " 232\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UsingMouse = c.usingMouse;
        Show([] { ShowMessage("Disk full"); }, c.script);
    }
}

TEST_P(MessageTest, DrawnForTheKeysThePointerJumpsOntoTheBox) {
    UsingMouse = 0;
    Show([] { ShowMessage("Disk full"); }, "key Enter\n");
    // It rests on the hint's row, where the keyboard pass keeps it.
    EXPECT_EQ(dospc::MouseDriverX(), (639 - 23 * 8) / 2 + 7);
    EXPECT_EQ(dospc::MouseDriverY(), 239 + TextInsetY + LineHeight - 4);
}

// A button held when the box opens never dismisses it, however long it is
// held; released, the next click does.
TEST_P(MessageTest, HeldButtonDoesNotDismissIt) {
    // Pressed before the box opens, at a spot where a fresh click would dismiss it.
    PointerAt(20, 20);
    dospc::MouseHostButton(0, true, dospc::ClockNowUs());
    const uint64_t opened_us = dospc::ClockNowUs();
    Show([] { ShowMessage("Disk full"); }, "wait 2000\nrelease left\nclick 20 20\n");
    EXPECT_GE(dospc::ClockNowUs() - opened_us, 2'000'000u) << "dismissed while the button was held";
}

// The screen as the polls see it once the pointer rests, with no button
// down, where a drag dropped the box.
constexpr int kDropX = (639 - 23 * 8) / 2 + 20;
constexpr int kDropY = 100;
Screen droppedBox;
bool dropCaptured = false;

// Show asserts boxCaptured, so the first picture is taken here too. The drop picture is renewed at
// later polls that still match; asking for no button down leaves out the polls during the drag.
void CaptureDroppedBox() {
    CaptureShownBox();
    if (MouseX == kDropX && MouseY == kDropY && MouseButtons == 0) {
        droppedBox = Snapshot();
        dropCaptured = true;
    }
}

TEST_P(MessageTest, DraggedByItsTitleBarAndStillUp) {
    // The box follows the pointer's travel: a press at (287, 232) and a drop at (247, 100) make
    // -40 and -132, so the box goes from (227, 239) to (187, 107). The script's wait leaves time
    // for a poll at rest before the closing click.
    const int left = (639 - 23 * 8) / 2;
    const int pressX = left + 60;
    const int pressY = 232;
    dropCaptured = false;
    PostPollHook = &CaptureDroppedBox;
    // Drag by the title bar, then a click outside dismisses the box.
    Show([] { ShowMessage("Disk full"); },
         "move " + std::to_string(pressX) + " " + std::to_string(pressY) + "\npress left\nmove " +
             std::to_string(kDropX) + " " + std::to_string(kDropY) +
             "\nrelease left\nwait 100\nclick 20 20\n");
    ASSERT_TRUE(dropCaptured) << "no poll saw the pointer at rest after the drop";
    // The box moved with the pointer and nothing of it stayed behind.
    EXPECT_TRUE(SameScreen(
        Expected("Disk full", kMessageHint, left + kDropX - pressX, 239 + kDropY - pressY),
        droppedBox));
}

TEST_P(MessageTest, WithoutAMouseTheKeysAloneDismissIt) {
    OpenToolkit(GetParam().ems_kb, false);
    original_ = Snapshot();
    PostPollHook = &CaptureShownBox;
    boxCaptured = false;
    UsingMouse = 0;
    Show([] { ShowMessage("Disk full"); }, "key Down\nkey Enter\n");
}

TEST_P(MessageTest, NoMemoryForTheHintShowsNothing) {
    dospc::FarHeapFailOnCall(1);
    // Show is no use here, since it demands a captured box. The Enter would close a box that
    // opened after all, so the test would fail instead of waiting.
    Play("key Enter\n");
    EXPECT_TRUE(Returns([] { ShowMessage("Disk full"); }));
    dospc::FarHeapNoFailures();
    EXPECT_FALSE(boxCaptured);
    EXPECT_TRUE(SameScreen(original_, Snapshot()));
    EXPECT_EQ(SaveDepth, 1);
    EXPECT_EQ(MouseShowCount, 1);
}

INSTANTIATE_TEST_SUITE_P(BothMemories, MessageTest, test_support::BothMemoryModes(),
                         MemoryModeName);

}  // namespace
}  // namespace toolkit
