// The real tilvane, headless, under scripts, on sets the real slabrix wrote
// from pictures netpbm encoded: what each screen shows, pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "run_support.h"
#include "tests/support/pc.h"
#include "tests/support/sets.h"
#include "tileset/tileset.h"

namespace {

using test_support::ReadBytes;
using test_support::RunResult;
using test_support::ScratchDir;
using test_support::WriteBytes;
using viewer_run::AsShown;
using viewer_run::MakeSet;
using viewer_run::Picture;
using viewer_run::ReadScreenshot;
using viewer_run::Rgb8;
using viewer_run::Screenshot;
using viewer_run::View;

struct Corner {
    int x, y;
};

// Where tile k is shown on the sheet: three rows of nine, a row of four, a
// gap and three more, two rows of four; rows 80 pixels apart.
Corner SheetCorner(int k) {
    if (k < 27) return {60 * (k % 9), 80 * (k / 9)};
    if (k < 31) return {60 * (k - 27), 240};
    if (k < 34) return {300 + 60 * (k - 31), 240};
    if (k < 38) return {60 * (k - 34), 320};
    return {60 * (k - 38), 400};
}

// Where tile k was cut from the source picture.
Corner SourceCorner(int k) {
    if (k < 27) return {1 + 50 * (k % 9), 1 + 100 * (k / 9)};
    if (k < 31) return {1 + 50 * (k - 27), 301};
    if (k < 34) return {251 + 50 * (k - 31), 301};
    if (k < 38) return {1 + 50 * (k - 34), 401};
    if (k < 42) return {251 + 50 * (k - 38), 401};
    return {k == 42 ? 551 : 501, 1};
}

bool InLabelArea(int x, int y) {
    return x >= 270 && y >= 370;
}

// The sheet of `picture`'s set: every shown tile at its place in the set's
// colours, nothing but colour 0 outside the tiles and the label area, and
// the labels in one colour that differs from colour 0 as shown.
::testing::AssertionResult ShowsSheetOf(const Screenshot& shot, const Picture& picture) {
    if (!shot.ok) return ::testing::AssertionFailure() << "no screenshot";
    std::vector<bool> covered(640 * 480, false);
    for (int k = 0; k < tileset::kShownTileCount; ++k) {
        const Corner at = SheetCorner(k);
        const Corner from = SourceCorner(k);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 44; ++x) {
                covered[(at.y + y) * 640 + at.x + x] = true;
                const Rgb8 expected = AsShown(picture.At(from.x + x, from.y + y));
                if (!(shot.ColourAt(at.x + x, at.y + y) == expected)) {
                    return ::testing::AssertionFailure()
                           << "tile " << k << " pixel (" << x << ", " << y << ")";
                }
            }
        }
    }
    int label_colour = -1;
    int label_pixels = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const uint8_t index = shot.At(x, y);
            if (covered[y * 640 + x] || index == 0) continue;
            if (!InLabelArea(x, y)) {
                return ::testing::AssertionFailure()
                       << "colour " << int(index) << " at (" << x << ", " << y << ")";
            }
            if (label_colour >= 0 && index != label_colour) {
                return ::testing::AssertionFailure() << "two label colours";
            }
            label_colour = index;
            ++label_pixels;
        }
    }
    if (label_pixels < 200) return ::testing::AssertionFailure() << "no labels";
    if (shot.palette[label_colour] == shot.palette[0]) {
        return ::testing::AssertionFailure() << "labels in the background's colour";
    }
    return ::testing::AssertionSuccess();
}

