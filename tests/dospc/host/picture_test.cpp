// The picture in windows of every shape, pointer mapping and frame pacing.
#include "dospc/host/private/picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace dospc {
namespace {

TEST(FitPictureTest, LargestWholeScaleCentred) {
    struct Case {
        const char* name;
        int width, height;
        PictureRect expected;
    };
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
        int window_w, window_h, drawable_w, drawable_h, x, y;
        PicturePoint expected;
    };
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
        const int width = kScreenWidth * scale + 101;  // letterboxed
        const int height = kScreenHeight * scale + 37;
        const PictureRect rect = FitPicture(width, height);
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

TEST(ColourTest, IndicesGoThroughThePalette) {
    Palette16 palette{};
    for (uint32_t i = 0; i < 16; ++i) {
        palette[i] = 0xFF000000u | (i * 0x111111u);
    }
    std::vector<uint8_t> indices(kScreenWidth * kScreenHeight, 0);
    indices[1] = 15;
    indices[kScreenWidth] = 7;
    indices.back() = 0x1A;  // only the low four bits select a colour
    std::vector<uint32_t> pixels(indices.size(), 0);
    IndicesToArgb(indices.data(), palette, pixels.data());
    EXPECT_EQ(pixels[0], palette[0]);
    EXPECT_EQ(pixels[1], palette[15]);
    EXPECT_EQ(pixels[kScreenWidth], palette[7]);
    EXPECT_EQ(pixels.back(), palette[10]);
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
        EXPECT_GE(presents, static_cast<int>(kRunUs / (4 * cost_us + 20'000)));
        if (cost_us < 1'000) {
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
        EXPECT_EQ(pacer.IdleWaitMs(1'000'000 + c.after_us, c.changed, 10), c.expected_ms);
    }
}

}  // namespace
}  // namespace dospc
