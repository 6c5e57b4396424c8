// PollInput and the waits built on it: keys from the BIOS buffer, the mouse
// from the driver, the caret, the hooks, and Ctrl-C / Ctrl-Z.
#include "toolkit/core/input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "dospc/bios/bios.h"
#include "dospc/clock/clock.h"
#include "dospc/graphics/graphics.h"
#include "dospc/mouse/mouse.h"
#include "dospc/speaker/speaker.h"
#include "tests/toolkit/shared/toolkit_fixture.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/graphics.h"
#include "toolkit/ems/ems.h"
#include "toolkit/mouse/mouse.h"

namespace toolkit {
namespace {

using namespace testing_support;

// The BIOS tick count of one day, 1,573,040 ticks at about 18.2 a second. At midnight the count
// starts again from 0.
constexpr int32_t kTicksPerDay = 0x1800B0;

// Each test begins with the toolkit open, the mouse on and 4096 KB of expanded memory. Tests that
// need a mouse and key script or another memory size call Start again, which sets everything up
// anew.
class InputTest : public ::testing::Test {
   protected:
    void SetUp() override { Start(4096); }
    void TearDown() override {
        dospc::closegraph();
        folder_.reset();
    }

    void Start(uint32_t ems_kb, const std::string& script = {}) {
        // The old folder must go before the new one is made. The assignment below builds the new
        // object first and destroys the old one afterwards, and both carry the same name.
        folder_.reset();
        PowerOnHeadless(ems_kb, script);
        // Made before GM_open, which looks for gmcolors.cfg; without that file the tests get the
        // default colours, window 1 and caret 14.
        folder_ = std::make_unique<ScratchFolder>("input");
        GM_open();
        OpenMouse("");
    }