// The magnified view of tile k: the tile at (0, 0), a 7 x 7 block for each
// pixel of columns 0 to 49 at an 8-pixel pitch from x = 100, colour 0 else.
::testing::AssertionResult ShowsMagnified(const Screenshot& shot, const Picture& picture, int k) {
    if (!shot.ok) return ::testing::AssertionFailure() << "no screenshot";
    const Corner from = SourceCorner(k);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const Rgb8 shown = shot.ColourAt(x, y);
            Rgb8 expected = shot.palette[0];
            bool tile_pixel = false;
            if (x < 44 && y < 60) {
                expected = AsShown(picture.At(from.x + x, from.y + y));
                tile_pixel = true;
            } else if (x >= 100 && x < 500 && (x - 100) % 8 < 7 && y % 8 < 7) {
                const int m = (x - 100) / 8;
                const int r = y / 8;
                if (m < 44 && r < 60) {
                    expected = AsShown(picture.At(from.x + m, from.y + r));
                    tile_pixel = true;
                }
            }
            if (!(shown == expected) || (!tile_pixel && shot.At(x, y) != 0)) {
                return ::testing::AssertionFailure()
                       << "tile " << k << ": pixel (" << x << ", " << y << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The title screen with the selector: the same title pixels as a reference
// title, and the selector's box where it opens.
::testing::AssertionResult SameTitle(const Screenshot& shot, const Screenshot& reference) {
    if (!shot.ok || !reference.ok) return ::testing::AssertionFailure() << "no screenshot";
    for (int y = 0; y < 175; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (shot.At(x, y) != reference.At(x, y)) {
                return ::testing::AssertionFailure()
                       << "title differs at (" << x << ", " << y << ")";
            }
        }
    }
    if (shot.At(90, 190) == 0) return ::testing::AssertionFailure() << "no selector";
    return ::testing::AssertionSuccess();
}

// Script lines: open the highlighted entry; leave the sheet and quit; the
// same from the magnified view. Presses on the title land beside the
// selector and change nothing.
const std::string kOpen = "wait 200\nkey Enter\nwait 300\n";
const std::string kQuitFromSheet = "click 600 30\nwait 200\nkey Esc\n";
const std::string kQuitFromView = "click 5 5\nwait 200\n" + kQuitFromSheet;

// The whole journey, with the selector's saved areas in expanded memory and
// in far memory.
TEST(TilvaneRun, PickTheSetClickTilesGoBackAndQuit) {
    const char* memories[] = {"DOSPC_EMS_KB=4096", "DOSPC_EMS_KB=0"};
    const Picture picture = viewer_run::FirstPicture();
    for (const char* memory : memories) {
        SCOPED_TRACE(memory);
        ScratchDir dir;
        ASSERT_EQ(MakeSet(dir, picture, "PIC", "Round trip"), "V01.TIS");
        const RunResult run = View(dir,
                                   "wait 200\nscreenshot title.png\n"
                                   // A click on the list's one row picks it.
                                   "click 150 215\nwait 300\nscreenshot sheet.png\n"
                                   "click 30 30\nwait 300\nscreenshot tile0.png\n"
                                   "click 5 5\nwait 300\nscreenshot sheet2.png\n"
                                   "click 229 459\nwait 300\nscreenshot tile41.png\n"
                                   "click 400 400\nwait 300\n"
                                   "click 600 30\nwait 300\nscreenshot title2.png\n"
                                   "key Esc\n",
                                   memory);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(ShowsSheetOf(ReadScreenshot(dir.File("sheet.png")), picture));
        EXPECT_TRUE(ShowsMagnified(ReadScreenshot(dir.File("tile0.png")), picture, 0));
        EXPECT_EQ(ReadScreenshot(dir.File("sheet2.png")).indices,
                  ReadScreenshot(dir.File("sheet.png")).indices);
        EXPECT_TRUE(ShowsMagnified(ReadScreenshot(dir.File("tile41.png")), picture, 41));
        EXPECT_TRUE(SameTitle(ReadScreenshot(dir.File("title2.png")),
                              ReadScreenshot(dir.File("title.png"))));
        // The start-up colours are back once the sheet is left.
        EXPECT_EQ(ReadScreenshot(dir.File("title2.png")).palette,
                  ReadScreenshot(dir.File("title.png")).palette);
        EXPECT_NE(ReadScreenshot(dir.File("title2.png")).palette,
                  ReadScreenshot(dir.File("sheet.png")).palette);
    }
}

// The whole program on the edge of tile 0's hit rectangle: its last inside
// point magnifies the tile, the point just right of it leaves the sheet.
// Every other edge is tabled against the hit test itself in sheet_test.cpp.
TEST(TilvaneRun, OnlyPressesStrictlyInsideAHitRectangleMagnify) {
    ScratchDir dir;
    const Picture picture = viewer_run::FirstPicture();
    ASSERT_EQ(MakeSet(dir, picture, "PIC", "Edges"), "V01.TIS");
    const RunResult run =
        View(dir, "wait 200\nscreenshot title.png\n" + kOpen +
                      "click 49 59\nwait 300\nscreenshot inside.png\nclick 5 5\nwait 200\n"
                      "click 50 30\nwait 300\nscreenshot outside.png\n" +
                      kQuitFromView);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(ShowsMagnified(ReadScreenshot(dir.File("inside.png")), picture, 0))
        << "press at (49, 59)";
    EXPECT_TRUE(
        SameTitle(ReadScreenshot(dir.File("outside.png")), ReadScreenshot(dir.File("title.png"))))
        << "press at (50, 30)";
}

TEST(TilvaneRun, ButtonsHeldFromTheMagnifiedViewIntoTheSheet) {
    ScratchDir dir;
    const Picture picture = viewer_run::FirstPicture();
    ASSERT_EQ(MakeSet(dir, picture, "PIC", "Held"), "V01.TIS");
    {
        SCOPED_TRACE("the right button dismisses the view and, still held, leaves the sheet");
        const RunResult run =
            View(dir, "wait 200\nscreenshot title.png\n" + kOpen +
                          "click 30 30\nwait 300\npress right\nwait 300\n"
                          "screenshot after.png\nrelease right\nwait 200\nkey Esc\n");
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(SameTitle(ReadScreenshot(dir.File("after.png")),
                              ReadScreenshot(dir.File("title.png"))));
    }
    {
        SCOPED_TRACE(
            "the left button dismisses the view; held over a tile it is no pick, and the right "
            "button pressed with it does not leave the sheet");
        const RunResult run = View(dir, kOpen +
                                            "screenshot sheet.png\nclick 30 30\nwait 300\n"
                                            "press left\nwait 300\nscreenshot held.png\n"
                                            "press right\nwait 300\nscreenshot both.png\n"
                                            "release right\nwait 300\n"
                                            "release left\nwait 300\nscreenshot released.png\n"
                                            "click 90 30\nwait 300\nscreenshot tile1.png\n" +
                                            kQuitFromView);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const Screenshot sheet = ReadScreenshot(dir.File("sheet.png"));
        EXPECT_TRUE(ShowsSheetOf(sheet, picture));
        EXPECT_EQ(ReadScreenshot(dir.File("held.png")).indices, sheet.indices);
        EXPECT_EQ(ReadScreenshot(dir.File("both.png")).indices, sheet.indices);
        EXPECT_EQ(ReadScreenshot(dir.File("released.png")).indices, sheet.indices);
        EXPECT_TRUE(ShowsMagnified(ReadScreenshot(dir.File("tile1.png")), picture, 1));
    }
}

TEST(TilvaneRun, ASecondSetReplacesTheFirstWhole) {
    ScratchDir dir;
    const Picture first = viewer_run::FirstPicture();
    const Picture second = viewer_run::SecondPicture();
    ASSERT_EQ(MakeSet(dir, first, "ONE", "First set"), "V01.TIS");
    ASSERT_EQ(MakeSet(dir, second, "TWO", "Second"), "V02.TIS");
    const RunResult run = View(dir, kOpen +
                                        "screenshot first.png\nclick 600 30 right\nwait 300\n"
                                        "key Down\nkey Enter\nwait 300\nscreenshot second.png\n" +
                                        kQuitFromSheet);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(ShowsSheetOf(ReadScreenshot(dir.File("first.png")), first));
    const Screenshot shot = ReadScreenshot(dir.File("second.png"));
    EXPECT_TRUE(ShowsSheetOf(shot, second));
    for (int j = 0; j < 16; ++j) {
        const Rgb8 shown = shot.palette[j];
        EXPECT_TRUE(std::find_if(second.colours.begin(), second.colours.end(),
                                 [&](Rgb8 c) { return AsShown(c) == shown; }) !=
                    second.colours.end())
            << "colour " << j << " is not one of the second set's";
    }
}

// A tap (press and release in one instant, as a window gets a quick click)
// is a press for every read of the list's pass, and a move that follows at
// once waits behind its release: the row tapped is the row opened.
TEST(TilvaneRun, ATapOpensTheRowTappedThoughThePointerMovesOnAtOnce) {
    ScratchDir dir;
    const Picture first = viewer_run::FirstPicture();
    const Picture second = viewer_run::SecondPicture();
    ASSERT_EQ(MakeSet(dir, first, "ONE", "First set"), "V01.TIS");
    ASSERT_EQ(MakeSet(dir, second, "TWO", "Second"), "V02.TIS");
    struct Case {
        const char* name;
        const char* taps;
        const Picture* opened;
    };
    const Case cases[] = {
        {"a tap on row 2", "tap 150 226\n", &second},
        {"a tap on row 2, then a move onto row 1", "tap 150 226\nmove 150 215\n", &second},
        {"a tap on row 1, then a move onto row 2", "tap 150 215\nmove 150 226\n", &first},
        {"a right tap on row 1 and a left one on row 2", "tap 150 215 right\ntap 150 226\n",
         &second},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = View(dir, std::string("wait 200\n") + c.taps +
                                            "wait 300\nscreenshot sheet.png\n" + kQuitFromSheet);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(ShowsSheetOf(ReadScreenshot(dir.File("sheet.png")), *c.opened));
    }
}

// The name and reserved fields as the file holds them: the label shows the
// name exactly as the graphics library writes it at its place.
TEST(TilvaneRun, NamesAndReservedBytesAsStored) {
    struct Case {
        const char* label;
        std::string name;
        uint8_t reserved;
    };
    const Case cases[] = {
        // Narrow letters, so that the 40th still lies on the screen.
        {"a 40-character name", std::string(39, 'i') + "W", 0},
        {"a 40-character name reaching past the screen's edge",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", 0},
        {"reserved bytes that are not zero", "Reserved", 0xFF},
        {"an empty name", "", 0x5A},
    };
    const Picture picture = viewer_run::FirstPicture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        ASSERT_EQ(MakeSet(dir, picture, "PIC", c.name), "V01.TIS");
        std::vector<uint8_t> bytes = ReadBytes(dir.File("V01.TIS"));
        std::fill(bytes.begin() + 40, bytes.begin() + 96, c.reserved);
        WriteBytes(dir.File("V01.TIS"), bytes);
        const RunResult run = View(dir, kOpen + "screenshot sheet.png\n" + kQuitFromSheet);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const Screenshot shot = ReadScreenshot(dir.File("sheet.png"));
        ASSERT_TRUE(ShowsSheetOf(shot, picture));

        // The labels as the graphics library draws them on a clear screen.
        dospc::ResetGraphics();
        test_support::OpenVgaWithTriplex();
        dospc::settextstyle(dospc::TRIPLEX_FONT, dospc::HORIZ_DIR, 2);
        dospc::setcolor(15);
        dospc::outtextxy(280, 380, "Set Name:");
        dospc::outtextxy(280, 410, c.name.c_str());
        if (c.name.size() == 40 && c.name[39] == 'W') {
            ASSERT_LT(280 + dospc::textwidth(c.name.c_str()), 640);
        }
        const uint8_t* drawn = dospc::ScreenPixels();
        for (int y = 370; y < 480; ++y) {
            for (int x = 270; x < 640; ++x) {
                ASSERT_EQ(shot.At(x, y) != 0, drawn[y * 640 + x] != 0)
                    << "(" << x << ", " << y << ")";
            }
        }
        dospc::closegraph();
    }
}

// A file cut after 255 bytes: tile 0 takes its 157 bytes and 255 for the
// rest, the other tiles keep the first set's images, and every colour
// becomes black.
TEST(TilvaneRun, ATruncatedSetKeepsTheTilesItCannotReplace) {
    ScratchDir dir;
    const Picture first = viewer_run::FirstPicture();
    ASSERT_EQ(MakeSet(dir, first, "ONE", "Whole"), "V01.TIS");
    ASSERT_EQ(MakeSet(dir, viewer_run::SecondPicture(), "TWO", "Cut short"), "V02.TIS");
    // Cut after its first 10 tiles: still a set, which shows what it has.
    constexpr int kTilesKept = 10;
    std::vector<uint8_t> cut = ReadBytes(dir.File("V02.TIS"));
    cut.resize(tileset::kHeaderBytes + kTilesKept * tileset::kTileRecordBytes);
    WriteBytes(dir.File("V02.TIS"), cut);

    const RunResult run = View(dir, kOpen +
                                        "screenshot first.png\nclick 600 30\nwait 300\n"
                                        "key Down\nkey Enter\nwait 300\nscreenshot cut.png\n" +
                                        kQuitFromSheet);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const Screenshot before = ReadScreenshot(dir.File("first.png"));
    const Screenshot shot = ReadScreenshot(dir.File("cut.png"));
    ASSERT_TRUE(ShowsSheetOf(before, first));
    ASSERT_TRUE(shot.ok);

    for (int k = 0; k < tileset::kShownTileCount; ++k) {
        const Corner at = SheetCorner(k);
        const uint8_t* image =
            cut.data() + tileset::kHeaderBytes + k * tileset::kTileRecordBytes + 2;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 44; ++x) {
                const int expected = k < kTilesKept ? tileset::TilePixel(image, x, y)
                                                    : before.At(at.x + x, at.y + y);
                ASSERT_EQ(shot.At(at.x + x, at.y + y), expected)
                    << "tile " << k << " (" << x << ", " << y << ")";
            }
        }
    }
    for (int j = 0; j < 16; ++j) EXPECT_EQ(shot.palette[j], (Rgb8{0, 0, 0})) << "colour " << j;
}

