// The BGI text calls over the generated fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "dospc/graphics/fontdata.h"
#include "dospc/graphics/graphics.h"
#include "tests/support/pc.h"

namespace dospc {
namespace {

// Must not be 0, because the helpers below take colour 0 as background and everything else as ink.
constexpr int kInk = LIGHTMAGENTA;

// The edges are inclusive: left 200 and right 215 make a width of 16. A new box is inside out, so
// the first pixel merged with min and max sets all four edges, and a box that met no pixel is
// still Empty. Width and Height mean nothing for an empty box.
struct Box {
    int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool Empty() const { return right < left; }
};

// Reads the screen in absolute coordinates, whatever the viewport is. There is no range check, so
// the caller keeps x and y on the screen.
uint8_t Pixel(int x, int y) {
    return ScreenPixels()[y * kScreenWidth + x];
}

// Scans the whole screen and cannot tell old ink from new, so a test that draws several times
// clears the device before each drawing.
Box InkBox() {
    Box box;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (Pixel(x, y) == 0) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

int InkCount() {
    int count = 0;
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) count += ScreenPixels()[i] != 0;
    return count;
}

// Ties a font's BGI number to its stroke table, so one loop can draw with the font and another can
// check its data.
struct StrokedFont {
    int font;
    const char* name;
    const StrokeFont* strokes;
};
constexpr StrokedFont kStrokedFonts[] = {
    {TRIPLEX_FONT, "triplex", &kTriplexStrokes},
    {SMALL_FONT, "small", &kSmallStrokes},
    {SANS_SERIF_FONT, "sans serif", &kSansSerifStrokes},
    {GOTHIC_FONT, "gothic", &kGothicStrokes},
};

class TextTest : public ::testing::Test {
   protected:
    void SetUp() override { Open(true); }

