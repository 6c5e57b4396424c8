// The picture in windows of every shape, pointer mapping and frame pacing.
#include "dospc/host/private/picture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace dospc {
namespace {

TEST(FitPictureTest, LargestWholeScaleCentred) {
    struct Case {
        const char* name;
        int width, height;
        PictureRect expected;
    };
    // The scale is the largest whole number that fits both ways, and the spare space is halved,
    // rounding down: 1279 x 959 still has scale 1, with bars of 639 / 2 = 319 and 479 / 2 = 239. A
    // window smaller than the picture gets a fractional scale that keeps the proportions: at 320 x
    // 200 the height decides, the width is 640 * 200 / 480 = 266, and the left bar is 54 / 2 = 27.
    const Case cases[] = {
        {"exact fit", 640, 480, {0, 0, 640, 480}},
        {"just short of double", 1279, 959, {319, 239, 640, 480}},
        {"double, wide screen letterbox", 1920, 1080, {320, 60, 1280, 960}},
        {"triple, height bound", 2560, 1440, {320, 0, 1920, 1440}},
        {"double, tall window", 1280, 1400, {0, 220, 1280, 960}},
        {"smaller than the picture, height bound", 320, 200, {27, 0, 266, 200}},
        {"smaller than the picture, width bound", 320, 400, {0, 80, 320, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitPicture(c.width, c.height), c.expected);
    }
}

TEST(WindowToPictureTest, PointerLandsOnTheRightPixel) {
    struct Case {
        const char* name;
        // The pointer is given in window units, while the picture is laid out in drawable pixels.
        // The two sizes differ on a HiDPI display.
        int window_w, window_h, drawable_w, drawable_h, x, y;
        PicturePoint expected;
    };
    // A point is converted to drawable pixels, moved by the picture's corner and divided by the
    // scale. In the 800 x 600 HiDPI window the picture starts at (160, 120) at scale 2, so x = 719
    // becomes 1438 and then (1438 - 160) / 2 = 639. One unit further is 1440, outside the picture.
    // Points outside are clamped to the nearest edge pixel and marked as not inside.
    const Case cases[] = {
        {"1x top-left corner", 640, 480, 640, 480, 0, 0, {0, 0, true}},
        {"1x bottom-right corner", 640, 480, 640, 480, 639, 479, {639, 479, true}},
        {"1x just outside the right edge", 640, 480, 640, 480, 640, 200, {639, 200, false}},
        {"2x first pixel's last host pixel", 1280, 960, 1280, 960, 1, 1, {0, 0, true}},
        {"2x second pixel", 1280, 960, 1280, 960, 2, 3, {1, 1, true}},
        {"2x bottom-right corner", 1280, 960, 1280, 960, 1279, 959, {639, 479, true}},
        {"3x middle", 1920, 1440, 1920, 1440, 3 * 123 + 2, 3 * 45, {123, 45, true}},
        {"letterbox left bar clamps to column 0", 1600, 960, 1600, 960, 159, 500, {0, 250, false}},
        {"letterbox first column", 1600, 960, 1600, 960, 160, 0, {0, 0, true}},
        {"letterbox last column", 1600, 960, 1600, 960, 1439, 959, {639, 479, true}},
        {"letterbox right bar clamps to 639", 1600, 960, 1600, 960, 1440, 0, {639, 0, false}},
        {"pillarbox top bar clamps to row 0", 1280, 1000, 1280, 1000, 700, 19, {350, 0, false}},
        {"pillarbox first row", 1280, 1000, 1280, 1000, 700, 20, {350, 0, true}},
        {"pointer left of the window", 640, 480, 640, 480, -5, 10, {0, 10, false}},
        {"HiDPI top-left", 800, 600, 1600, 1200, 80, 60, {0, 0, true}},
        {"HiDPI bottom-right", 800, 600, 1600, 1200, 719, 539, {639, 479, true}},
        {"HiDPI past the picture", 800, 600, 1600, 1200, 720, 540, {639, 479, false}},
        {"window smaller than the picture", 320, 240, 320, 240, 1, 1, {2, 2, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowToPicture(c.window_w, c.window_h, c.drawable_w, c.drawable_h, c.x, c.y),
                  c.expected);
    }
}

// Every pixel of a 2x window maps back to the pixel drawn under it.
TEST(WindowToPictureTest, AgreesWithFitPictureEverywhere) {
    for (const int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        // The extra 101 and 37 pixels are too few for the next whole scale, so the picture keeps
        // `scale` and gets bars. Both are odd, so the bars on opposite sides differ by one pixel.
        const int width = kScreenWidth * scale + 101;  // letterboxed
        const int height = kScreenHeight * scale + 37;
        const PictureRect rect = FitPicture(width, height);
        // The steps 7 and 5 have no factor in common with scales 2 and 3, so the samples fall on
        // every position within a scaled pixel, not just on its first column or row.
        for (int y = rect.y; y < rect.y + rect.height; y += 7) {
            for (int x = rect.x; x < rect.x + rect.width; x += 5) {
                const PicturePoint point = WindowToPicture(width, height, width, height, x, y);
                ASSERT_TRUE(point.inside) << x << "," << y;
                ASSERT_EQ(point.x, (x - rect.x) / scale) << x;
                ASSERT_EQ(point.y, (y - rect.y) / scale) << y;
            }
        }
    }
}

TEST(PictureToWindowTest, LandsInTheMiddleOfThePixel) {
    struct Case {
        const char* name;
        int window_w, window_h, drawable_w, drawable_h, x, y;
        WindowPoint expected;
    };
    // The result is the middle of the scaled pixel, converted back to window units. At scale 3,
    // column 123 covers 369 to 371 and gives 370. In the HiDPI case, column 10 covers drawable
    // pixels 20 and 21, and 21 / 2 rounds down to 10.
    const Case cases[] = {
        {"1x", 640, 480, 640, 480, 123, 45, {123, 45}},
        {"3x middle", 1920, 1440, 1920, 1440, 123, 45, {3 * 123 + 1, 3 * 45 + 1}},
        {"letterboxed 2x", 1600, 960, 1600, 960, 0, 479, {160 + 1, 959}},
        {"HiDPI 2x in a 1x window", 640, 480, 1280, 960, 10, 20, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PictureToWindow(c.window_w, c.window_h, c.drawable_w, c.drawable_h, c.x, c.y),
                  c.expected);
    }
}

// The pointer a program put on a pixel reads back as that pixel.
TEST(PictureToWindowTest, WindowToPictureLeadsBack) {
    struct Size {
        const char* name;
        int window_w, window_h, drawable_w, drawable_h;
    };
    // The odd HiDPI window shows why the middle is used. Its picture starts at drawable x = 361.
    // Aiming at that edge would give window x = 180, which converts back to 360, just outside. The
    // middle, 362, gives 181 and leads back to 362 and so to column 0.
    const Size sizes[] = {
        {"1x", 640, 480, 640, 480},
        {"2x letterboxed", 1381, 997, 1381, 997},
        {"3x pillarboxed", 1923, 1600, 1923, 1600},
        {"HiDPI 800x600 window", 800, 600, 1600, 1200},
        {"HiDPI odd window", 1001, 701, 2002, 1402},
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.name);
        for (int y = 0; y < kScreenHeight; y += 7) {
            for (int x = 0; x < kScreenWidth; x += 3) {
                const WindowPoint p =
                    PictureToWindow(s.window_w, s.window_h, s.drawable_w, s.drawable_h, x, y);
                const PicturePoint back =
                    WindowToPicture(s.window_w, s.window_h, s.drawable_w, s.drawable_h, p.x, p.y);
                // The `inside` flag is compared too, because clamping would return the right
                // coordinates for an edge pixel even if the pointer had landed in a bar.
                ASSERT_EQ(back, (PicturePoint{x, y, true})) << x << "," << y;
            }
        }
    }
}

TEST(ColourTest, SixBitLevelsWidenToEightBits) {
    struct Case {
        Rgb6 levels;
        uint32_t expected;
    };
    // The result is 0xAARRGGBB with full alpha. The last case widens 42 to 0xAA, 21 to 0x55 and 1
    // to 0x04.
    const Case cases[] = {
        {{0, 0, 0}, 0xFF000000u},
        {{63, 63, 63}, 0xFFFFFFFFu},
        {{63, 0, 0}, 0xFFFF0000u},
        {{0, 63, 0}, 0xFF00FF00u},
        {{0, 0, 63}, 0xFF0000FFu},
        {{42, 21, 1}, 0xFFAA5504u},  // distinct levels show a swapped channel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.levels.red} << "," << int{c.levels.green} << ","
                                        << int{c.levels.blue});
        EXPECT_EQ(ArgbForLevels(c.levels), c.expected);
    }
}

// A screen whose every pixel tells its place: distinct colours left and
// right, above and below each pixel.
std::vector<uint8_t> PatternScreen() {
    std::vector<uint8_t> indices(kScreenWidth * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            // Stepping right changes the index by 3 and stepping down by 5, modulo 16, so a
            // picture shifted by one pixel either way does not match.
            indices[static_cast<std::size_t>(y * kScreenWidth + x)] =
                static_cast<uint8_t>((x * 3 + y * 5) % 16);
        }
    }
    // The formula gives 15 here. 0x1A has the low bits of 10 and a bit above them, so code that
    // fails to mask would index past the 16 palette entries.
    indices[5] = 0x1A;  // only the low four bits select a colour
    return indices;
}

