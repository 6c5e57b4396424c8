// The tile sheet and the magnifier on a headless machine with the toolkit
// open: what is drawn where, and how presses, held buttons and keys are
// taken. Input is fed from the toolkit's pre-poll hook, one step per poll,
// so two buttons can change between two polls.
#include "viewer/sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dospc/bios/bios.h"
#include "dospc/clock/clock.h"
#include "dospc/graphics/graphics.h"
#include "dospc/mouse/mouse.h"
#include "tests/support/pc.h"
#include "tests/support/run.h"
#include "tests/support/scratch.h"
#include "tests/support/sets.h"
#include "tileset/tileset.h"
#include "toolkit/core/graphics.h"
#include "toolkit/core/input.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/input.h"
#include "viewer/loader.h"

namespace {

using test_support::ExitCalled;
using test_support::PatternPixel;
using test_support::SameScreen;
using test_support::Screen;
using test_support::Snapshot;

constexpr int kLeft = 0;
constexpr int kRight = 1;

// One step of input, taken at one poll.
struct Step {
    enum Kind { kNothing, kMove, kDown, kUp, kKey } kind = kNothing;
    int a = 0;
    int b = 0;
};

Step Move(int x, int y) {
    return {Step::kMove, x, y};
}
Step Down(int button) {
    return {Step::kDown, button, 0};
}
Step Up(int button) {
    return {Step::kUp, button, 0};
}
Step Key(int character, int scan) {
    return {Step::kKey, character, scan};
}
std::vector<Step> Idle(int polls) {
    return std::vector<Step>(polls, Step{});
}
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Step> steps;
size_t next_step = 0;
Screen last_polled_screen;

int16_t FeedStep() {
    if (next_step < steps.size()) {
        const Step& s = steps[next_step++];
        switch (s.kind) {
            case Step::kNothing:
                break;
            case Step::kMove:
                dospc::MouseHostMoveTo(s.a, s.b);
                break;
            case Step::kDown:
                dospc::MouseHostButton(s.a, true, dospc::ClockNowUs());
                break;
            case Step::kUp:
                dospc::MouseHostButton(s.a, false, dospc::ClockNowUs());
                break;
            case Step::kKey:
                dospc::BiosKeyPush({static_cast<uint8_t>(s.a), static_cast<uint8_t>(s.b)});
                break;
        }
    }
    return 0;
}

void KeepScreen() {
    last_polled_screen = Snapshot();
}

// Every step must be taken before the sheet may give up waiting.
int16_t FeedOrStop() {
    if (next_step >= steps.size() + 200) throw std::runtime_error("input used up, still waiting");
    if (next_step >= steps.size()) ++next_step;
    return FeedStep();
}

class SheetTest : public ::testing::Test {
   protected:
    void SetUp() override {
        test_support::PowerOnInGraphics();
        dospc::closegraph();
        toolkit::GM_open();
        toolkit::OpenMouse("");
        test_support::LendTileBuffers(buffers_.data());
        for (int k = 0; k < tileset::kTileCount; ++k) tilvane::TileRectPtrs[k] = &tilvane::TileRects[k];
        set_ = test_support::PatternSet("Sheet test set");
        tilvane::TileSetPath = folder_ + "/V01.TIS";
        test_support::WriteFileOrThrow(tilvane::TileSetPath, test_support::FileBytes(set_));
        tilvane::LoadTileSet();
        ASSERT_EQ(tilvane::LastLoad.opened, 1);
        toolkit::HideMouse();  // as the main loop leaves it before the sheet

        steps.clear();
        next_step = 0;
        last_polled_screen.clear();
        toolkit::PrePollHook = FeedOrStop;
        toolkit::PostPollHook = KeepScreen;
    }
    void TearDown() override { test_support::TakeBackTileBuffers(); }