    // The reset comes first, and the driver is registered before OpenVga needs it. The colour is
    // set last, once a graphics mode is open. A failed ASSERT leaves only this function.
    static void Open(bool with_fonts) {
        ResetGraphics();
        registerbgidriver(&EGAVGA_driver);
        if (with_fonts) {
            for (const BgiFont* font :
                 {&triplex_font, &small_font, &sansserif_font, &gothic_font}) {
                registerbgifont(font);
            }
        }
        test_support::OpenVga();
        ASSERT_EQ(graphresult(), grOk);
        setcolor(kInk);
    }
};

TEST_F(TextTest, DefaultFontMetricsScaleWithSize) {
    struct Case {
        int size;
        const char* text;
        int width, height;
    };
    // A character cell is 8 pixels times the size in both directions: "Hello" at size 3 is 5 x 8 x
    // 3 = 120 wide and 24 high. An empty string has no width but keeps the height of a line, and
    // bytes above 0x7F count as one character each.
    constexpr Case kCases[] = {
        {1, "X", 8, 8},    {1, "H", 8, 8}, {2, "X", 16, 16},       {3, "Hello", 120, 24},
        {10, "X", 80, 80}, {1, "", 0, 8},  {1, "\xDB\xB0", 16, 8},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("size ") + std::to_string(c.size) + " \"" + c.text + "\"");
        settextstyle(DEFAULT_FONT, HORIZ_DIR, c.size);
        EXPECT_EQ(textwidth(c.text), c.width);
        EXPECT_EQ(textheight(c.text), c.height);
    }
}

TEST_F(TextTest, CharSizeIsClampedToOneToTen) {
    struct Case {
        int asked, kept;
    };
    // Sizes below 1 become 1 and sizes above 10 become 10. Neither counts as an error, so
    // graphresult stays grOk.
    constexpr Case kCases[] = {{0, 1}, {-4, 1}, {1, 1}, {5, 5}, {10, 10}, {11, 10}};
    for (const Case& c : kCases) {
        SCOPED_TRACE("size " + std::to_string(c.asked));
        settextstyle(TRIPLEX_FONT, VERT_DIR, c.asked);
        textsettingstype settings{};
        gettextsettings(&settings);
        EXPECT_EQ(settings.charsize, c.kept);
        EXPECT_EQ(settings.font, TRIPLEX_FONT);
        EXPECT_EQ(settings.direction, VERT_DIR);
        EXPECT_EQ(graphresult(), grOk);
    }
}

// Every pixel of a glyph's cell (and a one-pixel ring around it) matches the
// glyph's table bits scaled by `size`, with the cell's top left at (left, top).
void ExpectGlyphAt(unsigned char code, int size, int left, int top) {
    const int cell = kBitmapGlyphPixels * size;
    // The loops start one pixel before the cell and end one pixel after it, so ink that spills
    // over an edge fails too. The ring has to lie on the screen, which needs left and top to be at
    // least 1.
    for (int y = top - 1; y <= top + cell; ++y) {
        for (int x = left - 1; x <= left + cell; ++x) {
            bool set = false;
            if (x >= left && x < left + cell && y >= top && y < top + cell) {
                // Dividing by the size maps a block of size x size pixels to one table bit, the
                // highest bit being the leftmost column. At size 3 with left 40, x = 47 gives
                // column 2 and the mask 0x20.
                const int row = (y - top) / size;
                const int column = (x - left) / size;
                set = kBitmapGlyphs[code][row] & (0x80 >> column);
            }
            ASSERT_EQ(Pixel(x, y), set ? kInk : 0) << "at (" << x << ", " << y << ")";
        }
    }
}

TEST_F(TextTest, GlyphSetsExactlyItsBitsWhereJustified) {
    struct Case {
        const char* name;
        int vert, size;
        int expected_top;  // for text drawn at y = 100
    };
    // Bottom justification puts the last row of the cell on y itself: 100 - 8 + 1 = 93 at size 1,
    // and 100 - 24 + 1 = 77 at size 3. Centring moves the cell up by half its height, to 96.
    constexpr Case kCases[] = {
        {"top", TOP_TEXT, 1, 100},
        {"bottom", BOTTOM_TEXT, 1, 93},
        {"centre", CENTER_TEXT, 1, 96},
        {"top size 2", TOP_TEXT, 2, 100},
        {"bottom size 3", BOTTOM_TEXT, 3, 77},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        cleardevice();
        settextstyle(DEFAULT_FONT, HORIZ_DIR, c.size);
        settextjustify(LEFT_TEXT, c.vert);
        outtextxy(40, 100, "A");
        ExpectGlyphAt('A', c.size, 40, c.expected_top);
    }
}

TEST_F(TextTest, HorizontalJustificationPlacesTheBlock) {
    // Two full blocks make a solid box, 16 x 8 at size 1.
    struct Case {
        const char* name;
        int horiz, vert, size;
        Box expected;  // for text drawn at (200, 100)
    };
    // Right justification ends the text on x itself: 200 - 16 + 1 = 185 at size 1. At size 3 the
    // text is 48 x 24, so its corner lies at 200 - 47 = 153 and 100 - 23 = 77. Centring moves it
    // left by half of 16, to 192.
    const Case kCases[] = {
        {"left top", LEFT_TEXT, TOP_TEXT, 1, {200, 100, 215, 107}},
        {"right top", RIGHT_TEXT, TOP_TEXT, 1, {185, 100, 200, 107}},
        {"centre centre", CENTER_TEXT, CENTER_TEXT, 1, {192, 96, 207, 103}},
        {"left bottom", LEFT_TEXT, BOTTOM_TEXT, 1, {200, 93, 215, 100}},
        {"left top size 2", LEFT_TEXT, TOP_TEXT, 2, {200, 100, 231, 115}},
        {"right bottom size 3", RIGHT_TEXT, BOTTOM_TEXT, 3, {153, 77, 200, 100}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        cleardevice();
        settextstyle(DEFAULT_FONT, HORIZ_DIR, c.size);
        settextjustify(c.horiz, c.vert);
        outtextxy(200, 100, "\xDB\xDB");
        const Box ink = InkBox();
        EXPECT_EQ(ink.left, c.expected.left);
        EXPECT_EQ(ink.top, c.expected.top);
        EXPECT_EQ(ink.right, c.expected.right);
        EXPECT_EQ(ink.bottom, c.expected.bottom);
        // Equal edges alone would let holes through; the count matches the area only if every
        // pixel in the box is set.
        EXPECT_EQ(InkCount(), ink.Width() * ink.Height());  // solid
    }
}

TEST_F(TextTest, TextIsPlacedInTheViewport) {
    setviewport(300, 200, 400, 260, 1);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    // Viewport x 95 is screen x 395, so the cell would reach 402 and is cut at 400.
    outtextxy(95, 10, "A");  // the glyph's columns past 100 are clipped
    setviewport(0, 0, getmaxx(), getmaxy(), 1);
    const Box ink = InkBox();
    EXPECT_EQ(ink.left, 395);
    // An upper limit only, since the glyph may have no ink in the last column that is left to it.
    EXPECT_LE(ink.right, 400);
    EXPECT_EQ(ink.top, 210);
}

TEST_F(TextTest, CodePage437GlyphsSitAtTheirCodes) {
    struct Case {
        unsigned char code;
        const char* name;
        uint8_t rows[kBitmapGlyphPixels];
    };
    // One byte is one row of the glyph, leftmost pixel in the high bit, so 0xF0 fills the left
    // four columns.
    constexpr Case kCases[] = {
        {0xDB, "full block", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0xDF, "upper half", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {0xDC, "lower half", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0xDD, "left half", {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},
        {0xDE, "right half", {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
        {0x20, "space", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (int row = 0; row < kBitmapGlyphPixels; ++row) {
            EXPECT_EQ(kBitmapGlyphs[c.code][row], c.rows[row]) << "row " << row;
        }
    }
    // Line drawing: one full row for the horizontal line, the same column
    // in every row for the vertical one.
    int full_rows = 0;
    for (int row = 0; row < kBitmapGlyphPixels; ++row) {
        full_rows += kBitmapGlyphs[0xC4][row] == 0xFF;
        EXPECT_TRUE(kBitmapGlyphs[0xC4][row] == 0xFF || kBitmapGlyphs[0xC4][row] == 0);
        EXPECT_EQ(kBitmapGlyphs[0xB3][row], kBitmapGlyphs[0xB3][0]);
    }
    EXPECT_GE(full_rows, 1);
    EXPECT_NE(kBitmapGlyphs[0xB3][0], 0);
    // Accented letters are not their plain letters, nor blank.
    const auto rows = [](int code) {
        return std::vector<uint8_t>(kBitmapGlyphs[code], kBitmapGlyphs[code] + kBitmapGlyphPixels);
    };
    // 0x82 is e with an acute accent in code page 437.
    EXPECT_NE(rows(0x82), rows('e'));
    EXPECT_NE(rows(0x82), rows(' '));
}

TEST_F(TextTest, HighCodesRenderTheirGlyphs) {
    outtextxy(10, 20, "\xDB");
    // A full block at size 1 sets all 8 x 8 pixels.
    EXPECT_EQ(InkCount(), 64);
    ExpectGlyphAt(0xDB, 1, 10, 20);
    cleardevice();
    outtextxy(10, 20, "\x82");
    ExpectGlyphAt(0x82, 1, 10, 20);
}

TEST_F(TextTest, OuttextAdvancesOnlyLeftJustifiedHorizontalText) {
    struct Case {
        const char* name;
        int font, direction, horiz;
        bool advances;
    };
    constexpr Case kCases[] = {
        {"default left", DEFAULT_FONT, HORIZ_DIR, LEFT_TEXT, true},
        {"default centre", DEFAULT_FONT, HORIZ_DIR, CENTER_TEXT, false},
        {"default right", DEFAULT_FONT, HORIZ_DIR, RIGHT_TEXT, false},
        {"default vertical", DEFAULT_FONT, VERT_DIR, LEFT_TEXT, false},
        {"triplex left", TRIPLEX_FONT, HORIZ_DIR, LEFT_TEXT, true},
        {"triplex vertical", TRIPLEX_FONT, VERT_DIR, LEFT_TEXT, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        settextstyle(c.font, c.direction, 2);
        settextjustify(c.horiz, TOP_TEXT);
        moveto(100, 200);
        outtext("Ab");
        // The expected width is asked for under the style just set, so the same check serves both
        // fonts.
        EXPECT_EQ(getx(), c.advances ? 100 + textwidth("Ab") : 100);
        EXPECT_EQ(gety(), 200);
        // Were the width 0, the cases that advance could not be told from those that stay.
        EXPECT_GT(textwidth("Ab"), 0);
        moveto(50, 60);
        // Drawing at a given point leaves the current position alone, even in the styles where
        // outtext moves it.
        outtextxy(300, 300, "Ab");
        EXPECT_EQ(getx(), 50);
        EXPECT_EQ(gety(), 60);
    }
}

TEST_F(TextTest, StrokedTextGrowsWithSizeAndStaysInItsBox) {
    settextjustify(LEFT_TEXT, TOP_TEXT);
    constexpr int kX = 20, kY = 30;
    constexpr int kSlackPixels = 1;
    for (const StrokedFont& font : kStrokedFonts) {
        // Starting from 0 makes size 1 prove that it has some extent, and each later size must be
        // strictly larger than the one before. Each font starts afresh.
        int last_width = 0;
        int last_height = 0;
        for (int size = 1; size <= 10; ++size) {
            SCOPED_TRACE(std::string(font.name) + " size " + std::to_string(size));
            settextstyle(font.font, HORIZ_DIR, size);
            ASSERT_EQ(graphresult(), grOk);
            // The string joins a capital, a letter with a descender and a tall brace, so the ink
            // reaches both the top and the bottom of the line.
            const int width = textwidth("Hg{");
            const int height = textheight("Hg{");
            EXPECT_GT(width, last_width);
            EXPECT_GT(height, last_height);
            last_width = width;
            last_height = height;

            cleardevice();
            outtextxy(kX, kY, "Hg{");
            const Box ink = InkBox();
            ASSERT_FALSE(ink.Empty());
            // One pixel of slack is allowed on each side.
            EXPECT_GE(ink.left, kX - kSlackPixels);
            EXPECT_GE(ink.top, kY - kSlackPixels);
            EXPECT_LE(ink.right, kX + width + kSlackPixels);
            EXPECT_LE(ink.bottom, kY + height + kSlackPixels);
            // The text fills its box rather than a corner of it.
            EXPECT_GT(ink.Width(), width / 2);
            EXPECT_GT(ink.Height(), height / 2);
        }
    }
}

TEST_F(TextTest, StrokedSizesFitTheProgramsScreens) {
    settextjustify(LEFT_TEXT, TOP_TEXT);
    // The converter's tile counter stands at x = 470 in Triplex size 3.
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
    EXPECT_LE(textwidth("Stashing 44:"), 169);
    outtextxy(100, 100, "H");
    // H has no descender, so the height of its ink is the height of a capital rather than that of
    // the whole cell.
    EXPECT_GE(InkBox().Height(), 20);
    EXPECT_LE(InkBox().Height(), 26);
    // Small size 4 stands about as tall as the bitmap font.
    cleardevice();
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    outtextxy(100, 100, "H");
    EXPECT_GE(InkBox().Height(), 7);
    EXPECT_LE(InkBox().Height(), 9);
}

TEST_F(TextTest, StrokedFontsLackingACharacterAdvanceLikeASpace) {
    for (const StrokedFont& font : kStrokedFonts) {
        SCOPED_TRACE(font.name);
        cleardevice();
        settextstyle(font.font, HORIZ_DIR, 4);
        // Neither character has strokes in these fonts, and each must still take up the width of a
        // space.
        EXPECT_EQ(textwidth("\x01\xDB"), textwidth("  "));
        outtextxy(10, 10, "\x01\xDB~");
        const Box ink = InkBox();
        ASSERT_FALSE(ink.Empty());  // the tilde
        // The first two characters leave no ink, so the leftmost pixel belongs to the tilde and
        // shows how far the pen had moved. One pixel of slack is allowed.
        EXPECT_GE(ink.left, 10 + textwidth("  ") - 1);
    }
}

TEST_F(TextTest, StrokesLiftThePenBetweenParts) {
    // The two bars of '=' stay apart: nothing joins them across the middle.
    for (const StrokedFont& font : kStrokedFonts) {
        SCOPED_TRACE(font.name);
        cleardevice();
        settextstyle(font.font, HORIZ_DIR, 6);
        outtextxy(100, 100, "=");
        const Box ink = InkBox();
        // The bars need room between them, or the middle row would not be a gap at all.
        ASSERT_GT(ink.Height(), 4);
        const int middle = (ink.top + ink.bottom) / 2;
        // A pen left down would draw a line from the end of one bar to the start of the other, and
        // that line would have to cross the middle row.
        for (int x = ink.left; x <= ink.right; ++x) ASSERT_EQ(Pixel(x, middle), 0) << x;
    }
}

TEST_F(TextTest, StrokesFollowTheWriteMode) {
    constexpr int kRight = 300, kBottom = 100;
    const auto changed = [&] {
        // Counts the pixels of the bar that are no longer BLUE. Comparing with the ground rather
        // than with the ink matters here, because XOR draws 13 over 1 as 12, which is not kInk.
        int count = 0;
        for (int y = 0; y <= kBottom; ++y) {
            for (int x = 0; x <= kRight; ++x) count += Pixel(x, y) != BLUE;
        }
        return count;
    };
    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, kRight, kBottom);
    settextstyle(GOTHIC_FONT, HORIZ_DIR, 2);
    setwritemode(XOR_PUT);
    outtextxy(10, 10, "Quorel");
    EXPECT_GT(changed(), 0);
    // XOR with the same pixels a second time brings the old colour back, so the same text at the
    // same place must erase itself.
    outtextxy(10, 10, "Quorel");
    EXPECT_EQ(changed(), 0);
}

TEST_F(TextTest, VerticalTextTurnsCounterClockwise) {
    settextjustify(LEFT_TEXT, TOP_TEXT);
    settextstyle(DEFAULT_FONT, VERT_DIR, 1);
    // The width is measured along the text whatever its direction, so eight characters give 64
    // although they now run up the screen.
    EXPECT_EQ(textwidth("ABCDEFGH"), 64);
    outtextxy(100, 100, "ABCDEFGH");
    Box ink = InkBox();
    EXPECT_GT(ink.Height(), 4 * ink.Width());
    EXPECT_GE(ink.left, 100);
    EXPECT_LE(ink.right, 107);

    // The first character lies at the bottom; the top half of a glyph
    // turns to the left.
    cleardevice();
    // The two cells cover y from 100 to 115. The first character takes the lower one, 108 to 115,
    // and its upper half turns into the left four columns, 100 to 103. The space above it leaves
    // no ink.
    outtextxy(100, 100, "\xDF ");
    ink = InkBox();
    EXPECT_EQ(ink.left, 100);
    EXPECT_EQ(ink.right, 103);
    EXPECT_EQ(ink.top, 108);
    EXPECT_EQ(ink.bottom, 115);

    // Bottom justification puts the text's start at y.
    cleardevice();
    settextjustify(LEFT_TEXT, BOTTOM_TEXT);
    // The start of the text is its lower end, so the block fills 93 to 100 and the space lies
    // above it.
    outtextxy(100, 100, "\xDB ");
    ink = InkBox();
    EXPECT_EQ(ink.bottom, 100);
    EXPECT_EQ(ink.top, 93);

    for (const StrokedFont& font : kStrokedFonts) {
        SCOPED_TRACE(font.name);
        cleardevice();
        settextjustify(LEFT_TEXT, TOP_TEXT);
        settextstyle(font.font, VERT_DIR, 4);
        outtextxy(200, 20, "Tilvane");
        ink = InkBox();
        EXPECT_GT(ink.Height(), 2 * ink.Width());
        // Turned text swaps the two measures: the width limits how far it reaches down, the height
        // how far it reaches to the right.
        EXPECT_LE(ink.bottom, 20 + textwidth("Tilvane"));
        EXPECT_LE(ink.right, 200 + textheight("Tilvane"));
    }
}

TEST_F(TextTest, JustificationOutsideTheChoicesIsRefused) {
    settextjustify(CENTER_TEXT, BOTTOM_TEXT);
    // Only the horizontal value is out of range, yet the vertical one must not be taken either:
    // the call is refused as a whole. The settings made before it differ from the defaults, so a
    // fall back to those would show as well.
    settextjustify(7, TOP_TEXT);
    EXPECT_EQ(graphresult(), grError);
    textsettingstype settings{};
    gettextsettings(&settings);
    EXPECT_EQ(settings.horiz, CENTER_TEXT);
    EXPECT_EQ(settings.vert, BOTTOM_TEXT);
}

TEST(TextFonts, UnregisteredStrokedFontFallsBackToTheDefault) {
    ResetGraphics();
    registerbgidriver(&EGAVGA_driver);
    // The only stroked font registered here, which is why this test does without the fixture and
    // its four fonts.
    registerbgifont(&small_font);
    test_support::OpenVga();
    ASSERT_EQ(graphresult(), grOk);

    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 1);
    EXPECT_EQ(graphresult(), grFontNotFound);
    textsettingstype settings{};
    gettextsettings(&settings);
    // The failed call does not keep the earlier font number or the one asked for; it selects the
    // default font, whose size 1 cell is 8 x 8.
    EXPECT_EQ(settings.font, DEFAULT_FONT);
    EXPECT_EQ(textwidth("X"), 8);
    EXPECT_EQ(textheight("H"), 8);

    // A registered font can still be chosen after the failure, and graphresult reports success
    // again.
    settextstyle(SMALL_FONT, HORIZ_DIR, 1);
    EXPECT_EQ(graphresult(), grOk);
    gettextsettings(&settings);
    EXPECT_EQ(settings.font, SMALL_FONT);
}

TEST(TextFonts, GeneratedStrokeTablesAreLinkedAndWhole) {
    for (const StrokedFont& font : kStrokedFonts) {
        SCOPED_TRACE(font.name);
        const StrokeFont& strokes = *font.strokes;
        ASSERT_GT(strokes.vertex_count, 0);
        EXPECT_LT(strokes.cell_top, 0);
        EXPECT_GT(strokes.cell_bottom, 9);             // below the base line: descenders
        EXPECT_EQ(strokes.glyphs[0].vertex_count, 0);  // the space
        // The glyph table starts at kStrokeFirstChar, so a character's code less that value is its
        // index; index 0 is the space.
        for (int c = kStrokeFirstChar; c <= kStrokeLastChar; ++c) {
            const StrokeGlyph& glyph = strokes.glyphs[c - kStrokeFirstChar];
            // Each character needs a width of its own, the space included, or the ones after it
            // would be drawn over it.
            EXPECT_GT(glyph.right - glyph.left, 0) << "char " << c;
            // A glyph is a run of vertices in a table shared by the font, and the run has to end
            // inside that table.
            EXPECT_LE(glyph.first_vertex + glyph.vertex_count, strokes.vertex_count) << c;
            if (c != ' ') {
                // A line needs two ends, so a visible character has at least two vertices.
                EXPECT_GE(glyph.vertex_count, 2) << "char " << c;
            }
        }
    }
    // Different designs, not one file four times.
    EXPECT_NE(kTriplexStrokes.vertex_count, kSmallStrokes.vertex_count);
    EXPECT_NE(kGothicStrokes.vertex_count, kTriplexStrokes.vertex_count);
}

}  // namespace
}  // namespace dospc