Palette16 DistinctPalette() {
    Palette16 palette{};
    for (uint32_t i = 0; i < 16; ++i) {
        // Each entry differs in all three colour bytes: entry 2 is 0xFF120406. Even entry 15,
        // 0xFF1F1E2D, carries nothing from one byte into the next.
        palette[i] = 0xFF000000u | (i * 0x010203u + 0x100000u);
    }
    return palette;
}

// The top byte is not 0xFF, so this marker cannot equal an entry of DistinctPalette, and a pixel
// that was written by mistake shows up.
constexpr uint32_t kUntouched = 0xDEADBEEFu;

// Cases: the picture drawn into a surface of `width` x `height` at the rect
// FitPicture gives, rows [first_row, end_row): every target pixel inside the
// drawn rows shows the screen pixel the scaling maps it to, every other one
// (bars, rows not drawn) is left as it was.
TEST(SurfaceTest, ScreenRowsAreScaledNearestNeighbourIntoTheRect) {
    struct Case {
        const char* name;
        int width;
        int height;
        int first_row;
        int end_row;
        // The target rows written, as a half-open range that counts the bar above the picture.
        RowSpan expected_rows;
    };
    // A source row range becomes the target rows that sample from it, with both ends rounded up.
    // At 400 x 300, rows 100 to 200 scale to 62.5 and 125: target row 62 samples source row 99 and
    // is left out, row 63 samples 100 and is the first one drawn. At 3x the top bar of 5 rows
    // shifts the range to 5 and 1445.
    const Case cases[] = {
        {"1x, whole screen", 640, 480, 0, 480, {0, 480}},
        {"3x with bars, whole screen", 1930, 1450, 0, 480, {5, 1445}},
        {"2x, rows 10 to 11 only", 1280, 960, 10, 12, {20, 24}},
        {"shrunk to half", 320, 240, 0, 480, {0, 240}},
        {"shrunk to 400 wide", 400, 300, 100, 200, {63, 125}},
        {"rows past the end are clamped", 640, 480, 470, 999, {470, 480}},
    };
    const std::vector<uint8_t> screen = PatternScreen();
    const Palette16 palette = DistinctPalette();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> pixels(static_cast<std::size_t>(c.width * c.height), kUntouched);
        const PictureRect rect = FitPicture(c.width, c.height);
        // The target is described in bytes: the start, the distance from one row to the next, and
        // the size of a pixel.
        const PixelTarget target{reinterpret_cast<uint8_t*>(pixels.data()), c.width * 4, 4};
        const RowSpan rows =
            DrawScaledRows(screen.data(), palette, rect, c.first_row, c.end_row, target);
        EXPECT_EQ(rows, c.expected_rows);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // The rows come from the function's own result, which the check above has compared
                // with the expected range. The columns come from the rectangle, so the side bars
                // must still hold the marker.
                const bool drawn =
                    y >= rows.first && y < rows.end && x >= rect.x && x < rect.x + rect.width;
                uint32_t expected = kUntouched;
                if (drawn) {
                    // The test works backwards from each target pixel to its source. In the window
                    // shrunk to half, x = 1 samples screen column 2, and odd columns are skipped.
                    const int sx = (x - rect.x) * kScreenWidth / rect.width;
                    const int sy = (y - rect.y) * kScreenHeight / rect.height;
                    expected =
                        palette[screen[static_cast<std::size_t>(sy * kScreenWidth + sx)] & 0x0F];
                }
                const uint32_t got = pixels[static_cast<std::size_t>(y * c.width + x)];
                // Just the first three wrong pixels are printed, but all are counted. The count
                // rises on mismatches alone, because the right-hand side is not evaluated when the
                // pixels agree.
                if (got != expected && ++wrong <= 3) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << got
                                  << " instead of " << expected;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Narrower pixels keep their own size: a two-byte pixel takes the palette
// value's low half and does not spill into its neighbour.
TEST(SurfaceTest, TwoBytePixelsAreStoredWhole) {
    const std::vector<uint8_t> screen = PatternScreen();
    Palette16 palette{};
    for (uint32_t i = 0; i < 16; ++i) {
        // The upper half is the same in every entry and must not reach a two-byte pixel. The lower
        // half repeats the index, so entry 5 is stored as 0x5555.
        palette[i] = 0xABCD0000u | (0x1111u * i);
    }
    // The one extra pixel past the picture is a guard: a four-byte store at the last pixel would
    // overwrite it.
    std::vector<uint16_t> pixels(640 * 480 + 1, 0xEEEE);
    const PixelTarget target{reinterpret_cast<uint8_t*>(pixels.data()), 640 * 2, 2};
    DrawScaledRows(screen.data(), palette, FitPicture(640, 480), 0, 480, target);
    // Pixels 0 and 1 show whether a store spills into its neighbour, pixel 5 has a bit above the
    // low four set, and the last one lies next to the guard.
    for (const std::size_t i :
         {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{640 * 480 - 1}}) {
        EXPECT_EQ(pixels[i], static_cast<uint16_t>(0x1111u * (screen[i] & 0x0F))) << i;
    }
    EXPECT_EQ(pixels.back(), 0xEEEE);
}

// Cases: the target area of screen columns and rows.
TEST(SurfaceTest, ScaledAreaCoversTheScreenPixels) {
    struct Case {
        const char* name;
        PictureRect rect;
        // Columns and rows are half-open ranges of screen pixels; `right_end` and `end_row` are
        // the first ones not included.
        int left, right_end, first_row, end_row;
        PictureRect expected;
    };
    // Both ends of a range are scaled, rounded up and then subtracted. At 4x, columns 10 to 12
    // start at 640 + 10 * 4 = 680 and are 8 wide. At half size, columns 3 to 4 scale to 1.5 and 2,
    // both ends become 2, and the area is empty because no target pixel samples column 3. Columns
    // 2 to 4 become 1 to 2, which leaves one target pixel.
    const Case cases[] = {
        {"1x", {0, 0, 640, 480}, 10, 12, 20, 30, {10, 20, 2, 10}},
        {"4x with bars", {640, 120, 2560, 1920}, 10, 12, 20, 30, {680, 200, 8, 40}},
        {"whole screen at 2x", {0, 0, 1280, 960}, 0, 640, 0, 480, {0, 0, 1280, 960}},
        {"shrunk: a pixel without a target pixel", {0, 0, 320, 240}, 3, 4, 3, 4, {2, 2, 0, 0}},
        {"shrunk: two pixels share one", {0, 0, 320, 240}, 2, 4, 2, 4, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScaledArea(c.rect, c.left, c.right_end, c.first_row, c.end_row), c.expected);
    }
}

// Cases: pixels changed between two frames; the bands of changed rows found.
TEST(SurfaceTest, ChangedRowsAreFoundAsBands) {
    struct Change {
        int x;
        int y;
    };
    struct Case {
        const char* name;
        std::vector<Change> changes;
        std::vector<ChangedBand> expected;
    };
    // A band is written first row, end row, left column, right end, with both ends exclusive.
    // Changed rows with up to seven unchanged rows between them join, as 10 and 18 do; rows 10 and
    // 19 have eight between them and stay apart. A joined band spans the columns of all its
    // changes, so columns 5 and 9 give 5 to 10.
    const Case cases[] = {
        {"nothing changed", {}, {}},
        {"one pixel", {{7, 9}}, {{9, 10, 7, 8}}},
        {"first and last pixel", {{0, 0}, {639, 479}}, {{0, 1, 0, 1}, {479, 480, 639, 640}}},
        {"a caret: a column of rows", {{100, 40}, {101, 41}, {100, 47}}, {{40, 48, 100, 102}}},
        {"rows just close enough to join", {{5, 10}, {9, 18}}, {{10, 19, 5, 10}}},
        {"rows just too far to join", {{5, 10}, {9, 19}}, {{10, 11, 5, 6}, {19, 20, 9, 10}}},
    };
    const std::vector<uint8_t> before = PatternScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> after = before;
        for (const Change& change : c.changes) {
            // Flipping a bit guarantees a different value whatever the pattern holds there.
            // Listing the same pixel twice in a case would undo the change.
            after[static_cast<std::size_t>(change.y * kScreenWidth + change.x)] ^= 0x08;
        }
        const ChangedBands found = FindChangedBands(before.data(), after.data());
        // `bands` has a fixed capacity, and just its first `count` entries belong to the result.
        const std::vector<ChangedBand> bands(found.bands.begin(),
                                             found.bands.begin() + found.count);
        EXPECT_EQ(bands, c.expected);
    }
}

