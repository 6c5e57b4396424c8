// Rectangle arithmetic and the drawing primitives, pixel by pixel on a
// scribbled screen.
#include "toolkit/core/draw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "dospc/graphics/graphics.h"
#include "tests/toolkit/shared/toolkit_fixture.h"
#include "toolkit/core/graphics.h"
#include "toolkit/mouse/mouse.h"

namespace toolkit {
namespace {

using namespace testing_support;

// Gives the rectangle for failure messages in the order left, top, right, bottom, the same order
// the expected values are written in.
std::string Show(const Rect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

bool Same(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Each case builds its rectangle in a small function, so that calls with different arguments share
// one table. SetRect sorts its corners, while CentredRect and InsetRect work from the numbers as
// given.
TEST(RectArithmetic, BuildsNormalisesAndInsets) {
    struct Case {
        const char* name;
        Rect (*make)();
        Rect expected;
    };
    // CentredRect goes half the size, cut towards zero, to either side of the point: width 15
    // gives 7, so 93 to 107. An even height of 4 gives 48 to 52, which is five rows. A width of -3
    // gives -1, so left ends up at 1 and right at -1, unsorted.
    const Case cases[] = {
        {"SetRect swapped corners",
         [] {
             Rect r;
             SetRect(&r, 10, 20, 5, 8);
             return r;
         },
         {5, 8, 10, 20}},
        {"SetRect equal corners",
         [] {
             Rect r;
             SetRect(&r, 7, 7, 7, 7);
             return r;
         },
         {7, 7, 7, 7}},
        {"CentredRect odd width",
         [] {
             const Point p{100, 50};
             Rect r;
             CentredRect(&p, 15, 9, &r);
             return r;
         },
         {93, 46, 107, 54}},
        {"CentredRect width 9",
         [] {
             const Point p{100, 50};
             Rect r;
             CentredRect(&p, 9, 4, &r);
             return r;
         },
         {96, 48, 104, 52}},
        {"CentredRect negative size truncates towards 0",
         [] {
             const Point p{0, 0};
             Rect r;
             CentredRect(&p, -3, -5, &r);
             return r;
         },
         {1, 2, -1, -2}},
        {"InsetRect shrinks",
         [] {
             Rect r{10, 10, 50, 40};
             InsetRect(&r, 4, 3);
             return r;
         },
         {14, 13, 46, 37}},
        {"InsetRect grows with negative values",
         [] {
             Rect r{10, 10, 50, 40};
             InsetRect(&r, -5, -1);
             return r;
         },
         {5, 9, 55, 41}},
    };
    for (const Case& c : cases) {
        const Rect r = c.make();
        EXPECT_TRUE(Same(r, c.expected)) << c.name << ": " << Show(r);
    }
}

// Left, top, right and bottom all belong to the rectangle. The table holds the four corners and
// the middle, then points one pixel beyond each side, and both overloads must agree on every one.
TEST(RectArithmetic, PointInRectCountsEveryBorderPixel) {
    const Rect r{10, 20, 30, 40};
    struct Case {
        int16_t x, y;
        int16_t inside;
    };
    const Case cases[] = {
        {10, 20, 1}, {30, 40, 1}, {10, 40, 1}, {30, 20, 1}, {20, 30, 1},
        {9, 30, 0},  {31, 30, 0}, {20, 19, 0}, {20, 41, 0}, {9, 19, 0},
    };
    for (const Case& c : cases) {
        const Point p{c.x, c.y};
        EXPECT_EQ(PointInRect(c.x, c.y, &r), c.inside) << c.x << ", " << c.y;
        EXPECT_EQ(PointInRect(&p, &r), c.inside) << c.x << ", " << c.y << " by address";
    }
}

// Starts each case on a scribbled screen with graphics open. Cases check chosen pixels for their
// exact colour and use the set of changed pixels to find anything drawn outside the shape.
class DrawTest : public ::testing::Test {
   protected:
    void SetUp() override {
        PowerOnHeadless(4096);
        folder_ = std::make_unique<ScratchFolder>("draw");
        GM_open();
        Scribble();
    }
    void TearDown() override {
        dospc::closegraph();
        folder_.reset();
    }

    // Pixels that differ from `before`, as (x, y) pairs.
    static std::set<std::pair<int, int>> Changed(const Screen& before) {
        // A pixel drawn in the colour it already had is not in the set. The set can therefore show
        // stray drawing but not prove that a shape is complete, which needs getpixel.
        const Screen after = Snapshot();
        std::set<std::pair<int, int>> changed;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                if (PixelOf(before, x, y) != PixelOf(after, x, y)) changed.insert({x, y});
            }
        }
        return changed;
    }

    std::unique_ptr<ScratchFolder> folder_;
};

// Columns 50 to 53 and rows 60 to 62 make 12 pixels, borders included. The first loop proves that
// each is filled, the second that nothing beyond them changed.
TEST_F(DrawTest, FillRectCoversItsBordersAndNothingElse) {
    const Rect r{50, 60, 53, 62};
    const Screen before = Snapshot();
    dospc::setcolor(15);
    FillRect(&r);
    const auto changed = Changed(before);
    for (int y = 60; y <= 62; ++y) {
        for (int x = 50; x <= 53; ++x) EXPECT_EQ(dospc::getpixel(x, y), 15u) << x << ", " << y;
    }
    for (auto [x, y] : changed) {
        EXPECT_TRUE(PointInRect(static_cast<int16_t>(x), static_cast<int16_t>(y), &r))
            << x << ", " << y << " outside";
    }
}

// Columns 0 to 14 put the centre at 7, and half of 14 gives radius 7, so the circle touches the
// middle of each side.
TEST_F(DrawTest, CircleInRectIsCentredWithHalfTheWidthAsRadius) {
    const Rect r{0, 0, 14, 14};
    dospc::setcolor(15);
    const Screen before = Snapshot();
    CircleInRect(&r);
    const auto changed = Changed(before);
    for (auto [x, y] : {std::pair{7, 0}, std::pair{0, 7}, std::pair{14, 7}, std::pair{7, 14}}) {
        EXPECT_EQ(dospc::getpixel(x, y), 15u) << x << ", " << y;
    }
    for (auto [x, y] : changed) {
        EXPECT_TRUE(x >= 0 && x <= 14 && y >= 0 && y <= 14) << x << ", " << y;
    }
    // The centre must stay as it was, since the circle is an outline and not a filled disc.
    EXPECT_EQ(changed.count({7, 7}), 0u);
}

// The shadow is the same rectangle moved 5 right and 5 down: {100, 100, 120, 110} becomes {105,
// 105, 125, 115}. Both far corners are probed, so a shadow that is too small fails as well.
TEST_F(DrawTest, DrawShadowFillsTheRectMovedByTheShadowOffsets) {
    ShadowColour = 0;
    const Rect r{100, 100, 120, 110};
    const Screen before = Snapshot();
    DrawShadow(&r);
    const auto changed = Changed(before);
    for (auto [x, y] : changed) {
        EXPECT_TRUE(x >= 105 && x <= 125 && y >= 105 && y <= 115) << x << ", " << y;
        EXPECT_EQ(dospc::getpixel(x, y), 0u);
    }
    EXPECT_EQ(dospc::getpixel(125, 115), 0u);
    EXPECT_EQ(dospc::getpixel(105, 105), 0u);
}

// Columns of the text cell that hold a pixel of `colour` after drawing.
std::set<int> ColumnsIn(int colour, int left, int right, int top, int bottom) {
    std::set<int> columns;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (dospc::getpixel(x, y) == static_cast<unsigned>(colour)) columns.insert(x);
        }
    }
    return columns;
}

