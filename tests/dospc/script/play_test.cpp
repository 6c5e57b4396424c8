/*
 * Runs script text through the player against the emulated keyboard, mouse and screen, and checks
 * both what a poll reports and what the devices then show. A test parses and starts a script, then
 * moves its own clock one millisecond per poll; an action falls due after kPollsPerAction polls,
 * so counting polls tells which action has just run. The player and the devices are global state,
 * which is why the fixture resets them before a test and starts an empty script after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "dospc/bios/bios.h"
#include "dospc/graphics/graphics.h"
#include "dospc/memory/interrupts.h"
#include "dospc/mouse/mouse.h"
#include "dospc/script/script.h"
#include "tests/support/pc.h"

namespace dospc {
namespace {

class ScriptPlayTest : public ::testing::Test {
   protected:
    void SetUp() override {
        MemoryReset();
        RemoveAllServices();
        BiosReset(0);
        MouseDriverInstall(true);
        Regs reset{};
        // The zeroed registers ask the mouse driver for function 0, its reset. The driver must be
        // installed before this call, or nothing answers the interrupt.
        int86(kMouseVector, &reset);
    }
    void TearDown() override { ScriptStart(Script{}); }

    void Start(const char* text) {
        Script script;
        std::string error;
        // A failed ASSERT returns from this helper only, so the test itself goes on. The name
        // s.txt is the one the expected error messages begin with.
        ASSERT_TRUE(ParseScript(text, "s.txt", &script, &error)) << error;
        ScriptStart(std::move(script));
    }

    // Polls once a millisecond; the result of the last poll.
    ScriptResult PollTimes(int polls) {
        // Only the last poll's result survives; earlier events are dropped. To pin an event to one
        // poll, tests ask for the polls before it and then for one more.
        ScriptResult result;
        for (int i = 0; i < polls; ++i) {
            now_us_ += 1000;
            result = ScriptPoll(now_us_);
        }
        return result;
    }

    int KeysWaiting() {
        int count = 0;
        KeyStroke key;
        // Counting empties the queue, so a second call reports only keys pushed since.
        while (BiosKeyPop(&key)) {
            ++count;
        }
        return count;
    }

    // Start leaves this alone, so a second script in the same test goes on from the time the first
    // one reached.
    uint64_t now_us_ = 0;
};

TEST_F(ScriptPlayTest, EachActionWaitsForAFixedNumberOfPolls) {
    Start("key a\nkey b\n");
    EXPECT_TRUE(ScriptPlaying());
    EXPECT_EQ(PollTimes(kPollsPerAction - 1).event, ScriptEvent::kNone);
    EXPECT_FALSE(BiosKeyAvailable());
    EXPECT_EQ(PollTimes(1).event, ScriptEvent::kInput);
    KeyStroke key;
    ASSERT_TRUE(BiosKeyPop(&key));
    EXPECT_EQ(key.character, 'a');

    EXPECT_EQ(PollTimes(kPollsPerAction - 1).event, ScriptEvent::kNone);
    EXPECT_FALSE(ScriptUsedUp());
    EXPECT_EQ(PollTimes(1).event, ScriptEvent::kInput);
    ASSERT_TRUE(BiosKeyPop(&key));
    EXPECT_EQ(key.character, 'b');
    EXPECT_TRUE(ScriptUsedUp());
    EXPECT_EQ(ScriptLastActionUs(), now_us_);

    EXPECT_EQ(PollTimes(100).event, ScriptEvent::kNone);
    // The 100 idle polls moved the clock by 100 x 1000 us, while the time of the last action
    // stayed where it was.
    EXPECT_EQ(ScriptLastActionUs(), now_us_ - 100'000);
}

TEST_F(ScriptPlayTest, WaitHoldsTheNextActionForEmulatedTime) {
    Start("wait 100\nkey x\n");
    PollTimes(kPollsPerAction);  // the wait fires here
    const uint64_t waited_from_us = now_us_;
    // Polls alone do not end the wait: time must pass. Here it passes 1 ms a poll.
    PollTimes(99);
    EXPECT_FALSE(BiosKeyAvailable());
    EXPECT_EQ(PollTimes(1).event, ScriptEvent::kInput);
    EXPECT_EQ(now_us_, waited_from_us + 100'000);
    EXPECT_EQ(KeysWaiting(), 1);

    // A jump in time (a delay) ends the wait, but the polls are still counted.
    Start("wait 5000\nkey y\n");
    PollTimes(kPollsPerAction);
    // Six seconds outlast the wait of five, yet the key still needs its full count of polls.
    now_us_ += 6'000'000;
    EXPECT_EQ(PollTimes(kPollsPerAction - 1).event, ScriptEvent::kNone);
    EXPECT_EQ(PollTimes(1).event, ScriptEvent::kInput);
}

TEST_F(ScriptPlayTest, TypeGivesOneKeyPerActionAndAClickThreeSteps) {
    Start("type ab c\nclick 100 200 right\n");
    // The space in "ab c" is a key too, which makes four actions.
    PollTimes(4 * kPollsPerAction);
    EXPECT_EQ(KeysWaiting(), 4);

    PollTimes(kPollsPerAction);  // move
    EXPECT_EQ(MouseDriverX(), 100);
    EXPECT_EQ(MouseDriverY(), 200);
    PollTimes(kPollsPerAction);  // press
    Regs regs{.ax = 3};
    int86(kMouseVector, &regs);
    // Function 3 returns the buttons as bits: 1 for the left, 2 for the right.
    EXPECT_EQ(regs.bx, 2) << "right button down";
    PollTimes(kPollsPerAction);  // release
    regs = Regs{.ax = 3};
    int86(kMouseVector, &regs);
    EXPECT_EQ(regs.bx, 0);
    regs = Regs{.ax = 5, .bx = 1};
    int86(kMouseVector, &regs);
    EXPECT_EQ(regs.bx, 1) << "one right press counted";
    EXPECT_TRUE(ScriptUsedUp());
}

// A tap is a move and then a press and its release in one instant: the
// driver shows the press from the read that first reports it until it has
// lasted the shortest press, and only then the release.
TEST_F(ScriptPlayTest, ATapIsHeldByTheDriverForTheShortestPress) {
    // The hook's lambda captures nothing, so it reaches the fixture's clock through a static
    // pointer, which is set anew on each run.
    static const uint64_t* clock = nullptr;
    clock = &now_us_;
    SetMousePollHook([] { return *clock; });
    Start("tap 100 200\n");
    PollTimes(2 * kPollsPerAction);  // move, tap
    auto buttons = [] {
        Regs regs{.ax = 3};
        int86(kMouseVector, &regs);
        return regs.bx;
    };
    EXPECT_EQ(buttons(), 1) << "the press, first read";
    PollTimes(static_cast<int>(kShortestPressUs / 1000) - 1);
    EXPECT_EQ(buttons(), 1) << "still the press, just before it has lasted";
    PollTimes(1);
    EXPECT_EQ(buttons(), 0) << "the release, once it has";
    // Functions 5 and 6 give the count of presses and of releases for the button in bx, with the
    // place of the last one in cx and dx.
    for (const uint16_t function : {0x05, 0x06}) {
        Regs regs{.ax = function, .bx = 0};
        int86(kMouseVector, &regs);
        EXPECT_EQ(regs.bx, 1) << "function " << function;
        EXPECT_EQ(regs.cx, 100);
        EXPECT_EQ(regs.dx, 200);
    }
    // The hook reads a member of this fixture, which is destroyed after the test, so it must not
    // stay installed.
    SetMousePollHook(nullptr);
}

TEST_F(ScriptPlayTest, ExpectPixelStopsTheRunWhenTheColourDiffers) {
    ResetGraphics();
    registerbgidriver(&EGAVGA_driver);
    test_support::OpenVga();
    ASSERT_EQ(graphresult(), grOk);
    setfillstyle(SOLID_FILL, BLACK);
    bar(0, 0, 639, 479);
    putpixel(5, 6, RED);

    Start("expect-pixel 5 6 4\nexpect-pixel 6 6 0\n# next\nexpect-pixel 5 6 2\nclose\n");
    EXPECT_EQ(PollTimes(kPollsPerAction).event, ScriptEvent::kInput);
    EXPECT_EQ(PollTimes(kPollsPerAction).event, ScriptEvent::kInput);
    const ScriptResult result = PollTimes(kPollsPerAction);
    EXPECT_EQ(result.event, ScriptEvent::kStop);
    EXPECT_EQ(result.exit_status, 99);
    EXPECT_EQ(result.message, "s.txt:4: pixel 5 6 has colour 4, expected 2");
    // The player does not end itself at a stop; a caller that polls on gets the next action.
    EXPECT_EQ(PollTimes(kPollsPerAction).event, ScriptEvent::kClose);
    closegraph();
}

TEST_F(ScriptPlayTest, UnwritableScreenshotStopsTheRun) {
    Start("screenshot /nonexistent/dir/shot.png\n");
    const ScriptResult result = PollTimes(kPollsPerAction);
    EXPECT_EQ(result.event, ScriptEvent::kStop);
    EXPECT_EQ(result.exit_status, 2);
    // Only the start of the message is compared, since the reason after it comes from the system.
    EXPECT_EQ(result.message.rfind("s.txt:1: screenshot /nonexistent/dir/shot.png: ", 0), 0u)
        << result.message;
}

TEST_F(ScriptPlayTest, AnEmptyScriptIsNoScript) {
    Start("# nothing\n");
    EXPECT_FALSE(ScriptPlaying());
    EXPECT_EQ(PollTimes(3 * kPollsPerAction).event, ScriptEvent::kNone);
}

}  // namespace
}  // namespace dospc