// Far more scattered changes than bands: the last band grows to take them
// all in, so nothing changed is left unsent.
TEST(SurfaceTest, ManyChangesJoinTheLastBand) {
    const std::vector<uint8_t> before = PatternScreen();
    std::vector<uint8_t> after = before;
    // This makes 24 changes at rows 0 to 460, too far apart to join under the ordinary rule, each
    // in the column that equals its row.
    for (int y = 0; y < kScreenHeight; y += 20) {
        after[static_cast<std::size_t>(y * kScreenWidth + y)] ^= 0x08;
    }
    const ChangedBands found = FindChangedBands(before.data(), after.data());
    ASSERT_EQ(found.count, ChangedBands::kMaxBands);
    EXPECT_EQ(found.bands[0], (ChangedBand{0, 1, 0, 1}));
    const ChangedBand& last = found.bands[ChangedBands::kMaxBands - 1];
    // Row 300 is the sixteenth change (15 * 20). From there the last band runs through the final
    // change at row and column 460, so both of its ends are 461.
    EXPECT_EQ(last, (ChangedBand{300, 461, 300, 461}));
}

// Frames are paced from the end of the last present. Cases: a present of
// `cost_us` ended at 10 s, made while the program drew (`busy_frame`) or
// waited; is a changed screen due `after_us` after that end, with the
// program idle or busy?
TEST(FramePacerTest, FramesArePacedFromTheEndOfTheLastPresent) {
    struct Case {
        const char* name;
        uint64_t cost_us;
        bool busy_frame;
        uint64_t after_us;
        bool idle;
        bool due;
    };
    // The gap after a present is at least one frame, 16,666 us. A slow present stretches it to its
    // own cost when the program is idle and to three times its cost when it is busy: 50,000 us
    // gives 50,000 or 150,000. A frame shown while the program was drawing may be incomplete, so
    // once the program waits the finished screen is due without any gap.
    const Case cases[] = {
        {"cheap, idle, just before a frame", 1'000, false, 16'665, true, false},
        {"cheap, idle, a frame after the end", 1'000, false, 16'666, true, true},
        {"cheap, busy, just before a frame", 1'000, false, 16'665, false, false},
        {"cheap, busy, a frame after the end", 1'000, false, 16'666, false, true},
        {"slow, idle, a frame after the end", 50'000, false, 16'666, true, false},
        {"slow, idle, one present time after the end", 50'000, false, 50'000, true, true},
        {"slow, busy, one present time after the end", 50'000, false, 50'000, false, false},
        {"slow, busy, just under three present times", 50'000, false, 149'999, false, false},
        {"slow, busy, three present times", 50'000, false, 150'000, false, true},
        {"slow, half-drawn frame, the program now waits", 50'000, true, 1'000, true, true},
        {"slow, half-drawn frame, still drawing", 50'000, true, 1'000, false, false},
        {"very slow, busy, three present times", 2'000'000, false, 6'000'000, false, true},
        {"very slow, idle, under one present time", 2'000'000, false, 1'999'999, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer pacer;
        EXPECT_TRUE(pacer.Due(10'000'000 - c.cost_us, true, false))
            << "the first frame goes at once";
        // The start and the end are both passed, because their difference is the cost that sets
        // the next gap. The last argument tells whether the program was waiting at the time.
        pacer.Presented(10'000'000 - c.cost_us, 10'000'000, !c.busy_frame);
        EXPECT_FALSE(pacer.Due(10'000'000 + c.after_us, false, c.idle))
            << "an unchanged screen is never due";
        EXPECT_EQ(pacer.Due(10'000'000 + c.after_us, true, c.idle), c.due);
    }
}

// A drawing call after the program has waited for input a frame or more,
// with the screen shown, goes out at once, however long the last present
// took; waits shorter than a frame between drawing calls do not count.
TEST(FramePacerTest, TheFirstDrawingAfterAQuietSpellIsShownAtOnce) {
    struct Case {
        const char* name;
        uint64_t cost_us;
        uint64_t quiet_from_us;  // after the present's end; 0: no wait
        uint64_t quiet_to_us;
        uint64_t draw_us;
        bool due;
    };
    // The costs are chosen so that the ordinary busy gap has not passed at `draw_us`, which leaves
    // the wait as the sole reason for a frame to be due. After 300,000 us of presenting the gap is
    // 900,000, yet drawing at 511,000 is due. Waiting from 100 to 16,766 is exactly one frame, and
    // one microsecond less does not count.
    const Case cases[] = {
        {"a slow present, then half a second of waiting", 300'000, 10'000, 510'000, 511'000, true},
        {"a wait of one frame", 10'000, 100, 16'766, 16'800, true},
        {"a wait just under a frame", 10'000, 100, 16'765, 16'800, false},
        {"one poll between two drawing calls", 300'000, 100, 100, 200, false},
        {"no wait at all", 300'000, 0, 0, 600'000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer pacer;
        pacer.Presented(10'000'000 - c.cost_us, 10'000'000, true);
        if (c.quiet_from_us != 0) {
            // The program is simulated as polling every millisecond. The loop stops short of the
            // end, and the call after it puts the last poll exactly on `quiet_to_us`, which the
            // one-microsecond difference between cases needs. If both times are equal, a single
            // poll remains.
            for (uint64_t t = c.quiet_from_us; t < c.quiet_to_us; t += 1'000) {
                pacer.Waited(10'000'000 + t);
            }
            pacer.Waited(10'000'000 + c.quiet_to_us);
        }
        EXPECT_EQ(pacer.Due(10'000'000 + c.draw_us, true, false), c.due);
        pacer.Presented(10'000'000 + c.draw_us, 10'000'000 + c.draw_us + c.cost_us, false);
        EXPECT_FALSE(pacer.Due(10'000'000 + c.draw_us + c.cost_us + 1, true, false))
            << "a present ends the quiet spell";
    }
}

// A program that draws without a pause, on a window whose every present
// takes `cost_us`: presents keep to a quarter of the time at most, and the
// screen is still shown from time to time.
TEST(FramePacerTest, PresentingKeepsToASmallShareHoweverSlowAPresentIs) {
    for (const uint64_t cost_us : {100ULL, 5'000ULL, 30'000ULL, 200'000ULL, 2'000'000ULL}) {
        SCOPED_TRACE(cost_us);
        FramePacer pacer;
        constexpr uint64_t kRunUs = 60'000'000;
        constexpr uint64_t kDrawingCallUs = 200;
        uint64_t now_us = 0;
        uint64_t presenting_us = 0;
        int presents = 0;
        // The clock is simulated: it advances by 200 us for each drawing call and by the full cost
        // for each present, so the result does not depend on the machine.
        while (now_us < kRunUs) {
            now_us += kDrawingCallUs;
            if (pacer.Due(now_us, true, false)) {
                pacer.Presented(now_us, now_us + cost_us, false);
                now_us += cost_us;
                presenting_us += cost_us;
                ++presents;
            }
        }
        // The first frame goes at once; every later one waits its gap.
        EXPECT_LE((presenting_us - cost_us) * 4, now_us);
        // A round takes at most the present, its gap and one drawing call of delay, which stays
        // below 4 * cost + 20,000 us. With presents of two seconds this still demands 7 of them in
        // the minute.
        EXPECT_GE(presents, static_cast<int>(kRunUs / (4 * cost_us + 20'000)));
        if (cost_us < 1'000) {
            // The first drawing call past the 16,666 us gap comes at 16,800, so a round with a 100
            // us present takes 16,900 us. That makes about 3,550 presents a minute, above the
            // 3,480 asked for.
            EXPECT_GE(presents, 58 * 60) << "a cheap present keeps about 60 frames a second";
        }
    }
}

TEST(FramePacerTest, IdleWaitEndsWhenAChangedScreenIsDue) {
    struct Case {
        const char* name;
        uint64_t cost_us;
        uint64_t after_us;
        bool changed;
        uint32_t expected_ms;
    };
    // The wait is the time left until the frame is due, rounded up to whole milliseconds and
    // capped at the limit. After 10,000 us, 6,666 remain and give 7; after 16,000, 666 remain and
    // give 1. Rounding down would end the wait before the frame is due, and in the last case
    // before the deadline would give a wait of 0.
    const Case cases[] = {
        {"unchanged screen waits the limit", 1'000, 0, false, 10},
        {"changed, frame due in 16.7 ms", 1'000, 0, true, 10},
        {"changed, frame due in 6.6 ms", 1'000, 10'000, true, 7},
        {"changed, frame due in 0.6 ms", 1'000, 16'000, true, 1},
        {"changed, frame due now", 1'000, 16'666, true, 0},
        {"slow present, changed, due in 45 ms", 50'000, 5'000, true, 10},
        {"slow present, changed, due in 5 ms", 50'000, 45'000, true, 5},
        {"slow present, changed, due now", 50'000, 50'000, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer pacer;
        pacer.Presented(1'000'000 - c.cost_us, 1'000'000, true);
        // The last argument is the limit of 10 ms, which an unchanged screen waits in full because
        // no frame is coming due.
        EXPECT_EQ(pacer.IdleWaitMs(1'000'000 + c.after_us, c.changed, 10), c.expected_ms);
    }
}

}  // namespace
}  // namespace dospc