// The first letter from 'A' to 'Z' is drawn in the hot colour 14 and the rest in 15. With the pen
// at 40 and cells 8 pixels wide, the 'A' of "save As" has index 5 and must lie in columns 80 to
// 87.
TEST_F(DrawTest, DrawHotTextMarksTheFirstCapital) {
    struct Case {
        const char* text;
        int hot_index;  // -1: none
    };
    const Case cases[] = {
        {"Filespec", 0}, {"stand by", -1},     {"Date-Time", 0},
        {"save As", 5},  {"\xC9t\xC8 Now", 4},  // bytes from 128 on are no capitals
        {"@[Zz", 2},  // '@' and '[' stand beside 'A' and 'Z' and are no capitals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Rect field{0, 190, 639, 210};
        dospc::setcolor(1);
        // Clears the scribble from the text row with a colour other than 14 and 15, so any pixel
        // of those colours found later comes from the text.
        FillRect(&field);
        dospc::settextjustify(dospc::LEFT_TEXT, dospc::TOP_TEXT);
        dospc::moveto(40, 200);
        // Drawing may hide and show the mouse pointer, but the count must come out as it went in,
        // or the pointer would stay hidden or be shown once too often.
        const int16_t count = MouseShowCount;
        DrawHotText(c.text, 14, 15);
        EXPECT_EQ(MouseShowCount, count);
        const int width = dospc::textwidth(c.text);
        EXPECT_EQ(dospc::getx(), 40 + width) << "the pen ends after the text";
        EXPECT_EQ(dospc::gety(), 200);
        EXPECT_EQ(dospc::getcolor(), 15);
        const std::set<int> hot = ColumnsIn(14, 0, 639, 190, 210);
        if (c.hot_index < 0) {
            EXPECT_TRUE(hot.empty());
            continue;
        }
        ASSERT_FALSE(hot.empty());
        EXPECT_GE(*hot.begin(), 40 + 8 * c.hot_index);
        EXPECT_LT(*hot.rbegin(), 40 + 8 * (c.hot_index + 1));
        EXPECT_TRUE(ColumnsIn(15, 40 + 8 * c.hot_index, 40 + 8 * c.hot_index + 7, 190, 210).empty())
            << "the hot letter is drawn over in its own colour";
    }
}