    std::unique_ptr<ScratchFolder> folder_;
};

TEST_F(InputTest, EveryKeyGetsItsKind) {
    struct Case {
        const char* name;
        dospc::KeyStroke key;
        uint8_t key_char;
        uint8_t key_scan;  // 99: left at its earlier value
        uint16_t kind;
    };
    // Extended keys arrive with character 0 and are told apart by scan code, with kinds 1 to 10
    // for the cursor and editing keys. Esc is recognised by its character 27, yet leaves KeyChar 0
    // and gets kind 11. The rest have kind 0.
    const Case cases[] = {
        {"Home", {0, 71}, 0, 71, 7},      {"Up", {0, 72}, 0, 72, 1},
        {"PgUp", {0, 73}, 0, 73, 5},      {"Left", {0, 75}, 0, 75, 4},
        {"Right", {0, 77}, 0, 77, 3},     {"End", {0, 79}, 0, 79, 8},
        {"Down", {0, 80}, 0, 80, 2},      {"PgDn", {0, 81}, 0, 81, 6},
        {"Ins", {0, 82}, 0, 82, 9},       {"Del", {0, 83}, 0, 83, 10},
        {"keypad 74", {0, 74}, 0, 74, 0}, {"keypad 76", {0, 76}, 0, 76, 0},
        {"keypad 78", {0, 78}, 0, 78, 0}, {"F1", {0, 59}, 0, 59, 0},
        {"Esc", {27, 1}, 0, 99, 11},      {"Enter", {13, 28}, 13, 99, 0},
        {"a", {'a', 30}, 'a', 99, 0},     {"Tab", {9, 15}, 9, 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyHit = 0;
        // Neither 99 here nor 55 below is a value PollInput would store for these keys, so a field
        // it leaves alone can be told from one it sets.
        KeyScan = 99;
        KeyKind = 55;
        ASSERT_TRUE(dospc::BiosKeyPush(c.key));
        PollInput();
        EXPECT_EQ(KeyHit, 1);
        EXPECT_EQ(KeyChar, c.key_char);
        EXPECT_EQ(KeyScan, c.key_scan);
        EXPECT_EQ(KeyKind, c.kind);
        EXPECT_EQ(dospc::kbhit(), 0) << "both bytes of the key were read";
    }
    KeyHit = 0;
    PollInput();
    EXPECT_EQ(KeyHit, 0);
    EXPECT_EQ(KeyKind, 0);
}

TEST_F(InputTest, APendingKeyFreezesTheInputUntilItIsConsumed) {
    dospc::MouseHostMoveTo(100, 50);
    dospc::BiosKeyPush({'x', 45});
    dospc::BiosKeyPush({'y', 21});
    PollInput();
    EXPECT_EQ(KeyChar, 'x');
    EXPECT_EQ(MouseX, 100);

    dospc::MouseHostMoveTo(300, 200);
    dospc::MouseHostButton(0, true, dospc::ClockNowUs());
    // KeyHit is still 1 from the first poll, so nothing new is read and the result is the old
    // button state, 0, although the left button is now down.
    EXPECT_EQ(PollInput(), 0);
    EXPECT_EQ(KeyChar, 'x');
    EXPECT_EQ(MouseX, 100);
    EXPECT_EQ(MouseY, 50);
    EXPECT_EQ(MouseButtons, 0);
    EXPECT_EQ(dospc::kbhit(), 1) << "the second key waits in the BIOS buffer";

    // Clearing KeyHit is how a caller consumes a key. The next poll then takes the second key and
    // catches up with the mouse in one go.
    KeyHit = 0;
    EXPECT_EQ(PollInput(), 1);
    EXPECT_EQ(KeyChar, 'y');
    EXPECT_EQ(MouseX, 300);
    EXPECT_EQ(MouseY, 200);
}

// Kept outside the test because the hooks are lambdas without captures and can't reach its local
// variables.
int pre_calls = 0;
int post_calls = 0;

TEST_F(InputTest, APrePollHookOfMinusOneReadsNothingButBlinksAndCallsThePostHook) {
    pre_calls = post_calls = 0;
    PrePollHook = [] {
        ++pre_calls;
        return int16_t{-1};
    };
    PostPollHook = [] { ++post_calls; };
    // An invented earlier reading. The button really held is the left one, or 1, so a result of 2
    // proves that the mouse was not asked.
    MouseButtons = 2;
    dospc::MouseHostButton(0, true, dospc::ClockNowUs());
    dospc::BiosKeyPush({'q', 16});
    CaretOn = 1;
    CaretX = 100;
    CaretY = 100;
    // Six ticks back is just past the limit of five, so the caret is due in the very next poll.
    CaretTick = BiosTicks() - 6;
    EXPECT_EQ(PollInput(), 2) << "the previous buttons";
    EXPECT_EQ(KeyHit, 0);
    EXPECT_EQ(dospc::kbhit(), 1);
    EXPECT_EQ(CaretShown, 1) << "the caret still blinks";
    EXPECT_EQ(pre_calls, 1);
    EXPECT_EQ(post_calls, 1);

    PrePollHook = [] {
        ++pre_calls;
        return int16_t{0};
    };
    // With 0 from the hook the same poll reads normally: the left button and the waiting key both
    // come through.
    EXPECT_EQ(PollInput(), 1);
    EXPECT_EQ(KeyChar, 'q');
    EXPECT_EQ(post_calls, 2);
}

TEST_F(InputTest, TheCaretBlinksEveryMoreThanFiveTicksAndHidesWithoutATrace) {
    ClearScreen(WindowColour);
    const Screen plain = Snapshot();
    CaretOn = 1;
    CaretX = 200;
    CaretY = 150;
    CaretTick = BiosTicks();
    int toggles = 0;
    int32_t last_toggle = CaretTick;
    const int16_t count = MouseShowCount;
    dospc::setcolor(9);
    dospc::moveto(31, 41);
    // Four toggles are show, hide, show and hide, so the loop ends with the caret off the screen.
    while (toggles < 4) {
        const uint8_t shown = CaretShown;
        PollInput();
        if (CaretShown != shown) {
            ++toggles;
            EXPECT_EQ(BiosTicks() - last_toggle, 6) << "toggle " << toggles;
            last_toggle = BiosTicks();
            // Underline: CharWidth + 1 pixels from (200, 150), in the caret colour over the window.
            const unsigned expected = CaretShown ? (WindowColour ^ CaretColour) : WindowColour;
            // The caret is drawn by XOR: with window 1 and caret 14 it shows as 15, and a second
            // drawing brings back 1. It covers x from 200 to 208, hence the plain pixel expected
            // at 209.
            EXPECT_EQ(dospc::getpixel(200, 150), expected);
            EXPECT_EQ(dospc::getpixel(208, 150), expected);
            EXPECT_EQ(dospc::getpixel(209, 150), static_cast<unsigned>(WindowColour));
            EXPECT_EQ(MouseShowCount, count);
            EXPECT_EQ(dospc::getcolor(), 9) << "the blink gives the colour back";
            EXPECT_EQ(dospc::getx(), 31) << "and the pen";
            EXPECT_EQ(dospc::gety(), 41);
        }
    }
    // The held button gives WaitInput(0) a reason to return.
    dospc::MouseHostButton(0, true, dospc::ClockNowUs());
    ASSERT_EQ(CaretShown, 0);
    // Show it, then wait: the caret is taken away at the end.
    CaretTick = BiosTicks() - 6;
    WaitInput(0);
    EXPECT_EQ(CaretShown, 0);
    EXPECT_TRUE(SameScreen(plain, Snapshot()));
}

TEST_F(InputTest, TheBarCaretStandsLeftOfItsPosition) {
    ClearScreen(WindowColour);
    CaretVertical = 1;
    CaretX = 300;
    CaretY = 120;
    dospc::setcolor(5);
    dospc::moveto(17, 23);
    DrawCaret();
    EXPECT_EQ(dospc::getcolor(), 5) << "the colour is given back";
    EXPECT_EQ(dospc::getx(), 17) << "the pen is given back";
    EXPECT_EQ(dospc::gety(), 23);
    const unsigned on = WindowColour ^ CaretColour;
    EXPECT_EQ(dospc::getpixel(299, 120), on);
    // The bar goes up from CaretY by LineHeight, so with a height of 11 it covers y from 109 to
    // 120 in column 299.
    EXPECT_EQ(dospc::getpixel(299, 120 - LineHeight), on);
    EXPECT_EQ(dospc::getpixel(300, 115), static_cast<unsigned>(WindowColour));
    EXPECT_EQ(dospc::getpixel(299, 121), static_cast<unsigned>(WindowColour));
    // DrawCaret was called directly, so the flag is set by hand to match the bar on the screen
    // before HideCaret is asked to remove it.
    CaretShown = 1;
    HideCaret();
    EXPECT_EQ(dospc::getpixel(299, 120), static_cast<unsigned>(WindowColour));
}

TEST_F(InputTest, TheCaretKeepsBlinkingAcrossMidnight) {
    // Three ticks before midnight, so the first toggle falls due after the count has wrapped and
    // the current tick is smaller than CaretTick.
    dospc::BiosReset(kTicksPerDay - 3);
    CaretOn = 1;
    CaretTick = BiosTicks();
    int toggles_after_midnight = 0;
    // The limit on polls turns a caret that stops blinking into a failed test instead of an
    // endless loop.
    for (int poll = 0; poll < 2000 && toggles_after_midnight < 2; ++poll) {
        const uint8_t shown = CaretShown;
        PollInput();
        if (CaretShown != shown && BiosTicks() < 100) ++toggles_after_midnight;
    }
    EXPECT_EQ(toggles_after_midnight, 2);
    EXPECT_EQ(CaretTick, 9) << "the first toggle three ticks after midnight, the next six later";
}

TEST_F(InputTest, WaitInputForTheLeftButtonWaitsWhileBothAreHeld) {
    // Left is 1 and right is 2, so both held read as 3. WaitInput(1) wants exactly 1 and gets it
    // when the right button is released after 300 ms.
    const std::string script =
        WriteScript("wait_buttons.txt", "press right\npress left\nwait 300\nrelease right\n");
    Start(4096, script);
    WaitInput(1);
    EXPECT_EQ(MouseButtons, 1);
    EXPECT_GE(dospc::ClockNowUs(), 300'000u);

    Start(4096, WriteScript("wait_any.txt", "wait 100\npress right\n"));
    // With 0 any button ends the wait, here the right one.
    WaitInput(0);
    EXPECT_EQ(MouseButtons, 2);

    Start(4096, WriteScript("wait_key.txt", "press right\nwait 100\nkey z\n"));
    // The right button held from the start does not satisfy a wait for 1, so the key is what ends
    // it.
    WaitInput(1);
    EXPECT_EQ(KeyHit, 1) << "a key ends the wait too";
    EXPECT_EQ(KeyChar, 'z');
}

TEST_F(InputTest, WaitWhileButtonsReturnsTheFirstOtherReading) {
    Start(4096, WriteScript("while.txt", "press left\nwait 50\npress right\n"));
    dospc::BiosKeyPush({'k', 37});
    // Returns as soon as the reading differs from the argument: 0 becomes 1 with the left button,
    // and the next call sees 1 become 3 when the right one joins it.
    EXPECT_EQ(WaitWhileButtons(0), 1);
    EXPECT_EQ(WaitWhileButtons(1), 3);
    EXPECT_EQ(KeyHit, 0) << "no key is read";
}

struct CtrlCase {
    const char* name;
    uint8_t key;
    MemoryMode mode;
};

TEST_F(InputTest, CtrlZAndCtrlCCloseTheToolkitAndEndTheProgram) {
    const CtrlCase cases[] = {
        {"Ctrl-Z, expanded memory", 26, kExpandedMemory},
        {"Ctrl-C, expanded memory", 3, kExpandedMemory},
        {"Ctrl-Z, far memory", 26, kFarMemory},
    };
    for (const CtrlCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.mode.ems_kb);
        Scribble();
        const Screen before = Snapshot();
        const Rect r{50, 50, 250, 250};
        SaveArea(&r, &SaveStatus);
        dospc::setcolor(4);
        FillRect(&r);
        dospc::BiosKeyPush({c.key, 0});
        dospc::ClearRecordedTones();
        ::testing::internal::CaptureStdout();
        // No exit status used here is -1, so it stays visible if PollInput returns instead of
        // ending the program.
        int status = -1;
        try {
            PollInput();
        } catch (const ExitCalled& exit) {
            status = exit.status;
        }
        std::fflush(stdout);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no warning";
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(dospc::GraphicsActive());
        EXPECT_TRUE(dospc::RecordedTones().empty());
        if (c.mode.ems_kb > 0) {
            // The picture can still be read after graphics mode has ended, so no hook is needed
            // here.
            EXPECT_TRUE(SameScreen(before, Snapshot())) << "the area was put back";
            EXPECT_EQ(SaveDepth, 1);
        } else {
            // The empty depth of 1 plus the one area saved above.
            EXPECT_EQ(SaveDepth, 2) << "far memory is left as it is";
        }
    }
}

}  // namespace
}  // namespace toolkit