// A file that is not a set, picked in the selector: a message box names it,
// the selector comes back, and a click on a real set's row opens that set.
// Named on the command line: one line and status 8 before graphics mode.
TEST(TilvaneRun, AFileThatIsNotATileSetIsNamedAndTheSelectorComesBack) {
    ScratchDir sets;
    const Picture picture = viewer_run::FirstPicture();
    ASSERT_EQ(MakeSet(sets, picture, "PIC", "The real set"), "V01.TIS");
    const std::vector<uint8_t> set = ReadBytes(sets.File("V01.TIS"));
    // A screenshot is a PNG at hand.
    ASSERT_EQ(View(sets, "wait 100\nscreenshot picture.png\nkey Esc\n").status, 0);
    const std::vector<uint8_t> png = ReadBytes(sets.File("picture.png"));
    ASSERT_GE(png.size(), 8u);
    // The rows of the list: fake.tis sorts before v01.tis.
    const std::string kFirstRow = "click 150 214\n";
    const std::string kSecondRow = "click 150 225\n";
    for (const test_support::NamedFile& c : test_support::NotTileSets(set, png)) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteBytes(dir.File("V01.TIS"), set);
        WriteBytes(dir.File("fake.tis"), c.bytes);
        const RunResult run = View(
            dir, "wait 200\nscreenshot title.png\n" + kFirstRow + "wait 300\nscreenshot box.png\n" +
                     "key Enter\nwait 300\nscreenshot back.png\n" + kSecondRow +
                     "wait 300\nscreenshot sheet.png\n" + kQuitFromSheet);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const Screenshot box = ReadScreenshot(dir.File("box.png"));
        EXPECT_TRUE(viewer_run::ShowsText(box, "Not a tile set: fake.tis"));
        EXPECT_TRUE(
            SameTitle(ReadScreenshot(dir.File("back.png")), ReadScreenshot(dir.File("title.png"))));
        EXPECT_TRUE(ShowsSheetOf(ReadScreenshot(dir.File("sheet.png")), picture));
        EXPECT_EQ(ReadBytes(dir.File("fake.tis")), c.bytes);

        const RunResult named = test_support::RunProcess(
            dir.path(),
            "printf 'screenshot drawn.png\\nkey Esc\\n' > s.txt; "
            "DOSPC_HEADLESS=1 DOSPC_SCRIPT=s.txt " TILVANE_PATH " fake.tis",
            "");
        EXPECT_EQ(named.status, 8);
        EXPECT_EQ(named.err, "tilvane: fake.tis: not a tile set\n");
        EXPECT_EQ(named.out, "");
        EXPECT_FALSE(test_support::Exists(dir.File("drawn.png"))) << "graphics mode was started";
    }
}

