/*
 * Makes test pictures, has them converted to tile sets, runs the viewer on them and searches the
 * screen it leaves. The steps hand results on through files in one ScratchDir: MakeSet writes the
 * set there, View runs in that folder and names last.png as the screenshot, and ReadScreenshot
 * loads it for ShowsText or a pixel check. So a set must be made before the View that shows it,
 * and View must run before its screenshot is read. Colours lose their low two bits on the way, and
 * AsShown gives the value to expect.
 */
#include "run_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "dospc/graphics/fontdata.h"
#include "tests/support/gcc12.h"

namespace viewer_run {

using test_support::EncodeWithNetpbm;
using test_support::RunProcess;
using test_support::WriteText;

namespace {

// Pixels are stored row by row, so (3, 2) is at 2 * 640 + 3 = 1283. `pixel` must return 0 to 15,
// as Picture::At uses the result as an index into the 16 colours.
Picture Make(const std::array<Rgb8, 16>& colours, uint8_t (*pixel)(int x, int y)) {
    Picture picture{colours, std::vector<uint8_t>(640 * 480)};
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) picture.pixels[y * 640 + x] = pixel(x, y);
    }
    return picture;
}

}  // namespace

Picture FirstPicture() {
    return Make(test_support::kDistinctColours, test_support::PatternIndex);
}

Picture SecondPicture() {
    // Every level is a multiple of 4, so cutting it to 6 bits loses nothing and no two colours
    // merge.
    constexpr std::array<Rgb8, 16> colours = {{
        {252, 252, 252},
        {8, 248, 120},
        {240, 16, 16},
        {20, 40, 200},
        {120, 120, 0},
        {0, 96, 96},
        {160, 60, 220},
        {88, 88, 88},
        {252, 180, 200},
        {36, 16, 4},
        {200, 252, 60},
        {60, 200, 252},
        {140, 76, 28},
        {24, 120, 60},
        {232, 232, 120},
        {4, 8, 12},
    }};
    // All divisions are whole-number ones: (100, 50) gives 650 / 7 = 92 plus 9 * 3 = 27, and 119 %
    // 16 = 7.
    return Make(colours, [](int x, int y) {
        return static_cast<uint8_t>(((x * 5 + y * 3) / 7 + (x / 11) * (y / 13)) % 16);
    });
}

// Drops to 6 bits, then scales 0..63 to 0..255 with rounding: 120 becomes 30, then 7681 / 63 =
// 121.
Rgb8 AsShown(Rgb8 colour) {
    auto level = [](uint8_t c8) { return static_cast<uint8_t>(((c8 >> 2) * 255 + 31) / 63); };
    return {level(colour.r), level(colour.g), level(colour.b)};
}

GCC12_FALSE_BOUNDS_BEGIN  // std::string's operator+ below: see gcc12.h
std::string MakeSet(const ScratchDir& dir, const Picture& picture, const std::string& stem,
                    const std::string& set_name) {
    EXPECT_TRUE(EncodeWithNetpbm(picture.pixels, picture.colours, dir.File(stem + ".PCX")));

    const RunResult run =
        RunProcess(dir.path(), std::string("env DOSPC_HEADLESS=1 ") + SLABRIX_PATH + " " + stem,
                   set_name + "\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string marker = "Combining tiles into file ";
    const size_t at = run.out.find(marker);
    // An empty name tells the caller that slabrix did not announce a file.
    if (at == std::string::npos) return "";
    return run.out.substr(at + marker.size(), 7);
}
GCC12_FALSE_BOUNDS_END

RunResult View(const ScratchDir& dir, const std::string& script, const std::string& environment,
               const std::string& arguments) {
    WriteText(dir.File("script.txt"), script);
    return RunProcess(dir.path(),
                      "env DOSPC_HEADLESS=1 DOSPC_SCRIPT=script.txt DOSPC_SCREENSHOT=last.png " +
                          environment + " " + TILVANE_PATH + " " + arguments,
                      "");
}

Screenshot ReadScreenshot(const std::string& path) {
    test_support::PngImage png = test_support::ReadPng(path);
    Screenshot shot;
    // Entries the file's palette lacks stay black.
    for (size_t i = 0; i < png.palette.size() && i < 16; ++i) shot.palette[i] = png.palette[i];
    // With any other size `indices` stays empty, so callers must check `ok` before they use At.
    if (png.ok && png.width == 640 && png.height == 480) {
        shot.indices = std::move(png.indices);
        shot.ok = true;
    }
    return shot;
}

bool ShowsText(const Screenshot& shot, const std::string& text) {
    if (!shot.ok || text.empty()) return false;
    constexpr int kGlyph = dospc::kBitmapGlyphPixels;
    const int width = static_cast<int>(text.size()) * kGlyph;
    // Bit 7 is a glyph row's leftmost pixel: x = 10 is bit 5 of the second character. The cast
    // keeps bytes above 127 from becoming negative indices.
    const auto set = [&](int x, int y) {
        const uint8_t* glyph = dospc::kBitmapGlyphs[static_cast<uint8_t>(text[x / kGlyph])];
        return (glyph[y] >> (7 - x % kGlyph) & 1) != 0;
    };
    // The ink is the colour under the text's first glyph pixel.
    int first_x = -1;
    int first_y = 0;
    for (int y = 0; y < kGlyph && first_x < 0; ++y) {
        for (int x = 0; x < width && first_x < 0; ++x) {
            if (set(x, y)) {
                first_x = x;
                first_y = y;
            }
        }
    }
    if (first_x < 0) return false;  // blanks only
    // Tries every position where the text fits whole; text wider than 640 pixels has none and
    // gives false.
    for (int top = 0; top + kGlyph <= 480; ++top) {
        for (int left = 0; left + width <= 640; ++left) {
            const uint8_t ink = shot.At(left + first_x, top + first_y);
            bool all = true;
            for (int y = 0; y < kGlyph && all; ++y) {
                for (int x = 0; x < width && all; ++x) {
                    // Fails both on a glyph pixel without the ink and on a background pixel that
                    // has it, so a solid area does not match.
                    all = set(x, y) == (shot.At(left + x, top + y) == ink);
                }
            }
            if (all) return true;
        }
    }
    return false;
}

}  // namespace viewer_run
