// Lines, rectangles, polygons, bars, circles, patterns, viewport and pen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/dospc/graphics/screen_fixture.h"

namespace dospc::testing {
namespace {

using Drawing = VgaScreen;
using PixelSet = std::set<std::pair<int, int>>;

// Every non-zero pixel inside a box (absolute).
PixelSet SetPixels(int left, int top, int right, int bottom) {
    // All four bounds are inclusive. Comparing the resulting set with an expected one finds stray
    // pixels as well as absent ones, but says nothing about colour, and a pixel drawn in colour 0
    // counts as unset.
    PixelSet set;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (ScreenPixels()[y * kScreenWidth + x] != 0) set.insert({x, y});
        }
    }
    return set;
}

// ---- Lines and pen ----------------------------------------------------------

struct LineCase {
    const char* name;
    int x1, y1, x2, y2;
    // The complete set of pixels, so anything else lit in the searched box is an error.
    PixelSet expected;
};

// The line from (0,0) to (5,2) rises 0.4 per column: 0.8 at x = 2 rounds to row 1 and 1.6 at x = 4
// to row 2. Drawn from the other end it must light the same pixels. In the steep case x is exactly
// 1.5 at y = 2, and the tie goes to 2.
TEST_F(Drawing, LinesSetBresenhamPixelsWithBothEnds) {
    const LineCase cases[] = {
        {"shallow", 0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {"shallow reversed", 5, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {"steep", 1, 0, 2, 4, {{1, 0}, {1, 1}, {2, 2}, {2, 3}, {2, 4}}},
        {"diagonal up", 0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
        {"single point", 4, 4, 4, 4, {{4, 4}}},
        {"vertical", 2, 1, 2, 3, {{2, 1}, {2, 2}, {2, 3}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        cleardevice();
        setcolor(LIGHTRED);
        line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(SetPixels(0, 0, 20, 20), c.expected);
        // The set comparison accepts any non-zero value, so the colour is checked separately.
        for (const auto& [x, y] : c.expected) EXPECT_EQ(At(x, y), LIGHTRED);
    }
}

// Clipping must not bend the line or shift it by a row, however far away the ends lie.
TEST_F(Drawing, LineFarOffScreenStillDrawsItsVisiblePart) {
    setcolor(GREEN);
    line(-100000, 5, 100000, 5);
    line(7, -50000, 7, 50000);
    for (int x = 0; x < kScreenWidth; ++x) {
        ASSERT_EQ(At(x, 5), GREEN) << x;
        // The rows above and below the horizontal line stay black except at x = 7, where the
        // vertical line crosses both.
        ASSERT_EQ(At(x, 4) | At(x, 6), x == 7 ? GREEN : 0) << x;
    }
    for (int y = 0; y < kScreenHeight; ++y) ASSERT_EQ(At(7, y), GREEN) << y;
}

TEST_F(Drawing, XorLineTwiceRestores) {
    // XOR is checked against a varied background, since on a black screen it would look the same
    // as a plain copy.
    Scribble(0, 0, 40, 40);
    setcolor(YELLOW);
    setwritemode(XOR_PUT);
    line(3, 2, 37, 29);
    // The end points are easily drawn twice, which would cancel the colour; a single XOR leaves
    // background ^ YELLOW.
    EXPECT_EQ(At(3, 2), Scribbled(3, 2) ^ YELLOW);
    EXPECT_EQ(At(37, 29), Scribbled(37, 29) ^ YELLOW);
    line(3, 2, 37, 29);
    for (int y = 0; y <= 40; ++y) {
        for (int x = 0; x <= 40; ++x) ASSERT_EQ(At(x, y), Scribbled(x, y)) << x << "," << y;
    }
}

TEST_F(Drawing, PenMovesWithLinetoLinerelMoverelButNotLine) {
    // Pen positions are relative to the viewport while At reads absolute pixels, so pen (10,20) is
    // screen pixel (60,80).
    setviewport(50, 60, 200, 200, 1);
    moveto(10, 20);
    line(0, 0, 5, 5);
    EXPECT_EQ(std::make_pair(getx(), gety()), std::make_pair(10, 20));
    lineto(30, 20);
    EXPECT_EQ(std::make_pair(getx(), gety()), std::make_pair(30, 20));
    EXPECT_EQ(At(50 + 10, 60 + 20), WHITE);
    EXPECT_EQ(At(50 + 30, 60 + 20), WHITE);
    // Relative to the pen: from (30,20) by (0,4) to (30,24), drawing on the way.
    linerel(0, 4);
    EXPECT_EQ(std::make_pair(getx(), gety()), std::make_pair(30, 24));
    EXPECT_EQ(At(50 + 30, 60 + 24), WHITE);
    moverel(-5, 1);
    EXPECT_EQ(std::make_pair(getx(), gety()), std::make_pair(25, 25));
    EXPECT_EQ(At(50 + 25, 60 + 25), 0);  // moving draws nothing

    // Setting a viewport sends the pen back to its origin, and so does clearing one, so code that
    // draws from the pen must call moveto after either.
    setviewport(10, 10, 100, 100, 1);
    EXPECT_EQ(std::make_pair(getx(), gety()), std::make_pair(0, 0));
    moveto(4, 4);
    clearviewport();
    EXPECT_EQ(std::make_pair(getx(), gety()), std::make_pair(0, 0));
}

// ---- Rectangles -------------------------------------------------------------

struct RectCase {
    const char* name;
    int left, top, right, bottom;  // as passed
    int l, t, r, b;                // normalised
};

// The flat cases matter most for XOR. Where two sides fall on the same pixels, drawing both would
// cancel the line.
constexpr RectCase kRects[] = {
    {"ordinary", 10, 20, 30, 25, 10, 20, 30, 25},
    {"corners swapped", 30, 25, 10, 20, 10, 20, 30, 25},
    {"one row", 5, 7, 12, 7, 5, 7, 12, 7},
    {"one column", 9, 3, 9, 11, 9, 3, 9, 11},
    {"one pixel", 4, 4, 4, 4, 4, 4, 4, 4},
    {"two by two", 6, 6, 7, 7, 6, 6, 7, 7},
};

// Uses the normalised corners. For a rectangle of one row or one column all its pixels are border,
// and two by two has no interior either.
bool OnBorder(const RectCase& c, int x, int y) {
    const bool inside = x >= c.l && x <= c.r && y >= c.t && y <= c.b;
    return inside && (x == c.l || x == c.r || y == c.t || y == c.b);
}

TEST_F(Drawing, RectangleDrawsExactlyItsFourSides) {
    for (const RectCase& c : kRects) {
        SCOPED_TRACE(c.name);
        cleardevice();
        setcolor(CYAN);
        rectangle(c.left, c.top, c.right, c.bottom);
        // The loops run one pixel past each side, so a side that is too long or sits one row off
        // is caught.
        for (int y = c.t - 1; y <= c.b + 1; ++y) {
            for (int x = c.l - 1; x <= c.r + 1; ++x) {
                ASSERT_EQ(At(x, y), OnBorder(c, x, y) ? CYAN : 0) << x << "," << y;
            }
        }
    }
}

// For the single pixel at (4,4) all four sides coincide. It must be written once, because an even
// number of XOR writes would leave the background as if nothing had been drawn.
TEST_F(Drawing, XorRectangleWritesEachPixelOnceAndTwiceRestores) {
    setwritemode(XOR_PUT);
    setcolor(LIGHTMAGENTA);
    for (const RectCase& c : kRects) {
        SCOPED_TRACE(c.name);
        // Starts each shape from the same background, which both the first and the second drawing
        // are compared with.
        Scribble(0, 0, 40, 40);
        rectangle(c.left, c.top, c.right, c.bottom);
        for (int y = 0; y <= 40; ++y) {
            for (int x = 0; x <= 40; ++x) {
                const int want =
                    OnBorder(c, x, y) ? Scribbled(x, y) ^ LIGHTMAGENTA : Scribbled(x, y);
                ASSERT_EQ(At(x, y), want) << x << "," << y;
            }
        }
        // The same call again must undo the first one exactly, which is how a program takes a
        // highlight off without saving what lies below.
        rectangle(c.left, c.top, c.right, c.bottom);
        for (int y = 0; y <= 40; ++y) {
            for (int x = 0; x <= 40; ++x) ASSERT_EQ(At(x, y), Scribbled(x, y)) << x << "," << y;
        }
    }
}

// Highlighting a filled block with an XOR frame of the same size: WHITE ^ BLUE is 15 ^ 1 = 14
// along the edge, corners included, while the inside stays BLUE and the pixels just outside stay
// black.
TEST_F(Drawing, XorHighlightOverFilledBlockInvertsCornersOnce) {
    setfillstyle(SOLID_FILL, BLUE);
    bar(100, 100, 120, 110);
    setwritemode(XOR_PUT);
    setcolor(WHITE);
    rectangle(100, 100, 120, 110);
    for (const auto& [x, y] : {std::pair{100, 100}, {120, 100}, {100, 110}, {120, 110}}) {
        EXPECT_EQ(At(x, y), WHITE ^ BLUE) << x << "," << y;
    }
    EXPECT_EQ(At(110, 100), WHITE ^ BLUE);
    EXPECT_EQ(At(101, 101), BLUE);
    EXPECT_EQ(At(99, 100), 0);
    EXPECT_EQ(At(121, 110), 0);
}

// ---- Polygons ---------------------------------------------------------------

TEST_F(Drawing, FillpolyOverRectCornersIsExactlyThatRect) {
    // Outline and fill share one colour, so the test is about the covered area alone: all four
    // sides belong to the shape, and the two-pixel margin around it stays black.
    setcolor(RED);
    setfillstyle(SOLID_FILL, RED);
    const int corners[] = {10, 20, 30, 20, 30, 25, 10, 25};
    fillpoly(4, corners);
    for (int y = 18; y <= 27; ++y) {
        for (int x = 8; x <= 32; ++x) {
            const bool inside = x >= 10 && x <= 30 && y >= 20 && y <= 25;
            ASSERT_EQ(At(x, y), inside ? RED : 0) << x << "," << y;
        }
    }
}

// The fill is a plain copy in either write mode; just the outline obeys the mode. It goes over the
// already filled edge, hence 3 ^ 5 = 6 on the border in the XOR case.
TEST_F(Drawing, FillpolyOutlineFollowsColourAndWriteMode) {
    const int corners[] = {10, 20, 30, 20, 30, 25, 10, 25};
    struct Case {
        const char* name;
        int write_mode;
        int border, interior;
    };
    // Fill 3, outline 5: copied outline shows 5, XOR outline 3 ^ 5 once.
    const Case cases[] = {{"copy", COPY_PUT, 5, 3}, {"xor", XOR_PUT, 3 ^ 5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cleardevice();
        setfillstyle(SOLID_FILL, 3);
        setcolor(5);
        setwritemode(c.write_mode);
        fillpoly(4, corners);
        EXPECT_EQ(At(10, 20), c.border);
        EXPECT_EQ(At(30, 25), c.border);
        EXPECT_EQ(At(20, 20), c.border);
        EXPECT_EQ(At(10, 23), c.border);
        EXPECT_EQ(At(11, 21), c.interior);
        EXPECT_EQ(At(29, 24), c.interior);
        EXPECT_EQ(At(9, 20), 0);
        EXPECT_EQ(At(31, 25), 0);
    }
}

// A rectangle is filled by whole rows; the same shape with one more point on
// its first side goes the general way round. Both must leave every pixel of
// a scribbled screen the same, whatever the order of the corners, the write
// mode, the pattern, the clipping or a side of no length.
TEST_F(Drawing, FillpolyRectangleMatchesTheSameShapeWithAnExtraPoint) {
    struct Case {
        const char* name;
        // One side may have no length: a row of one pixel's height is still passed as four
        // corners.
        std::vector<int> corners;  // x, y pairs, viewport-relative
        int write_mode = COPY_PUT;
        int pattern = SOLID_FILL;
        // The whole screen by default, so that clipping matters just in the rows that set a
        // viewport of their own or reach past the screen.
        viewporttype viewport{0, 0, kScreenWidth - 1, kScreenHeight - 1, 1};
    };
    const Case cases[] = {
        {"across first", {10, 20, 30, 20, 30, 25, 10, 25}},
        {"down first", {10, 20, 10, 25, 30, 25, 30, 20}},
        {"from the bottom right", {30, 25, 10, 25, 10, 20, 30, 20}},
        {"closed by a fifth point", {10, 20, 30, 20, 30, 25, 10, 25, 10, 20}},
        {"xor outline", {10, 20, 30, 20, 30, 25, 10, 25}, XOR_PUT},
        {"hatch pattern", {3, 5, 40, 5, 40, 33, 3, 33}, COPY_PUT, HATCH_FILL},
        {"xor outline over a pattern", {3, 5, 40, 5, 40, 33, 3, 33}, XOR_PUT, INTERLEAVE_FILL},
        {"one row", {10, 20, 30, 20, 30, 20, 10, 20}, XOR_PUT},
        {"one column", {12, 8, 12, 8, 12, 30, 12, 30}, XOR_PUT},
        {"one pixel", {8, 9, 8, 9, 8, 9, 8, 9}, XOR_PUT},
        {"clipped at the viewport's top left",
         {-5, -2, 10, -2, 10, 5, -5, 5},
         XOR_PUT,
         SOLID_FILL,
         {15, 18, 45, 40, 1}},
        {"clipped at the viewport's bottom right",
         {20, 15, 40, 15, 40, 30, 20, 30},
         COPY_PUT,
         WIDE_DOT_FILL,
         {15, 18, 45, 40, 1}},
        {"partly off the screen", {630, 470, 650, 470, 650, 490, 630, 490}, XOR_PUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets up everything from the start and returns a copy of the screen, so that two calls
        // differ by their points alone. An empty list passes a count of 0 and gives the bare
        // scribble to compare with.
        auto draw = [&c](const std::vector<int>& points) {
            // The full viewport comes back before the scribble, as the previous run may have left
            // a small one; the case's own viewport follows for the drawing.
            setviewport(0, 0, kScreenWidth - 1, kScreenHeight - 1, 1);
            Scribble(0, 0, kScreenWidth - 1, kScreenHeight - 1);
            setviewport(c.viewport.left, c.viewport.top, c.viewport.right, c.viewport.bottom,
                        c.viewport.clip);
            setfillstyle(c.pattern, LIGHTCYAN);
            setcolor(LIGHTRED);
            setwritemode(c.write_mode);
            fillpoly(static_cast<int>(points.size() / 2), points.data());
            return std::vector<uint8_t>(ScreenPixels(),
                                        ScreenPixels() + kScreenWidth * kScreenHeight);
        };
        const std::vector<uint8_t> rectangle = draw(c.corners);
        std::vector<int> with_extra_point = c.corners;
        // The middle of the first side: (10,20) to (30,20) gives (20,20), which goes in as the
        // second point. The shape is unchanged, but it no longer has four corners. For a first
        // side of no length the point just repeats the corner.
        const int mid_x = (c.corners[0] + c.corners[2]) / 2;
        const int mid_y = (c.corners[1] + c.corners[3]) / 2;
        with_extra_point.insert(with_extra_point.begin() + 2, {mid_x, mid_y});
        const std::vector<uint8_t> general = draw(with_extra_point);
        int differing = 0;
        for (size_t i = 0; i < rectangle.size(); ++i) {
            // The counter grows for each differing pixel, but just the first five are reported, so
            // a badly wrong shape does not flood the log with up to 307200 messages.
            if (rectangle[i] != general[i] && differing++ < 5) {
                ADD_FAILURE() << "pixel " << i % kScreenWidth << "," << i / kScreenWidth << ": "
                              << int{rectangle[i]} << " against " << int{general[i]};
            }
        }
        EXPECT_EQ(differing, 0);
        // Something was drawn: the scribble is not what is left.
        EXPECT_NE(rectangle, draw({}));
    }
}

TEST_F(Drawing, FillpolyTriangleFillsInsideItsEdgesOnly) {
    setcolor(GREEN);
    setfillstyle(SOLID_FILL, GREEN);
    const int triangle[] = {0, 0, 10, 0, 0, 10};  // hypotenuse x + y = 10
    fillpoly(3, triangle);
    for (int y = 0; y <= 12; ++y) {
        for (int x = 0; x <= 12; ++x) {
            // Pixels exactly on the slanted edge belong to the triangle: (5,5) adds up to 10 and
            // is filled, (6,5) adds up to 11 and is not.
            ASSERT_EQ(At(x, y), x + y <= 10 ? GREEN : 0) << x << "," << y;
        }
    }
}

// A row through the notch crosses the outline four times. Row 2 meets it at x = 0, 3, 7 and 10 and
// is filled from 0 to 3 and from 7 to 10; filling from the first crossing to the last would close
// the notch.
TEST_F(Drawing, FillpolyConcaveLeavesTheNotchEmpty) {
    setcolor(BROWN);
    setfillstyle(SOLID_FILL, BROWN);
    // A U shape: notch from x 4..6, y 0..5 is outside.
    const int u[] = {0, 0, 3, 0, 3, 6, 7, 6, 7, 0, 10, 0, 10, 10, 0, 10};
    fillpoly(8, u);
    EXPECT_EQ(At(5, 2), 0);
    EXPECT_EQ(At(4, 5), 0);
    EXPECT_EQ(At(5, 6), BROWN);  // notch floor is outline
    EXPECT_EQ(At(1, 2), BROWN);
    EXPECT_EQ(At(9, 2), BROWN);
    EXPECT_EQ(At(5, 8), BROWN);
    EXPECT_EQ(At(11, 5), 0);
}

// The call joins the points in order and adds no closing side. (20,20) lies on the diagonal from
// (30,30) back to (10,10), so it is lit just when the first point is passed again.
TEST_F(Drawing, DrawpolyIsOpenUnlessTheFirstPointRepeats) {
    const int open[] = {10, 10, 30, 10, 30, 30};
    const int closed[] = {10, 10, 30, 10, 30, 30, 10, 10};
    struct Case {
        const char* name;
        int count;
        const int* points;
        bool diagonal;
    };
    const Case cases[] = {{"open", 3, open, false}, {"closed", 4, closed, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cleardevice();
        setcolor(LIGHTGREEN);
        drawpoly(c.count, c.points);
        EXPECT_EQ(At(20, 10), LIGHTGREEN);
        EXPECT_EQ(At(30, 20), LIGHTGREEN);
        EXPECT_EQ(At(20, 20), c.diagonal ? LIGHTGREEN : 0);
        // One pixel below the top side and off the diagonal, so it stays black in both cases:
        // nothing is filled.
        EXPECT_EQ(At(20, 11), 0);
    }
}

// Two sides meet at each corner, and the repeated first point makes (10,10) both start and end. If
// each side drew both its ends, the corners would be XORed twice and come out black.
TEST_F(Drawing, XorDrawpolySetsSharedVerticesOnce) {
    const int closed[] = {10, 10, 30, 10, 30, 30, 10, 30, 10, 10};
    setwritemode(XOR_PUT);
    setcolor(WHITE);
    drawpoly(5, closed);
    for (const auto& [x, y] : {std::pair{10, 10}, {30, 10}, {30, 30}, {10, 30}}) {
        EXPECT_EQ(At(x, y), WHITE) << x << "," << y;
    }
    // Drawing the same outline again must leave an empty screen, corners included.
    drawpoly(5, closed);
    EXPECT_TRUE(SetPixels(0, 0, 40, 40).empty());
}

// ---- Bars and fill patterns -------------------------------------------------

TEST_F(Drawing, BarFillsBordersWithoutOutline) {
    // A drawing colour unlike the fill colour, so that an outline would show in yellow on the
    // border pixels.
    setcolor(YELLOW);
    setfillstyle(SOLID_FILL, MAGENTA);
    bar(40, 30, 20, 25);  // corners in either order
    for (int y = 23; y <= 32; ++y) {
        for (int x = 18; x <= 42; ++x) {
            const bool inside = x >= 20 && x <= 40 && y >= 25 && y <= 30;
            ASSERT_EQ(At(x, y), inside ? MAGENTA : 0) << x << "," << y;
        }
    }
}

TEST_F(Drawing, InterleavePatternBarAlternatesAndClearsZeroBits) {
    // A solid layer goes down first, to show that the clear bits of the pattern are written as 0
    // and do not let the old colour through.
    setfillstyle(SOLID_FILL, LIGHTBLUE);
    bar(0, 0, 50, 50);
    setcolor(YELLOW);
    setfillstyle(INTERLEAVE_FILL, BROWN);
    bar(11, 13, 40, 30);
    for (int y = 10; y <= 33; ++y) {
        for (int x = 8; x <= 43; ++x) {
            const bool inside = x >= 11 && x <= 40 && y >= 13 && y <= 30;
            // The pattern follows absolute coordinates: (11,13) adds up to 24 and takes the fill
            // colour, (12,13) adds up to 25 and becomes 0.
            const int want = !inside ? LIGHTBLUE : (x + y) % 2 == 0 ? BROWN : 0;
            ASSERT_EQ(At(x, y), want) << x << "," << y;
        }
    }
}

// Each pattern's eight rows, bit 7 the leftmost pixel, filled at a spot on
// the 8-pixel grid over a scribbled background: set bits take the fill
// colour, clear bits become 0, nothing outside the box changes.
TEST_F(Drawing, EachPatternFillsItsEightRows) {
    struct PatternCase {
        int pattern;
        const char* name;
        std::array<uint8_t, 8> rows;
    };
    const PatternCase cases[] = {
        {EMPTY_FILL, "empty", {0, 0, 0, 0, 0, 0, 0, 0}},
        {SOLID_FILL, "solid", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {LINE_FILL, "line", {0xFF, 0xFF, 0, 0, 0, 0, 0, 0}},
        {LTSLASH_FILL, "thin slash", {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
        {SLASH_FILL, "slash", {0x81, 0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0}},
        {BKSLASH_FILL, "backslash", {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81}},
        {LTBKSLASH_FILL, "thin backslash", {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
        {HATCH_FILL, "hatch", {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
        {XHATCH_FILL, "cross hatch", {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
        {INTERLEAVE_FILL, "interleave", {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
        {WIDE_DOT_FILL, "wide dots", {0x80, 0, 0, 0, 0x08, 0, 0, 0}},
        {CLOSE_DOT_FILL, "close dots", {0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0}},
    };
    // Both are multiples of 8, so the pattern's first row and bit 7 fall on the top left pixel of
    // the box. Any other position would turn the rows read back.
    constexpr int kLeft = 24, kTop = 16;
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.name);
        setfillstyle(SOLID_FILL, MAGENTA);
        // The background reaches eight pixels past the box on each side, which is the area checked
        // for spill below.
        bar(kLeft - 8, kTop - 8, kLeft + 15, kTop + 15);
        setfillstyle(c.pattern, LIGHTCYAN);
        bar(kLeft, kTop, kLeft + 7, kTop + 7);
        for (int y = 0; y < 8; ++y) {
            uint8_t row = 0;
            for (int x = 0; x < 8; ++x) {
                const int colour = At(kLeft + x, kTop + y);
                ASSERT_TRUE(colour == LIGHTCYAN || colour == 0) << "(" << x << ", " << y << ")";
                // Rebuilds the pattern byte from the screen, x = 0 giving 0x80 and x = 7 giving
                // 0x01. The thin slash lights just x = 7 in its first row, which reads back as
                // 0x01.
                if (colour == LIGHTCYAN) row = static_cast<uint8_t>(row | (0x80 >> x));
            }
            EXPECT_EQ(row, c.rows[y]) << "row " << y;
        }
        for (int y = kTop - 8; y <= kTop + 15; ++y) {
            for (int x = kLeft - 8; x <= kLeft + 15; ++x) {
                const bool in_box = x >= kLeft && x < kLeft + 8 && y >= kTop && y < kTop + 8;
                if (!in_box) {
                    ASSERT_EQ(At(x, y), MAGENTA) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(Drawing, PatternsAreAnchoredToTheScreen) {
    // Walks the built-in patterns by number, which relies on their constants being consecutive.
    // The viewport set at the end of one round is undone at the start of the next.
    for (int pattern = EMPTY_FILL; pattern <= CLOSE_DOT_FILL; ++pattern) {
        SCOPED_TRACE(pattern);
        // Drawn whole at the screen origin, then shifted inside a viewport:
        // the same absolute pixels must come out.
        setviewport(0, 0, getmaxx(), getmaxy(), 1);
        cleardevice();
        setfillstyle(pattern, LIGHTCYAN);
        bar(0, 0, 23, 23);
        std::vector<uint8_t> tile;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Keeps the pattern's 8 by 8 tile row by row, so pixel (x, y) is at y * 8 + x. The
                // two checks after it confirm that the tile repeats across and down.
                tile.push_back(At(x, y));
                ASSERT_EQ(At(x + 8, y), At(x, y));
                ASSERT_EQ(At(x, y + 16), At(x, y));
            }
        }

        cleardevice();
        setviewport(3, 5, 100, 100, 1);
        bar(0, 0, 20, 18);
        for (int y = 5; y <= 23; ++y) {
            for (int x = 3; x <= 23; ++x) {
                // The bar's first pixel is (3,5) on the screen and must show tile entry 5 * 8 + 3
                // = 43. Entry 0 there would mean that the pattern had moved with the viewport or
                // the bar.
                ASSERT_EQ(At(x, y), tile[(y % 8) * 8 + x % 8]) << x << "," << y;
            }
        }
    }
}

// USER_FILL is not accepted as a style here. The refusal has to leave pattern and colour both as
// they were, so the blue passed with it must not stick either.
TEST_F(Drawing, FillStyleRejectsUnknownPatterns) {
    setfillstyle(HATCH_FILL, RED);
    setfillstyle(USER_FILL, BLUE);
    EXPECT_EQ(graphresult(), grError);
    fillsettingstype settings{};
    getfillsettings(&settings);
    EXPECT_EQ(settings.pattern, HATCH_FILL);
    EXPECT_EQ(settings.color, RED);
}

// ---- Circles ----------------------------------------------------------------

TEST_F(Drawing, CircleRadiusSevenMatchesTheMidpointRing) {
    setcolor(WHITE);
    circle(7, 7, 7);
    // One octant worked by hand, mirrored eight ways.
    const std::pair<int, int> octant[] = {{7, 0}, {7, 1}, {7, 2}, {6, 3}, {6, 4}, {5, 5}};
    PixelSet expected;
    for (const auto& [a, b] : octant) {
        // Swapping the two distances and flipping both signs turns one octant point into eight.
        // Points on an axis or a diagonal come up more than once, and the set drops the repeats.
        for (const auto& [dx, dy] : {std::pair{a, b}, {b, a}}) {
            for (int sx : {-1, 1}) {
                for (int sy : {-1, 1}) expected.insert({7 + sx * dx, 7 + sy * dy});
            }
        }
    }
    // The centre is (7,7), so the ring just touches row 0 and column 0, and the box goes well past
    // its far side at 14.
    EXPECT_EQ(SetPixels(0, 0, 30, 30), expected);
    for (const auto& [x, y] : {std::pair{0, 7}, {14, 7}, {7, 0}, {7, 14}}) {
        EXPECT_EQ(At(x, y), WHITE) << x << "," << y;
    }
}

// Under XOR the second circle would erase the first. The pixels are still red because a circle is
// copied whatever the write mode is.
TEST_F(Drawing, CircleIgnoresXorWriteMode) {
    setcolor(RED);
    setwritemode(XOR_PUT);
    circle(20, 20, 5);
    circle(20, 20, 5);
    EXPECT_EQ(At(25, 20), RED);
    EXPECT_EQ(At(20, 15), RED);
}

// ---- Viewport and clipping --------------------------------------------------

TEST_F(Drawing, ViewportCoordinatesAreRelative) {
    // Drawing calls and getpixel count from the viewport's corner, whereas At reads the screen
    // itself, so (0,0) and (100,50) are the same pixel.
    setviewport(100, 50, 300, 200, 1);
    putpixel(0, 0, GREEN);
    EXPECT_EQ(At(100, 50), GREEN);
    EXPECT_EQ(getpixel(0, 0), static_cast<unsigned>(GREEN));
    EXPECT_EQ(getpixel(-1, 0), 0u);  // outside the viewport reads 0

    setcolor(RED);
    rectangle(1, 1, 3, 3);
    EXPECT_EQ(At(101, 51), RED);
    EXPECT_EQ(At(103, 53), RED);
    EXPECT_EQ(At(102, 52), 0);

    viewporttype vp{};
    // The settings come back in absolute screen coordinates, just as they were passed.
    getviewsettings(&vp);
    EXPECT_EQ(vp.left, 100);
    EXPECT_EQ(vp.top, 50);
    EXPECT_EQ(vp.right, 300);
    EXPECT_EQ(vp.bottom, 200);
    EXPECT_EQ(vp.clip, 1);
}

// Each shape reaches past the viewport. One edge pixel must be drawn, so that a call that draws
// nothing cannot pass, and the rest of the screen must stay black.
TEST_F(Drawing, EveryPrimitiveClipsToTheViewport) {
    constexpr int kLeft = 100, kTop = 100, kRight = 149, kBottom = 139;
    struct Case {
        const char* name;
        void (*draw)();
        int inside_x, inside_y;  // absolute pixel on the viewport's edge that is drawn
    };
    const Case cases[] = {
        {"line", [] { line(-10, 20, 80, 20); }, kLeft, 120},
        // Entering from outside along the last row and the last column: the
        // minor axis sits exactly on the far edge.
        {"line along the last row", [] { line(-10, kBottom - kTop, 80, kBottom - kTop); }, kLeft,
         kBottom},
        {"line along the last column", [] { line(kRight - kLeft, -10, kRight - kLeft, 60); },
         kRight, kTop},
        {"lineto",
         [] {
             // The pen may stand outside the viewport. The line from there comes in through the
             // top row, at absolute (120,100).
             moveto(20, -10);
             lineto(20, 60);
         },
         120, kTop},
        {"rectangle", [] { rectangle(-1, 5, 30, 50); }, kLeft, 105},
        {"bar", [] { bar(-5, -5, 60, 60); }, kRight, kBottom},
        {"circle", [] { circle(25, 20, 25); }, kLeft, 120},
        {"putpixel",
         [] {
             // Runs from before the first corner to past both far edges, so pixels are dropped on
             // all sides; (0,0) is the corner at (100,100).
             for (int i = -2; i < 60; ++i) putpixel(i, i, 9);
         },
         kLeft, kTop},
        {"drawpoly",
         [] {
             // Two open sides: the first crosses the viewport along row 110, the second lies at x
             // = 160 and is clipped away completely.
             const int p[] = {-20, 10, 60, 10, 60, 30};
             drawpoly(3, p);
         },
         kRight, 110},
        {"fillpoly",
         [] {
             // Larger than the viewport on all four sides, so no edge of the outline is visible
             // and what is seen is fill alone.
             const int p[] = {-20, -20, 70, -20, 70, 60, -20, 60};
             fillpoly(4, p);
         },
         kLeft, kBottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the full screen before clearing, so that each case begins from a known state,
        // whatever viewport the last one used.
        setviewport(0, 0, getmaxx(), getmaxy(), 1);
        cleardevice();
        setviewport(kLeft, kTop, kRight, kBottom, 1);
        setcolor(WHITE);
        setfillstyle(SOLID_FILL, WHITE);
        c.draw();
        // Tests for any colour, since the putpixel case draws in 9 and the others in white.
        EXPECT_NE(At(c.inside_x, c.inside_y), 0);
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const bool in_viewport = x >= kLeft && x <= kRight && y >= kTop && y <= kBottom;
                if (!in_viewport) {
                    ASSERT_EQ(At(x, y), 0) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(Drawing, LineClipsAtTheExactViewportEdge) {
    setviewport(100, 100, 149, 139, 1);
    setcolor(WHITE);
    // Goes from absolute x = 90 to 180, while the viewport covers 100 to 149 with both edges
    // included.
    line(-10, 20, 80, 20);
    EXPECT_EQ(At(99, 120), 0);
    EXPECT_EQ(At(100, 120), WHITE);
    EXPECT_EQ(At(149, 120), WHITE);
    EXPECT_EQ(At(150, 120), 0);
}

// With clipping off the viewport still moves the origin but no longer limits drawing; the screen's
// edge does. The line starts at absolute (590,445), left of the viewport, and ends at column 639
// although its end point is at 700.
TEST_F(Drawing, ClipOffDrawsOutsideTheViewportButNotOffScreen) {
    setviewport(600, 440, 639, 479, 0);
    setcolor(WHITE);
    line(-10, 5, 100, 5);
    EXPECT_EQ(At(590, 445), WHITE);
    EXPECT_EQ(At(639, 445), WHITE);
    putpixel(-600, -440, RED);
    EXPECT_EQ(At(0, 0), RED);
    putpixel(100, 100, RED);  // off the screen: nothing, no crash
    // With clipping off, reading reaches outside the viewport as well, just as drawing does.
    EXPECT_EQ(getpixel(-600, -440), static_cast<unsigned>(RED));
}

TEST_F(Drawing, ClearviewportClearsOnlyTheViewport) {
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(0, 0, 60, 60);
    setviewport(10, 10, 20, 20, 1);
    clearviewport();
    EXPECT_EQ(At(10, 10), 0);
    EXPECT_EQ(At(20, 20), 0);
    EXPECT_EQ(At(9, 10), LIGHTGRAY);
    EXPECT_EQ(At(21, 20), LIGHTGRAY);
    // The small viewport is still set here, yet cleardevice clears the whole screen, including
    // (30,30) outside it.
    cleardevice();
    EXPECT_EQ(At(30, 30), 0);
}

TEST_F(Drawing, InvalidViewportIsRefused) {
    // A negative edge, a right and a bottom edge one past the last pixel (639 and 479), and a left
    // edge beyond the right one.
    const int bad[][4] = {{-1, 0, 10, 10}, {0, 0, 640, 10}, {0, 0, 10, 480}, {20, 0, 10, 10}};
    for (const auto& v : bad) {
        SCOPED_TRACE(std::to_string(v[0]) + "," + std::to_string(v[1]) + "," +
                     std::to_string(v[2]) + "," + std::to_string(v[3]));
        setviewport(v[0], v[1], v[2], v[3], 1);
        EXPECT_EQ(graphresult(), grError);
        viewporttype vp{};
        getviewsettings(&vp);
        // A refused call must leave the earlier full-screen viewport in force, not take over part
        // of the new one.
        EXPECT_EQ(vp.right, 639);
        EXPECT_EQ(vp.bottom, 479);
    }
}

// The low four bits count: 16 + 4 becomes 4, and 0x21 becomes 1. Both the stored drawing colour
// and a colour passed straight to putpixel are cut this way.
TEST_F(Drawing, ColoursAreMaskedToSixteen) {
    setcolor(16 + RED);
    EXPECT_EQ(getcolor(), RED);
    putpixel(3, 3, 0x20 + BLUE);
    EXPECT_EQ(At(3, 3), BLUE);
}

// What tells the window that a busy program drew: every drawing call (a text
// too, although it is drawn pixel by pixel), but never a single pixel, which
// must stay a bare store.
TEST_F(Drawing, DrawingCallsTellTheWindowSinglePixelsDoNot) {
    // Static, so that the hook lambda can reach it without a capture. It keeps its value when the
    // test is repeated in one process, hence the reset on the next line.
    static int calls = 0;
    calls = 0;
    SetScreenDrawnHook([] { ++calls; });
    struct Case {
        const char* name;
        void (*draw)();
        // How often the hook should run for one call of draw; a text counts as one, however many
        // pixels it sets.
        int calls;
    };
    const Case cases[] = {
        {"bar", [] { bar(1, 1, 5, 5); }, 1},
        {"line", [] { line(0, 0, 9, 9); }, 1},
        {"text", [] { outtextxy(10, 10, "A"); }, 1},
        {"2048 pixels",
         [] {
             // Fills the first three rows and 128 pixels of the fourth, many more single stores
             // than one shape would make, and still expects no call.
             for (int i = 0; i < 2048; ++i) putpixel(i % 640, i / 640, 3);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        c.draw();
        EXPECT_EQ(calls, c.calls);
    }
    // The hook is not tied to the fixture object, so it is taken out here, and the bar afterwards
    // shows that drawing works without one.
    SetScreenDrawnHook(nullptr);
    calls = 0;
    bar(1, 1, 5, 5);
    EXPECT_EQ(calls, 0) << "no call once the hook is removed";
}

}  // namespace
}  // namespace dospc::testing