TEST(TilvaneRun, WithoutVgaAWarningAndTheChoiceToGoOn) {
    const std::string warning =
        "\n\nTilvane 2.0 doesn't see a VGA card in your computer!\n"
        "If you're sure that you have a VGA graphics card properly installed,\n"
        "press 't' to try running Quorel anyway.  Otherwise, press any other\n"
        "key to return to DOS.\n\n";
    struct Case {
        const char* adapter;
        const char* key;
        int status;
        bool warned;
    };
    const Case cases[] = {
        {"ega", "x", 8, true},   {"ega", "t", 0, true},     {"ega", "T", 0, true},
        {"cga", "Esc", 8, true}, {"8514", "Esc", 0, false}, {"vga", "Esc", 0, false},
    };
    ScratchDir dir;
    ASSERT_EQ(MakeSet(dir, viewer_run::FirstPicture(), "PIC", "Adapters"), "V01.TIS");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.adapter) + ", key " + c.key);
        std::filesystem::remove(dir.File("last.png"));
        // After 't' the title and selector come up; Esc ends the run there.
        const RunResult run = View(dir, std::string("key ") + c.key + "\nwait 300\nkey Esc\n",
                                   std::string("DOSPC_ADAPTER=") + c.adapter);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.warned ? warning : "");
        // Graphics mode came up exactly when the run went on.
        EXPECT_EQ(std::filesystem::exists(dir.File("last.png")), c.status == 0);
    }
}