// With ColourCount at 2 the hot letter is marked by a pattern instead of a colour. The letter
// takes TextColour, 15 here, rather than the hot colour 9 passed in, and the pen and drawing
// colour end as they do after ordinary text.
TEST_F(DrawTest, OnTwoColoursTheHotLetterStandsOnAHatchedCell) {
    LoadColourScheme(2);  // window 0, text 15
    ColourCount = 2;
    const Rect field{0, 180, 639, 210};
    // Colour 3 differs from the hatch, the letter and both colours passed in, so each pixel found
    // in the cell can be traced to what drew it.
    dospc::setcolor(3);
    FillRect(&field);
    dospc::settextjustify(dospc::LEFT_TEXT, dospc::BOTTOM_TEXT);
    dospc::moveto(40, 200);
    DrawHotText("aBc", 9, 12);
    EXPECT_EQ(dospc::getx(), 40 + dospc::textwidth("aBc")) << "the pen ends after the text";
    EXPECT_EQ(dospc::gety(), 200);
    EXPECT_EQ(dospc::getcolor(), 12);
    // The cell of "B": x 48 to 56, y from 200 - LineHeight + TextInsetY to 200.
    const int top = 200 - LineHeight + TextInsetY;
    // A third of the character width, cut down to a whole number: a width of 8 gives 2, so the
    // lines stand at 48, 50, 52 and 54. Each must be unbroken from top to 200, which leaves the
    // letter visible between them.
    const int step = CharWidth / 3;
    for (int x = 48; x < 56; x += step) {
        for (int y = top; y <= 200; ++y) {
            EXPECT_EQ(dospc::getpixel(x, y), 0u) << "hatch line at " << x << ", " << y;
        }
    }
    EXPECT_FALSE(ColumnsIn(15, 48, 56, top, 200).empty()) << "the letter in TextColour";
    EXPECT_TRUE(ColumnsIn(9, 0, 639, 180, 210).empty()) << "no hot colour on two colours";
    EXPECT_EQ(dospc::getpixel(49, top - 1), 3u) << "above the cell the field stays";
}

