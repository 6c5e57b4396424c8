// Pop-ups stay inside the screen: message boxes of every length the callers
// make, prompts for long texts, and menus pulled back from the right edge.
#include <gtest/gtest.h>

#include <string>

#include "tests/toolkit/widgets/widget_fixture.h"
#include "toolkit/core/input.h"
#include "toolkit/widgets/lineedit.h"
#include "toolkit/widgets/message.h"

namespace toolkit {
namespace {

using namespace testing_support;

Screen firstPoll;
bool firstPollTaken = false;

void TakeFirstPoll() {
    if (!firstPollTaken) {
        firstPoll = Snapshot();
        firstPollTaken = true;
    }
}

// The columns where `shown` differs from `before` on row y.
struct Span {
    int left = -1;
    int right = -1;
};
Span ChangedOnRow(const Screen& before, const Screen& shown, int y) {
    Span span;
    for (int x = 0; x < dospc::kScreenWidth; ++x) {
        if (PixelOf(before, x, y) == PixelOf(shown, x, y)) continue;
        if (span.left < 0) span.left = x;
        span.right = x;
    }
    return span;
}

class PlacementTest : public ::testing::Test {
   protected:
    void SetUp() override {
        OpenToolkit(kFarMemory.ems_kb);
        original_ = Snapshot();
        firstPollTaken = false;
        PostPollHook = &TakeFirstPoll;
    }
    void TearDown() override { PostPollHook = nullptr; }
    Screen original_;
};

TEST_F(PlacementTest, MessageBoxesOf76To79CharactersStayInsideTheScreen) {
    constexpr int kBoxRow = 248;    // inside the box, below the title bar
    constexpr int kTitleRow = 230;  // inside the title bar
    for (int length = 76; length <= 79; ++length) {
        SCOPED_TRACE(std::to_string(length) + " characters");
        firstPollTaken = false;
        const std::string text =
            "Cannot open " + std::string(static_cast<size_t>(length - 12), 'n');
        Play("key Enter\n");
        ASSERT_TRUE(Returns([&] { ShowMessage(text.c_str()); }));
        ASSERT_TRUE(firstPollTaken);
        EXPECT_TRUE(SameScreen(original_, Snapshot()));
        // The box's frame, its "!" box and its shadow all show.
        const Span box = ChangedOnRow(original_, firstPoll, kBoxRow);
        ASSERT_GE(box.left, 0);
        EXPECT_EQ(PixelOf(firstPoll, box.left, kBoxRow), FrameColour)
            << "left frame at " << box.left;
        EXPECT_EQ(PixelOf(firstPoll, box.right, kBoxRow), ShadowColour);
        EXPECT_EQ(PixelOf(firstPoll, box.right - ShadowDX, kBoxRow), FrameColour);
        const Span title = ChangedOnRow(original_, firstPoll, kTitleRow);
        EXPECT_EQ(title.left, box.left);
        EXPECT_EQ(PixelOf(firstPoll, title.left, kTitleRow), FrameColour) << "the \"!\" box";
        // The text starts inside the box, after its margin.
        EXPECT_EQ(PixelOf(firstPoll, box.left + TextInsetX - 1, kBoxRow - 17), TitleBarColour);
    }
}

TEST_F(PlacementTest, MessageRoomIsWhatFitsBesideMarginsAndShadow) {
    // 640 pixels less the shadow and two margins, in characters of 8.
    EXPECT_EQ(MessageRoom(), (640 - 1 - ShadowDX - 2 * TextInsetX) / CharWidth);
    EXPECT_EQ(MessageRoom(), 76);
}

TEST_F(PlacementTest, AMenuWiderThanTheScreenIsPulledBackNoFurtherThanTheLeftEdge) {
    const std::string wide(79, 'W');
    // From anywhere on the screen, the left edge itself included.
    for (const int16_t x : {100, 1, 0}) {
        SCOPED_TRACE("menu at x = " + std::to_string(x));
        Menu menu;
        SetItems(&menu, {wide.c_str()});
        menu.x = x;
        menu.y = 470;
        DrawMenu(&menu, true);
        EXPECT_EQ(menu.box.left, 0);
        EXPECT_EQ(menu.x, 0);
        EXPECT_EQ(menu.box.bottom + ShadowDY, ScreenRect.bottom)
            << "the bottom is pulled as before";
        RestoreArea(&SaveStatus);
        FreeMenu(&menu);
        EXPECT_TRUE(SameScreen(original_, Snapshot()));
    }
}

TEST_F(PlacementTest, APromptForA200CharacterTextStaysInsideTheScreen) {
    constexpr int kFieldRow = 159 + 11 + 6;  // the edit field's row
    const std::string initial(200, 'p');
    std::string text(kEditTextMax + 1, '\0');
    Play("key Enter\n");
    ASSERT_TRUE(
        Returns([&] { PromptBox("Enter New path", text.data(), initial.c_str(), kEditTextMax); }));
    EXPECT_EQ(std::string(text.c_str()), initial);
    EXPECT_TRUE(SameScreen(original_, Snapshot()));
    ASSERT_TRUE(firstPollTaken);
    const Span box = ChangedOnRow(original_, firstPoll, kFieldRow);
    ASSERT_GE(box.left, 0);
    EXPECT_EQ(PixelOf(firstPoll, box.left, kFieldRow), FrameColour) << "left frame at " << box.left;
    EXPECT_EQ(PixelOf(firstPoll, box.right, kFieldRow), ShadowColour);
    EXPECT_EQ(PixelOf(firstPoll, box.right - ShadowDX, kFieldRow), FrameColour);
}

}  // namespace
}  // namespace toolkit