TEST(TilvaneRun, EscAtTheFirstSelectorEndsWithNothingLoaded) {
    ScratchDir dir;
    ASSERT_EQ(MakeSet(dir, viewer_run::FirstPicture(), "PIC", "Never shown"), "V01.TIS");
    const RunResult run = View(dir, "wait 200\nscreenshot title.png\nkey Esc\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const Screenshot title = ReadScreenshot(dir.File("title.png"));
    const Screenshot last = ReadScreenshot(dir.File("last.png"));
    ASSERT_TRUE(last.ok);
    // The selector is gone, the title stays, in the standard colours.
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const uint8_t expected = y < 175 ? title.At(x, y) : 0;
            ASSERT_EQ(last.At(x, y), expected) << "(" << x << ", " << y << ")";
        }
    }
    // The title as the graphics library writes it: Triplex 8 at (100, 0) and
    // the credit line in Triplex 4 at (45, 80), white, left and top justified.
    dospc::ResetGraphics();
    dospc::registerbgidriver(&dospc::EGAVGA_driver);
    dospc::registerbgifont(&dospc::triplex_font);
    test_support::OpenVga();
    dospc::settextjustify(dospc::LEFT_TEXT, dospc::TOP_TEXT);
    dospc::setcolor(15);
    dospc::settextstyle(dospc::TRIPLEX_FONT, dospc::HORIZ_DIR, 8);
    dospc::outtextxy(100, 0, "Tilvane II");
    dospc::settextstyle(dospc::TRIPLEX_FONT, dospc::HORIZ_DIR, 4);
    dospc::outtextxy(45, 80, "A viewer for Quorel tile sets");
    const uint8_t* drawn = dospc::ScreenPixels();
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            ASSERT_EQ(last.At(x, y), drawn[y * 640 + x]) << "title (" << x << ", " << y << ")";
        }
    }
    dospc::closegraph();
    EXPECT_EQ(last.palette[15], (Rgb8{255, 255, 255}));
    EXPECT_EQ(last.palette[0], (Rgb8{0, 0, 0}));
}