// The frame lies outside the inner rectangle: 4 pixels on each side turn {200, 200, 260, 240} into
// {196, 196, 264, 244}. Colour a fills the top and left, b the right and bottom, and the inner
// area stays untouched.
TEST_F(DrawTest, BevelDrawsFourSidesAndTheMitreLinesOfDarkColours) {
    struct Case {
        const char* name;
        int16_t a, b, edge;
        int top_left_mitre;      // colour on the top-left mitre, inside the frame
        int bottom_right_mitre;  // colour on the bottom-right mitre
    };
    // Without an edge colour both mitres take the lower-numbered of the two side colours: 0 from
    // 15 and 0, 8 from 8 and 15. With edge 4 the corners differ, 0 at the top left and 15 at the
    // bottom right.
    const Case cases[] = {
        {"raised 15 / 0", 15, 0, -1, 0, 0},
        {"sunken 8 / 15", 8, 15, -1, 8, 8},
        {"raised with an edge", 15, 0, 4, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Covers the frame of the case before, which stood in the same place and would hide pixels
        // that this case draws again in the same colour.
        Scribble();
        const Screen before = Snapshot();
        const Rect inner{200, 200, 260, 240};
        Rect outer;
        const int16_t count = MouseShowCount;
        Bevel(4, c.a, c.b, c.edge, &inner, &outer);
        EXPECT_EQ(MouseShowCount, count);
        EXPECT_TRUE(Same(outer, Rect{196, 196, 264, 244})) << Show(outer);
        // Side middles, away from the mitres and the outlines.
        if (c.edge < 0) {
            EXPECT_EQ(dospc::getpixel(230, 198), static_cast<unsigned>(c.a)) << "top";
            EXPECT_EQ(dospc::getpixel(198, 220), static_cast<unsigned>(c.a)) << "left";
            EXPECT_EQ(dospc::getpixel(262, 220), static_cast<unsigned>(c.b)) << "right";
            EXPECT_EQ(dospc::getpixel(230, 242), static_cast<unsigned>(c.b)) << "bottom";
        }
        // Each probe lies halfway along a corner's diagonal: (198, 198) between (196, 196) and
        // (200, 200), and (262, 242) between (260, 240) and (264, 244).
        EXPECT_EQ(dospc::getpixel(198, 198), static_cast<unsigned>(c.top_left_mitre));
        EXPECT_EQ(dospc::getpixel(262, 242), static_cast<unsigned>(c.bottom_right_mitre));
        for (auto [x, y] : Changed(before)) {
            // Stops at the first stray pixel, as a misplaced frame would otherwise report a very
            // large number of them.
            ASSERT_TRUE(PointInRect(static_cast<int16_t>(x), static_cast<int16_t>(y), &outer))
                << x << ", " << y << " outside the frame";
        }
        EXPECT_EQ(PixelOf(before, 230, 220), dospc::getpixel(230, 220)) << "inside stays";
    }
}

// The corners run from the top left to the top right, bottom right and bottom left. An edge colour
// outlines the three sides between successive corners, while the side back to the first keeps the
// fill colour 2. An edge of -1 means no outline.
TEST_F(DrawTest, FillQuadOutlinesThreeSidesOnlyWithAnEdgeColour) {
    struct Case {
        int16_t edge;
        unsigned top, right, bottom, left;  // colours of the four sides' middles
    };
    for (const Case& c : {Case{-1, 2, 2, 2, 2}, Case{4, 4, 4, 4, 2}}) {
        SCOPED_TRACE("edge " + std::to_string(c.edge));
        Scribble();
        const int16_t count = MouseShowCount;
        FillQuad(300, 100, 340, 100, 340, 130, 300, 130, 2, c.edge);
        EXPECT_EQ(MouseShowCount, count);
        EXPECT_EQ(dospc::getpixel(320, 100), c.top);
        EXPECT_EQ(dospc::getpixel(340, 115), c.right);
        EXPECT_EQ(dospc::getpixel(320, 130), c.bottom);
        EXPECT_EQ(dospc::getpixel(300, 115), c.left) << "the closing side is not outlined";
        EXPECT_EQ(dospc::getpixel(320, 115), 2u);
    }
}

// The outline follows the first corner to the second and the second to the third. Its midpoints
// (420, 300) and (420, 320) show 14, while (400, 320), on the way back to the first corner, keeps
// the fill colour 5.
TEST_F(DrawTest, FillTriangleOutlinesTwoSides) {
    const int16_t count = MouseShowCount;
    FillTriangle(400, 300, 440, 300, 400, 340, 5, 14);
    EXPECT_EQ(MouseShowCount, count);
    EXPECT_EQ(dospc::getpixel(420, 300), 14u);
    EXPECT_EQ(dospc::getpixel(420, 320), 14u) << "the slanted side";
    EXPECT_EQ(dospc::getpixel(400, 320), 5u) << "the closing side";
    EXPECT_EQ(dospc::getpixel(410, 310), 5u);
}

// The second SaveColour overwrites the 3 stored by the first, so the restore gives 4. Code that
// saves a colour must not call other code that saves one before it restores its own.
TEST_F(DrawTest, SavedColourIsOneSlot) {
    dospc::setcolor(3);
    SaveColour();
    dospc::setcolor(4);
    SaveColour();
    dospc::setcolor(9);
    RestoreColour();
    EXPECT_EQ(dospc::getcolor(), 4);
}

}  // namespace
}  // namespace toolkit
