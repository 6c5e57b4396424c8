/*
 * Checks two drawing routines that start from the current pen position. TextLine centres a string
 * on the pen's row inside a rectangle, or refuses with a negative status; TextBox draws a framed
 * window with its top left corner at the pen, sized in rows and columns. The tests set the pen,
 * call the routine and compare status and pixels, for TextLine against the same text drawn by
 * hand.
 */
#include "toolkit/widgets/textbox.h"

#include <gtest/gtest.h>

#include "tests/toolkit/widgets/widget_fixture.h"
#include "toolkit/core/draw.h"

namespace toolkit {
namespace {

using namespace testing_support;

class TextBoxTest : public ::testing::TestWithParam<MemoryMode> {
   protected:
    void SetUp() override {
        OpenToolkit(GetParam().ems_kb);
        // BOTTOM_TEXT makes the pen's row the bottom of the text, which the hand-drawn reference
        // relies on.
        dospc::settextjustify(dospc::LEFT_TEXT, dospc::BOTTOM_TEXT);
        dospc::setwritemode(dospc::COPY_PUT);
        original_ = Snapshot();
    }

    // Puts the scribbled screen back between cases.
    void Unscribble() {
        for (int y = 0; y < dospc::kScreenHeight; ++y) {
            for (int x = 0; x < dospc::kScreenWidth; ++x) {
                dospc::putpixel(x, y, PixelOf(original_, x, y));
            }
        }
    }

    Screen original_;
};

TEST_P(TextBoxTest, TextLineRefusesOrDrawsCentredOnTheClampedLine) {
    const Rect wide{100, 100, 300, 160};
    const Rect exact{100, 100, 140, 160};   // 40 pixels: "Hello" fits
    const Rect narrow{100, 100, 139, 160};  // one pixel short
    struct Case {
        const char* name;
        Rect r;
        int penY;
        int16_t style;
        int16_t status;
        int line;        // where the text stands when drawn
        int16_t colour;  // its colour; -1: the band style's look
    };
    const Case cases[] = {
        {"one pixel above the rectangle", wide, 99, 2, -1, 0, 0},
        {"one pixel below the rectangle", wide, 161, 2, -1, 0, 0},
        {"negative style", wide, 130, -1, -1, 0, 0},
        {"one pixel too wide", narrow, 130, 2, -2, 0, 0},
        {"exactly as wide", exact, 130, 2, 0, 130, TextColour},
        {"on the top edge: one line below it", wide, 100, 2, 0, 100 + LineHeight, TextColour},
        {"on the bottom edge: one pixel above it", wide, 160, 2, 0, 159, TextColour},
        {"inside", wide, 130, 2, 0, 130, TextColour},
        {"title text style", wide, 130, 0, 0, 130, TitleTextColour},
        {"heading style", wide, 130, 3, 0, 130, HeadingColour},
        {"style above 3: the current colour", wide, 130, 7, 0, 130, 9},
        {"band style", wide, 130, 1, 0, 130, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unscribble();
        // Colour 9 must show up in the style 7 case. The pen's column 5 lies outside the
        // rectangles, as the text is centred whatever it is.
        dospc::setcolor(9);
        dospc::moveto(5, c.penY);
        // A value no case expects, so a status left unwritten is noticed.
        int16_t status = 99;
        TextLine("Hello", &c.r, c.style, &status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(MouseShowCount, 1);
        const Screen drawn = Snapshot();
        // What the text should look like, drawn by hand.
        Unscribble();
        // After a refusal nothing is drawn by hand, so the routine must have left the screen
        // untouched.
        if (c.status == 0) {
            // Five characters of 8 are 40 pixels: the wide rectangle gives 100 + (200 - 40) / 2 =
            // 180, the exact one 100.
            const int left = c.r.left + (c.r.right - c.r.left - 40) / 2;
            if (c.colour < 0) {
                // The band: LineHeight - 1 above the line, 5 below, one pixel
                // inside r on both sides.
                dospc::setfillstyle(dospc::SOLID_FILL, TitleBarColour);
                dospc::bar(c.r.left + 1, c.line - LineHeight + 1, c.r.right - 1, c.line + 5);
                dospc::setcolor(TitleTextColour);
            } else {
                dospc::setcolor(c.colour);
            }
            dospc::moveto(left, c.line);
            dospc::outtext("Hello");
        }
        EXPECT_TRUE(SameScreen(Snapshot(), drawn));
    }
}

TEST_P(TextBoxTest, TextBoxSizedInRowsAndColumns) {
    dospc::moveto(100, 50);
    Rect r;
    int16_t status = 99;
    // The side margin counts twice and the vertical one once: 100 + 2 * 10 + 17 * 8 = 256 and 50 +
    // 2 * 11 + 10 = 82. The -1 colours select WindowColour and FrameColour.
    TextBox(2, 17, 10, 10, -1, -1, true, &r, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 256);
    EXPECT_EQ(r.bottom, 82);
    EXPECT_EQ(dospc::getx(), 110);
    EXPECT_EQ(dospc::gety(), 61);
    EXPECT_EQ(SaveDepth, 2);
    EXPECT_EQ(MouseShowCount, 1);
    const Screen drawn = Snapshot();
    EXPECT_EQ(PixelOf(drawn, 100, 60), FrameColour);
    EXPECT_EQ(PixelOf(drawn, 256, 82), FrameColour);
    EXPECT_EQ(PixelOf(drawn, 101, 51), WindowColour);
    EXPECT_EQ(PixelOf(drawn, 255, 81), WindowColour);
    // The box has no shadow, so the pixels just past its corner keep their colour.
    EXPECT_EQ(PixelOf(drawn, 257, 82), PixelOf(original_, 257, 82));
    EXPECT_EQ(PixelOf(drawn, 256, 83), PixelOf(original_, 256, 83));
    RestoreArea(&SaveStatus);
    EXPECT_TRUE(SameScreen(original_, Snapshot()));

    // Given colours, no save.
    dospc::moveto(300, 300);
    // Fill 5, frame 6. Without a save the depth stays at 1 and no restore follows.
    TextBox(1, 3, 2, 0, 5, 6, false, &r, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(r.right, 300 + 4 + 3 * CharWidth);
    EXPECT_EQ(r.bottom, 300 + LineHeight);
    EXPECT_EQ(SaveDepth, 1);
    EXPECT_EQ(dospc::getpixel(301, 301), 5u);
    EXPECT_EQ(dospc::getpixel(300, 301), 6u);
}

TEST_P(TextBoxTest, TextBoxDrawsNothingWhenTheSaveFails) {
    // Fill the store of saved areas up.
    const Rect small{0, 0, 7, 3};
    // Once SaveDepth reaches kSavedAreaSlots, the box's own save must fail.
    while (SaveDepth < kSavedAreaSlots) {
        SaveArea(&small, &SaveStatus);
        ASSERT_EQ(SaveStatus, 0);
    }
    const Screen before = Snapshot();
    dospc::moveto(100, 50);
    Rect r;
    int16_t status = 0;
    // The failed save comes back as -10 and the box stays undrawn, since what it covers could not
    // be put back.
    TextBox(2, 17, 10, 10, -1, -1, true, &r, &status);
    EXPECT_EQ(status, -10);
    EXPECT_TRUE(SameScreen(before, Snapshot()));
    RestoreAll();
}

INSTANTIATE_TEST_SUITE_P(BothMemories, TextBoxTest, test_support::BothMemoryModes(),
                         MemoryModeName);

}  // namespace
}  // namespace toolkit