// A normal end whose closing screenshot could not be written is no success.
TEST(TilvaneRun, AClosingScreenshotThatCannotBeWrittenFailsTheRun) {
    ScratchDir dir;
    ASSERT_EQ(MakeSet(dir, viewer_run::FirstPicture(), "PIC", "Unseen"), "V01.TIS");
    const RunResult run =
        View(dir, "wait 200\nkey Esc\n", "DOSPC_SCREENSHOT=no-such-folder/last.png");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("DOSPC_SCREENSHOT: no-such-folder/last.png"), std::string::npos)
        << run.err;
}

// Started where there are no sets, the first selector says so, then opens
// its options menu on its empty frame, where the menu opens over a list: a
// folder of sets typed as the path is listed, and a click opens one. The
// same after `tilvane FOLDER` on an empty folder, and for the first selector
// after `tilvane SET` when the set's folder holds no *.tis.
TEST(TilvaneRun, AFirstSelectorWithoutSetsOpensItsOptionsMenuForAPath) {
    const Picture first = viewer_run::FirstPicture();
    const Picture second = viewer_run::SecondPicture();
    ScratchDir made;
    ASSERT_EQ(MakeSet(made, first, "ONE", "Alone"), "V01.TIS");
    ASSERT_EQ(MakeSet(made, second, "TWO", "Elsewhere"), "V02.TIS");
    struct Case {
        const char* name;
        const char* arguments;
        const char* before;  // script lines before the first selector
    };
    const Case cases[] = {
        {"no sets in the current folder", "", ""},
        {"tilvane FOLDER on an empty folder", "empty", ""},
        {"after tilvane SET, its folder without *.tis", "lone/alone.set",
         "wait 300\nscreenshot lone.png\nclick 600 30\nwait 300\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteBytes(dir.File("notes.txt"), {'x'});
        std::filesystem::create_directories(dir.File("empty"));
        std::filesystem::create_directories(dir.File("lone"));
        std::filesystem::create_directories(dir.File("sets"));
        std::filesystem::copy_file(made.File("V01.TIS"), dir.File("lone/alone.set"));
        std::filesystem::copy_file(made.File("V02.TIS"), dir.File("sets/V02.TIS"));
        const RunResult run = View(dir,
                                   std::string(c.before) +
                                       "wait 300\nscreenshot message.png\nkey Enter\n"
                                       "wait 300\nscreenshot menu.png\n"
                                       "key p\nkey Enter\nwait 200\ntype sets/\nkey Enter\n"
                                       "wait 300\nscreenshot list.png\n"
                                       // The menu over the list, for its place.
                                       "key Alt+O\nwait 300\nscreenshot list-menu.png\n"
                                       "key Esc\nwait 300\n"
                                       "click 150 215\nwait 300\nscreenshot sheet.png\n" +
                                       kQuitFromSheet,
                                   "", c.arguments);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        if (c.before[0] != '\0') {
            EXPECT_TRUE(ShowsSheetOf(ReadScreenshot(dir.File("lone.png")), first));
        }
        const Screenshot message = ReadScreenshot(dir.File("message.png"));
        const Screenshot menu = ReadScreenshot(dir.File("menu.png"));
        const Screenshot list = ReadScreenshot(dir.File("list.png"));
        const Screenshot list_menu = ReadScreenshot(dir.File("list-menu.png"));
        ASSERT_TRUE(message.ok && menu.ok && list.ok && list_menu.ok);
        // The message alone, then the dialog's frame where the list box
        // opens, and the menu.
        EXPECT_NE(message.At(320, 245), 0);
        EXPECT_EQ(message.At(90, 190), 0);
        EXPECT_NE(list.At(90, 190), 0);
        EXPECT_EQ(menu.At(90, 190), list.At(90, 190));
        // The menu box, (184, 236) to (276, 303) over the empty frame, is
        // the one that opens over a list of one row, one line (11 pixels)
        // lower.
        int differing = 0;
        for (int y = 236; y <= 303; ++y) {
            for (int x = 184; x <= 276; ++x) differing += menu.At(x, y) != list_menu.At(x, y + 11);
        }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(message.At(190, 280), 0);
        EXPECT_NE(menu.At(190, 280), 0);
        EXPECT_TRUE(ShowsSheetOf(ReadScreenshot(dir.File("sheet.png")), second));
    }
}

// Left with no pattern that matches, the first selector's menu ends the run
// as the message alone used to: status 0, nothing left but the title.
TEST(TilvaneRun, LeavingTheFirstSelectorsMenuWithoutSetsEndsTheRun) {
    struct Case {
        const char* name;
        const char* script;
    };
    const Case cases[] = {
        {"Esc in the menu", "wait 300\nkey Enter\nwait 300\nkey Esc\n"},
        {"a path without sets, its message, then Esc",
         "wait 300\nkey Enter\nwait 300\nkey p\nkey Enter\nwait 200\ntype empty/\nkey Enter\n"
         "wait 300\nscreenshot again.png\nkey Enter\nwait 300\nkey Esc\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteBytes(dir.File("notes.txt"), {'x'});
        std::filesystem::create_directories(dir.File("empty"));
        const RunResult run = View(dir, c.script);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        const Screenshot last = ReadScreenshot(dir.File("last.png"));
        ASSERT_TRUE(last.ok);
        for (int y = 175; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                ASSERT_EQ(last.At(x, y), 0) << "(" << x << ", " << y << ")";
            }
        }
    }
}

// The folder is typed in the options menu, with and without a blank after
// its separator (which the selector and the viewer both drop); a file name
// with a blank in it is opened whole.
TEST(TilvaneRun, TheSelectorReopensAtTheDirectoryLastUsed) {
    const char* typed_paths[] = {"other sets/", "other sets/ "};
    const Picture first = viewer_run::FirstPicture();
    const Picture second = viewer_run::SecondPicture();
    ScratchDir elsewhere;
    ASSERT_EQ(MakeSet(elsewhere, second, "TWO", "Elsewhere"), "V01.TIS");
    for (const char* typed : typed_paths) {
        SCOPED_TRACE(std::string("typed '") + typed + "'");
        ScratchDir dir;
        ASSERT_EQ(MakeSet(dir, first, "ONE", "Here"), "V01.TIS");
        std::filesystem::create_directories(dir.File("other sets"));
        std::filesystem::copy_file(elsewhere.File("V01.TIS"), dir.File("other sets/my set.tis"));

        // Options, Path; pick there, leave, and pick again.
        const RunResult run = View(dir, std::string("wait 200\nscreenshot title.png\n"
                                                    "key Alt+O\nwait 200\nkey p\nkey Enter\n"
                                                    "wait 200\ntype ") +
                                            typed +
                                            "\nkey Enter\nwait 300\n"
                                            "key Enter\nwait 300\nscreenshot there.png\n"
                                            "click 600 30\nwait 300\nscreenshot title2.png\n"
                                            "key Enter\nwait 300\nscreenshot again.png\n" +
                                            kQuitFromSheet);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(ShowsSheetOf(ReadScreenshot(dir.File("there.png")), second));
        EXPECT_TRUE(SameTitle(ReadScreenshot(dir.File("title2.png")),
                              ReadScreenshot(dir.File("title.png"))));
        EXPECT_TRUE(ShowsSheetOf(ReadScreenshot(dir.File("again.png")), second));
    }
}

// Closing the window, Ctrl-C and Ctrl-Z end the run with status 0 from the
// sheet and from the magnified view, graphics mode left in order.
TEST(TilvaneRun, CloseAndStopKeysEndTheRunFromTheSheetAndTheMagnifiedView) {
    struct Case {
        const char* name;
        std::string action;
        bool magnified;
    };
    const Case cases[] = {
        {"close on the sheet", "close\n", false},
        {"close in the magnified view", "click 30 30\nwait 300\nclose\n", true},
        {"Ctrl-C on the sheet", "key Ctrl+C\n", false},
        {"Ctrl-Z in the magnified view", "click 30 30\nwait 300\nkey Ctrl+Z\n", true},
    };
    ScratchDir dir;
    const Picture picture = viewer_run::FirstPicture();
    ASSERT_EQ(MakeSet(dir, picture, "PIC", "Stops"), "V01.TIS");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir.File("last.png"));
        // Anything after the stop would be a failure: the script would run dry.
        const RunResult run = View(dir, kOpen + c.action + "wait 5000\nkey Esc\n");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        const Screenshot last = ReadScreenshot(dir.File("last.png"));
        if (c.magnified) {
            EXPECT_TRUE(ShowsMagnified(last, picture, 0));
        } else {
            EXPECT_TRUE(ShowsSheetOf(last, picture));
        }
    }
}

}  // namespace