    // The sheet as DrawTileSheet leaves it on a cleared screen, without labels.
    Screen SheetTiles() const {
        Screen screen(dospc::kScreenWidth * dospc::kScreenHeight, 0);
        for (const tilvane::SheetPlace& place : tilvane::kSheetPlaces) {
            for (int y = 0; y < tileset::kTileHeight; ++y) {
                for (int x = 0; x < tileset::kTileWidth; ++x) {
                    screen[(place.y + y) * 640 + place.x + x] = PatternPixel(place.tile, x, y);
                }
            }
        }
        return screen;
    }

    // The magnified view of tile k: the tile at (0, 0) and a 7 x 7 block per
    // pixel of columns 0 to 49, 8 pixels apart.
    static Screen Magnified(int k) {
        Screen screen(dospc::kScreenWidth * dospc::kScreenHeight, 0);
        for (int y = 0; y < tileset::kTileHeight; ++y) {
            for (int x = 0; x < tileset::kTileWidth; ++x) {
                screen[y * 640 + x] = PatternPixel(k, x, y);
            }
        }
        for (int r = 0; r < 60; ++r) {
            for (int m = 0; m < 50; ++m) {
                const uint8_t colour = m < 44 ? PatternPixel(k, m, r) : 0;
                for (int y = 8 * r; y <= 8 * r + 6; ++y) {
                    for (int x = 100 + 8 * m; x <= 106 + 8 * m; ++x) screen[y * 640 + x] = colour;
                }
            }
        }
        return screen;
    }

    int16_t Pick(std::vector<Step> input) {
        steps = std::move(input);
        next_step = 0;
        const int16_t shows = toolkit::MouseShowCount;
        const int16_t result = tilvane::PickTile();
        EXPECT_EQ(toolkit::MouseShowCount, shows);
        return result;
    }

    std::array<tileset::TileImage, tileset::kTileCount> buffers_{};
    test_support::SetFile set_;
    const test_support::ScratchDir dir_{"sheet"};
    const std::string folder_ = dir_.path();
};

// Compares two screens and names the first pixel that differs.
TEST_F(SheetTest, FortyTwoTilesAtTheirPlacesAndTheNameInAVisibleColour) {
    const int16_t shows = toolkit::MouseShowCount;
    tilvane::DrawTileSheet();
    EXPECT_EQ(toolkit::MouseShowCount, shows);

    const Screen screen = Snapshot();
    Screen tiles_only = screen;
    const int label = tilvane::LabelColour();
    int label_pixels_top = 0;
    int label_pixels_bottom = 0;
    for (int y = 370; y < 480; ++y) {
        for (int x = 270; x < 640; ++x) {
            uint8_t& p = tiles_only[y * 640 + x];
            if (p == 0) continue;
            ASSERT_EQ(p, label) << "label pixel (" << x << ", " << y << ")";
            (y < 410 ? label_pixels_top : label_pixels_bottom)++;
            p = 0;
        }
    }
    // Everything else is the 42 tiles on black: tiles 42 and 43 appear nowhere.
    EXPECT_TRUE(SameScreen(SheetTiles(), tiles_only));
    EXPECT_GT(label_pixels_top, 100);
    EXPECT_GT(label_pixels_bottom, 100);

    for (int k = 0; k < tileset::kShownTileCount; ++k) {
        const toolkit::Rect& r = tilvane::TileRects[k];
        EXPECT_EQ(r.right - r.left, 50) << "tile " << k;
        EXPECT_EQ(r.bottom - r.top, 60) << "tile " << k;
        EXPECT_EQ(PatternPixel(k, 0, 0), screen[r.top * 640 + r.left]) << "tile " << k;
    }
    for (int k : {42, 43}) {
        const toolkit::Rect& r = tilvane::TileRects[k];
        EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0) << "tile " << k;
    }
}

TEST_F(SheetTest, SheetPlacesFollowTheLayout) {
    struct Case {
        int tile, x, y;
    };
    const Case cases[] = {{0, 0, 0},      {8, 480, 0},    {9, 0, 80},    {17, 480, 80},
                          {18, 0, 160},   {26, 480, 160}, {27, 0, 240},  {30, 180, 240},
                          {31, 300, 240}, {33, 420, 240}, {34, 0, 320},  {37, 180, 320},
                          {38, 0, 400},   {41, 180, 400}, {12, 180, 80}, {40, 120, 400}};
    tilvane::DrawTileSheet();
    for (const Case& c : cases) {
        const toolkit::Rect& r = tilvane::TileRects[c.tile];
        EXPECT_EQ(r.left, c.x) << "tile " << c.tile;
        EXPECT_EQ(r.top, c.y) << "tile " << c.tile;
    }
}

TEST_F(SheetTest, TheLabelColourStandsOutFromColourZero) {
    struct Case {
        const char* name;
        std::array<tilvane::PaletteLevels, 16> palette;
        int expected;
    };
    std::array<tilvane::PaletteLevels, 16> all_black{};
    std::array<tilvane::PaletteLevels, 16> one_lit{};
    one_lit[6] = {0, 40, 0};
    std::array<tilvane::PaletteLevels, 16> white_background{};
    white_background.fill({50, 50, 50});
    white_background[0] = {63, 63, 63};
    white_background[3] = {2, 60, 60};
    white_background[9] = {10, 10, 10};
    std::array<tilvane::PaletteLevels, 16> red_and_green{};
    red_and_green.fill({30, 0, 0});
    red_and_green[4] = {0, 30, 0};
    const Case cases[] = {
        {"nothing differs from colour 0: white of the usual palette", all_black, 15},
        {"one colour lit", one_lit, 6},
        {"white background: the darkest", white_background, 9},
        {"same level sum, another channel", red_and_green, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::copy(c.palette.begin(), c.palette.end(), tilvane::LastLoad.palette);
        EXPECT_EQ(tilvane::LabelColour(), c.expected);
    }
}

// An image takes its size from its first two words; a file can put words
// there that describe more than the 1446-byte buffer holds. Such a tile is
// left out of the sheet and the magnified view instead of being drawn from
// memory past its buffer.
TEST_F(SheetTest, TilesWhoseSizeWordsOutgrowTheirBufferAreLeftOut) {
    struct Case {
        const char* name;
        int tile;
        std::array<uint8_t, 4> size_words;  // -1 size words of the tile: width, height
        bool cut_after_first_byte;          // the file ends one byte into the tile's image
        bool drawn;
    };
    const Case cases[] = {
        {"the file ends one byte into tile 1's image", 1, {0x2B, 0, 0, 0}, true, false},
        {"tile 3 says 640 x 480", 3, {0x7F, 0x02, 0xDF, 0x01}, false, false},
        {"tile 3 says 44 x 61, one row too many", 3, {0x2B, 0, 0x3C, 0}, false, false},
        {"tile 3 says 49 x 60, one plane byte too wide", 3, {0x30, 0, 0x3B, 0}, false, false},
        {"tile 3 says 48 x 60, which still fits", 3, {0x2F, 0, 0x3B, 0}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::SetFile odd = test_support::PatternSet("Odd sizes");
        std::copy(c.size_words.begin(), c.size_words.end(), odd.images[c.tile].begin());
        test_support::Bytes bytes = test_support::FileBytes(odd);
        if (c.cut_after_first_byte) {
            bytes.resize(tileset::kHeaderBytes + c.tile * tileset::kTileRecordBytes + 3);
        }
        test_support::WriteFileOrThrow(tilvane::TileSetPath, bytes);
        tilvane::LoadTileSet();
        tilvane::DrawTileSheet();
        const Screen screen = Snapshot();
        for (const tilvane::SheetPlace& place : tilvane::kSheetPlaces) {
            const bool shown = place.tile != c.tile || c.drawn;
            for (int y = 0; y < tileset::kTileHeight; ++y) {
                for (int x = 0; x < tileset::kTileWidth; ++x) {
                    ASSERT_EQ(screen[(place.y + y) * 640 + place.x + x],
                              shown ? PatternPixel(place.tile, x, y) : 0)
                        << "tile " << place.tile << " pixel (" << x << ", " << y << ")";
                }
            }
        }
        const tilvane::SheetPlace& place =
            *std::find_if(std::begin(tilvane::kSheetPlaces), std::end(tilvane::kSheetPlaces),
                          [&](const tilvane::SheetPlace& p) { return p.tile == c.tile; });
        ASSERT_EQ(place.tile, c.tile);
        EXPECT_EQ(
            Pick({Move(place.x + 20, place.y + 20), Down(kLeft), Up(kLeft), Step{}, Down(kLeft)}),
            0);
        EXPECT_TRUE(
            SameScreen(c.drawn ? Magnified(c.tile) : Screen(640 * 480, 0), last_polled_screen));
        dospc::MouseHostButton(kLeft, false, dospc::ClockNowUs());
    }
}

TEST_F(SheetTest, OnlyPointsStrictlyInsideAHitRectanglePick) {
    tilvane::DrawTileSheet();
    struct Case {
        int x, y, expected;  // 1-based tile number, 0 none
    };
    const Case cases[] = {
        {30, 30, 1},     // the middle of tile 0
        {260, 250, 0},   // the gap in the fourth row
        {0, 30, 0},      // tile 0's left edge
        {30, 0, 0},      // its top edge
        {1, 1, 1},       // just inside
        {49, 59, 1},     // (x + 49, y + 59)
        {50, 30, 0},     // x + 50
        {30, 60, 0},     // y + 60
        {47, 30, 1},     // right of the tile but inside its hit rectangle
        {349, 299, 32},  // tile 31's last inside point
        {350, 299, 0},   // its x + 50
        {301, 241, 32},  // tile 31's first inside point
        {60, 30, 0},     // tile 1's left edge
        {61, 30, 2},     // just inside tile 1
        {529, 139, 18},  // tile 17's far corner
        {229, 459, 42},  // tile 41's far corner
        {555, 30, 0},    // where tile 42 lies in the source picture
        {0, 0, 0},       // the corner every unset rectangle shares
        {500, 300, 0},   // right of the fourth row
        {239, 470, 0},   // below the last row
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tilvane::TileAtPoint(tilvane::TileRectPtrs, c.x, c.y, 44), c.expected)
            << "(" << c.x << ", " << c.y << ")";
    }
}

TEST_F(SheetTest, TheFirstMatchingRectangleWinsAndOnlyNAreTested) {
    toolkit::Rect a{0, 0, 100, 100};
    toolkit::Rect b{10, 10, 50, 50};
    toolkit::Rect* table[] = {&b, &a};
    EXPECT_EQ(tilvane::TileAtPoint(table, 20, 20, 2), 1);
    EXPECT_EQ(tilvane::TileAtPoint(table, 70, 70, 2), 2);
    EXPECT_EQ(tilvane::TileAtPoint(table, 70, 70, 1), 0);
    EXPECT_EQ(tilvane::TileAtPoint(table, 20, 20, 0), 0);
}

TEST_F(SheetTest, ALeftClickOnATileShowsItMagnifiedUntilTheNextPress) {
    struct Case {
        const char* name;
        int x, y, tile;
        int dismiss_button;
    };
    const Case cases[] = {
        {"tile 0, dismissed with the left button", 30, 30, 0, kLeft},
        {"tile 33, dismissed with the right button", 460, 290, 33, kRight},
        {"tile 41 at its far corner", 229, 459, 41, kLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dospc::clearviewport();
        tilvane::DrawTileSheet();
        const int16_t result =
            Pick(Idle(3) + std::vector<Step>{Move(c.x, c.y), Down(kLeft)} + Idle(5) +
                 std::vector<Step>{Up(kLeft)} + Idle(5) +
                 std::vector<Step>{Down(c.dismiss_button), Up(c.dismiss_button)});
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(SameScreen(Magnified(c.tile), last_polled_screen));
        EXPECT_TRUE(SameScreen(Screen(640 * 480, 0), Snapshot()));
        EXPECT_LE(next_step, steps.size()) << "ended before the last step";
        EXPECT_GE(next_step, steps.size() - 1) << "ended before the dismissing press";
        dospc::MouseHostButton(kLeft, false, dospc::ClockNowUs());
        dospc::MouseHostButton(kRight, false, dospc::ClockNowUs());
    }
}

TEST_F(SheetTest, TheMagnifiedViewOutlastsThePressThatPickedTheTile) {
    tilvane::DrawTileSheet();
    // Held for 30 polls after the pick: the view must stay until a new press.
    const int16_t result =
        Pick(std::vector<Step>{Move(100, 100), Down(kLeft)} + Idle(30) +
             std::vector<Step>{Up(kLeft)} + Idle(3) + std::vector<Step>{Down(kLeft)});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(next_step, steps.size());
    EXPECT_TRUE(SameScreen(Magnified(10), last_polled_screen));
    dospc::MouseHostButton(kLeft, false, dospc::ClockNowUs());
}

// A left press beside the tiles leaves the sheet once every button is up,
// the right button alone at once; either way the driver counts no press
// any more, so the file selector drawn next takes neither a held button nor
// a counted press as a pick.
TEST_F(SheetTest, PressesThatLeaveTheSheet) {
    struct Case {
        const char* name;
        std::vector<Step> input;
        size_t returns_after;  // steps taken when the sheet returns
    };
    const Case cases[] = {
        {"the right button alone",
         Idle(4) + std::vector<Step>{Move(30, 30), Down(kRight)} + Idle(10) +
             std::vector<Step>{Up(kRight)},
         6},
        {"a left press in the fourth row's gap",
         std::vector<Step>{Move(260, 250), Down(kLeft)} + Idle(10) + std::vector<Step>{Up(kLeft)},
         13},
        {"a left press right of the tiles, let go at once",
         {Move(600, 30), Down(kLeft), Up(kLeft)},
         3},
        {"a left press right of the tiles, the right button pressed and let go while it is held",
         std::vector<Step>{Move(600, 30), Down(kLeft)} + Idle(3) +
             std::vector<Step>{Down(kRight), Up(kRight), Up(kLeft)},
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dospc::clearviewport();
        tilvane::DrawTileSheet();
        const Screen sheet = Snapshot();
        EXPECT_EQ(Pick(c.input), 1);
        EXPECT_EQ(next_step, c.returns_after);
        for (const int button : {kLeft, kRight}) {
            int16_t state = 0;
            int16_t count = -1;
            int16_t x = 0;
            int16_t y = 0;
            toolkit::GetButtonPress(static_cast<int16_t>(button), &state, &count, &x, &y);
            EXPECT_EQ(count, 0) << "presses still counted, button " << button;
        }
        EXPECT_TRUE(SameScreen(sheet, Snapshot()));
        dospc::MouseHostButton(kRight, false, dospc::ClockNowUs());
    }
}

// Both buttons down at one poll: the right button does not leave, the left
// press is taken as usual.
TEST_F(SheetTest, BothButtonsDownAtOnePollAreALeftPress) {
    struct Case {
        const char* name;
        int x, y;
        int16_t expected;
    };
    const Case cases[] = {{"on tile 5", 320, 30, 0}, {"beside the tiles", 600, 400, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dospc::clearviewport();
        tilvane::DrawTileSheet();
        steps = {};
        // Both go down inside one pre-poll step, so no poll sees one alone.
        toolkit::PrePollHook = [] {
            if (next_step == 2) {
                dospc::MouseHostButton(kRight, true, dospc::ClockNowUs());
                dospc::MouseHostButton(kLeft, true, dospc::ClockNowUs());
            }
            if (next_step == 10) {
                dospc::MouseHostButton(kRight, false, dospc::ClockNowUs());
                dospc::MouseHostButton(kLeft, false, dospc::ClockNowUs());
            }
            if (next_step == 14) dospc::MouseHostButton(kLeft, true, dospc::ClockNowUs());
            if (++next_step > 400) throw std::runtime_error("still waiting");
            return int16_t{0};
        };
        dospc::MouseHostMoveTo(c.x, c.y);
        next_step = 0;
        EXPECT_EQ(tilvane::PickTile(), c.expected);
        if (c.expected == 0) {
            EXPECT_TRUE(SameScreen(Magnified(5), last_polled_screen));
        }
        dospc::MouseHostButton(kLeft, false, dospc::ClockNowUs());
        dospc::MouseHostButton(kRight, false, dospc::ClockNowUs());
        toolkit::PrePollHook = FeedOrStop;
    }
}

TEST_F(SheetTest, ARightButtonStillHeldWhenTheSheetReturnsLeavesAtOnce) {
    tilvane::DrawTileSheet();
    EXPECT_EQ(Pick({Move(30, 30), Down(kLeft), Up(kLeft), Step{}, Down(kRight)}), 0);
    tilvane::DrawTileSheet();
    steps.clear();
    next_step = 0;
    EXPECT_EQ(tilvane::PickTile(), 1);
    EXPECT_EQ(next_step, 0u) << "it polled the keyboard before it left";
    dospc::MouseHostButton(kRight, false, dospc::ClockNowUs());
}

TEST_F(SheetTest, ALeftPressHeldWhenTheSheetStartsIsNoPick) {
    tilvane::DrawTileSheet();
    const Screen sheet = Snapshot();
    dospc::MouseHostMoveTo(30, 30);
    dospc::MouseHostButton(kLeft, true, dospc::ClockNowUs());
    // Held on tile 0 for a while, released, then the right button: no pick.
    EXPECT_EQ(
        Pick(Idle(20) + std::vector<Step>{Up(kLeft)} + Idle(5) + std::vector<Step>{Down(kRight)}),
        1);
    EXPECT_TRUE(SameScreen(sheet, Snapshot()));
    dospc::MouseHostButton(kRight, false, dospc::ClockNowUs());
    // A new press after the held one is a pick.
    dospc::MouseHostButton(kLeft, true, dospc::ClockNowUs());
    EXPECT_EQ(Pick(Idle(5) + std::vector<Step>{Up(kLeft)} + Idle(5) +
                   std::vector<Step>{Move(90, 30), Down(kLeft), Up(kLeft), Step{}, Down(kLeft)}),
              0);
    EXPECT_TRUE(SameScreen(Magnified(1), last_polled_screen));
    dospc::MouseHostButton(kLeft, false, dospc::ClockNowUs());
}

// On the sheet Esc goes back to the file selector, as the right button
// does; in the magnified view Esc, Enter and Space go back to the sheet, as
// a press does. Every other key is dropped. Each case ends with a press
// that would leave the view anyway: a key that works returns before it.
TEST_F(SheetTest, KeysOnTheSheetAndInTheMagnifiedView) {
    struct Case {
        const char* name;
        bool magnified;  // the key comes after tile 0 was picked
        bool held;       // ... while the picking press is still held
        Step key;
        bool works;  // the view is left at the key
    };
    const Step esc = Key(27, 0x01);
    const Step enter = Key(13, 0x1C);
    const Step space = Key(' ', 0x39);
    const Step letter = Key('a', 0x1E);
    const Step f1 = Key(0, 0x3B);
    const Case cases[] = {
        {"Esc on the sheet", false, false, esc, true},
        {"Enter on the sheet", false, false, enter, false},
        {"Space on the sheet", false, false, space, false},
        {"a letter on the sheet", false, false, letter, false},
        {"F1 on the sheet", false, false, f1, false},
        {"Esc in the magnified view", true, false, esc, true},
        {"Enter in the magnified view", true, false, enter, true},
        {"Space in the magnified view", true, false, space, true},
        {"Esc in the magnified view, the picking press still held", true, true, esc, true},
        {"Enter in the magnified view, the picking press still held", true, true, enter, true},
        {"a letter in the magnified view", true, false, letter, false},
        {"F1 in the magnified view", true, false, f1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dospc::clearviewport();
        tilvane::DrawTileSheet();
        const Screen sheet = Snapshot();
        std::vector<Step> input = Idle(2);
        if (c.magnified) {
            input = input + std::vector<Step>{Move(30, 30), Down(kLeft)};
            if (!c.held) input = input + std::vector<Step>{Up(kLeft)};
            input = input + Idle(3);
        }
        input = input + std::vector<Step>{c.key} + Idle(3);
        // The press that would end the view anyway: a left one on the magnified
        // view (after the held one is let go), the right one on the sheet.
        const int button = c.magnified ? kLeft : kRight;
        if (c.held) input = input + std::vector<Step>{Up(kLeft)} + Idle(2);
        const size_t press = input.size();
        input = input + std::vector<Step>{Down(button), Up(button)};
        const int16_t result = Pick(input);
        EXPECT_EQ(result, c.magnified ? 0 : 1);
        if (c.works) {
            EXPECT_LE(next_step, press) << "the key did not end the view";
        } else {
            EXPECT_GT(next_step, press) << "the key ended the view";
        }
        if (c.magnified) {
            EXPECT_TRUE(SameScreen(Magnified(0), last_polled_screen));
            EXPECT_TRUE(SameScreen(Screen(640 * 480, 0), Snapshot()));
        } else {
            EXPECT_TRUE(SameScreen(sheet, Snapshot()));
        }
        EXPECT_FALSE(dospc::BiosKeyAvailable());
        EXPECT_EQ(toolkit::KeyHit, 0);
        dospc::MouseHostButton(kLeft, false, dospc::ClockNowUs());
        dospc::MouseHostButton(kRight, false, dospc::ClockNowUs());
    }
}

// Esc with a left press held since the sheet was drawn: the press must not
// reach the file selector either.
TEST_F(SheetTest, EscWithALeftPressHeldLeavesOnceItIsUp) {
    tilvane::DrawTileSheet();
    const Screen sheet = Snapshot();
    dospc::MouseHostMoveTo(260, 250);
    dospc::MouseHostButton(kLeft, true, dospc::ClockNowUs());
    EXPECT_EQ(Pick(Idle(2) + std::vector<Step>{Key(27, 0x01)} + Idle(5) +
                   std::vector<Step>{Up(kLeft)} + Idle(3) + std::vector<Step>{Down(kRight)}),
              1);
    EXPECT_EQ(next_step, 9u) << "not left when the press ended";
    EXPECT_TRUE(SameScreen(sheet, Snapshot()));
    dospc::MouseHostButton(kRight, false, dospc::ClockNowUs());
}

TEST_F(SheetTest, CtrlCAndCtrlZEndTheProgramInOrderFromTheSheetAndTheMagnifier) {
    struct Case {
        const char* name;
        std::vector<Step> input;
        bool magnified;
    };
    const Case cases[] = {
        {"Ctrl-C on the sheet", Idle(3) + std::vector<Step>{Key(3, 0x2E)}, false},
        {"Ctrl-Z on the sheet", {Key(26, 0x2C)}, false},
        {"Ctrl-C in the magnified view, button still held",
         {Move(30, 30), Down(kLeft), Step{}, Key(3, 0x2E)},
         true},
        {"Ctrl-Z in the magnified view",
         {Move(30, 30), Down(kLeft), Up(kLeft), Step{}, Key(26, 0x2C)},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!dospc::GraphicsActive()) {
            toolkit::GM_open();
            toolkit::OpenMouse("");
            toolkit::HideMouse();
            toolkit::PrePollHook = FeedOrStop;
            toolkit::PostPollHook = KeepScreen;
        }
        tilvane::DrawTileSheet();
        steps = c.input;
        next_step = 0;
        const int16_t shows = toolkit::MouseShowCount;
        try {
            tilvane::PickTile();
            ADD_FAILURE() << "the sheet returned";
        } catch (const ExitCalled& exit) {
            EXPECT_EQ(exit.status, 0);
        }
        EXPECT_FALSE(dospc::GraphicsActive());
        // Shown by the sheet, hidden by the magnifier, hidden by the close-down.
        EXPECT_EQ(toolkit::MouseShowCount, c.magnified ? shows - 1 : shows);
        if (c.magnified) {
            EXPECT_TRUE(SameScreen(Magnified(0), last_polled_screen));
        }
        dospc::MouseHostButton(kLeft, false, dospc::ClockNowUs());
    }
}

}  // namespace
