// Cursor files and OpenMouse: what the driver shows after each load.
#include "toolkit/mouse/cursor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "mouse_fixture.h"

namespace toolkit {
namespace {

using testing_support::Block;
using testing_support::ExpectedBlock;
using testing_support::MousePowerOn;
using testing_support::ScratchFolder;
using testing_support::ShownBlock;
using Masks = std::array<uint16_t, 16>;

// Builds the image of a cursor file: the hot spot's x and y, then 16 screen-mask words and 16
// cursor-mask words, high byte first, so 0x0D1A goes out as 0D 1A. That makes 2 + 2 * 16 * 2 = 66
// bytes, the size OpenMouse's arrow file is checked against below.
std::vector<uint8_t> CursorFile(uint8_t hot_x, uint8_t hot_y, const Masks& screen,
                                const Masks& cursor) {
    std::vector<uint8_t> bytes{hot_x, hot_y};
    for (const Masks* mask : {&screen, &cursor}) {
        for (uint16_t word : *mask) {
            bytes.push_back(static_cast<uint8_t>(word >> 8));
            bytes.push_back(static_cast<uint8_t>(word & 0xFF));
        }
    }
    return bytes;
}

// Distinct rows, with the bytes 13 and 26 that a text-mode read would mangle.
Masks Pattern(uint16_t seed) {
    // The product is computed as int and cut to 16 bits, so high rows wrap: seed 3 gives 0x274E in
    // row 0. Rows 3 and 4 are then overwritten and are the same for each seed, so two patterns
    // differ only in the other rows.
    Masks masks{};
    for (int row = 0; row < 16; ++row) {
        masks[row] = static_cast<uint16_t>(seed * (row + 1) * 0x0D1A + row);
    }
    masks[3] = 0x0D1A;
    masks[4] = 0x1A0D;
    return masks;
}

// The reset comes first because it starts the show count at 0; the one ShowMouse then makes it 1,
// the count the tests below expect to survive a load.
void ShowMouseAt(int x, int y) {
    int16_t status = 0, buttons = 0;
    ResetMouse(&status, &buttons);
    ShowMouse();
    dospc::MouseHostMoveTo(x, y);
}

TEST(LoadCursorFile, SetsTheShapeWithItsHotSpotAndKeepsTheShowCount) {
    struct Case {
        const char* name;
        uint8_t hot_x, hot_y;
    };
    // A hot spot of 0, 0 can't show whether the offset is applied. With 5, 9 and the pointer at
    // 200, 100, the shape's top left pixel must land at 195, 91.
    for (const Case& c : {Case{"hot spot top left", 0, 0}, Case{"hot spot 5, 9", 5, 9}}) {
        SCOPED_TRACE(c.name);
        MousePowerOn(true);
        ScratchFolder folder("cursor_hot_spot");
        const Masks screen = Pattern(3);
        const Masks cursor = Pattern(7);
        ScratchFolder::Write("shape.cur", CursorFile(c.hot_x, c.hot_y, screen, cursor));
        ShowMouseAt(200, 100);
        // The shape goes to the driver through a block of conventional
        // memory; both loads must give theirs back.
        unsigned unused = 0;
        // Asking for 0xFFFF paragraphs is meant to fail, since the failure returns the size of the
        // largest free block. A successful request would return -1, which the assertion below
        // rules out. The same request after the loads shows whether a block was kept.
        const int largest_before = dospc::allocmem(0xFFFF, &unused);
        ASSERT_GT(largest_before, 0) << "more than all of conventional memory was given";
        // Starts at a value that is neither success nor failure, so the 0 below proves that the
        // load wrote it.
        int16_t status = 5;
        LoadCursorFile("shape.cur", &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(MouseShowCount, 1);
        EXPECT_EQ(ShownBlock(200 - c.hot_x, 100 - c.hot_y), ExpectedBlock(screen, cursor));
        LoadCursorFile("shape.cur", &status);
        EXPECT_EQ(MouseShowCount, 1) << "a second load keeps the count too";
        EXPECT_TRUE(dospc::MousePointerShown());
        EXPECT_EQ(dospc::allocmem(0xFFFF, &unused), largest_before)
            << "the largest free block of conventional memory shrank";
    }
}

TEST(LoadCursorFile, AMissingFileChangesNothing) {
    // Both an empty name and a name with no file behind it must end in status -1.
    for (const char* name : {"", "absent.cur"}) {
        SCOPED_TRACE(std::string("name \"") + name + "\"");
        MousePowerOn(true);
        ScratchFolder folder("cursor_missing");
        ShowMouseAt(50, 50);
        // The generation tells of a shape handed to the driver even when it looks the same as the
        // old one, which comparing pixels alone would miss.
        const uint64_t generation = dospc::MousePointerShapeGeneration();
        const Block before = ShownBlock(40, 40);
        int16_t status = 0;
        LoadCursorFile(name, &status);
        EXPECT_EQ(status, -1);
        EXPECT_EQ(dospc::MousePointerShapeGeneration(), generation);
        EXPECT_EQ(ShownBlock(40, 40), before);
        EXPECT_EQ(MouseShowCount, 1);
    }
}

// A load writes over the masks of the load before it, so words absent from the file keep their old
// value. Here five zero words replace rows 0 to 4 of the screen mask. The lone 0xFF is half a word
// and is dropped: row 5 stays 0xEBD9, and the whole cursor mask stays too.
TEST(LoadCursorFile, AShortFileKeepsTheMaskWordsItLacks) {
    MousePowerOn(true);
    ScratchFolder folder("cursor_short");
    const Masks screen = Pattern(3);
    const Masks cursor = Pattern(7);
    ScratchFolder::Write("full.cur", CursorFile(0, 0, screen, cursor));
    // Hot spot, then five screen-mask rows of 0 and one odd byte.
    ScratchFolder::Write("short.cur", {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF});
    ShowMouseAt(300, 200);
    int16_t status = 0;
    // The full file has to be loaded first; it supplies the words that the short one is then
    // expected to leave in place.
    LoadCursorFile("full.cur", &status);
    LoadCursorFile("short.cur", &status);
    EXPECT_EQ(status, 0);
    Masks expected_screen = screen;
    for (int row = 0; row < 5; ++row) expected_screen[row] = 0;
    // The short file's hot spot 2, 1 is used although its masks are cut off: 300 - 2 = 298 and 200
    // - 1 = 199.
    EXPECT_EQ(ShownBlock(298, 199), ExpectedBlock(expected_screen, cursor));

    // A file of one byte: the hot spot's y reads as -1, the masks stay.
    ScratchFolder::Write("tiny.cur", {0});
    LoadCursorFile("tiny.cur", &status);
    EXPECT_EQ(status, 0);
    // With y at -1 the block starts one row below the pointer, 200 + 1 = 201, and with x at 0 it
    // starts at column 300.
    EXPECT_EQ(ShownBlock(300, 201), ExpectedBlock(expected_screen, cursor));
}

TEST(OpenMouse, WithoutTheArrowFileTheDriversPointerStays) {
    MousePowerOn(true);
    ScratchFolder folder("open_without_arrow");
    const uint64_t generation_before = dospc::MousePointerShapeGeneration();
    // Set beforehand so that the 0 below shows OpenMouse clearing it.
    KeyHit = 1;
    OpenMouse("");
    EXPECT_EQ(SaveStatus, -1);
    EXPECT_EQ(MouseShowCount, 1);
    EXPECT_EQ(KeyHit, 0);
    EXPECT_TRUE(dospc::MousePointerShown());
    // Only the resets touched the shape, never a load.
    dospc::MouseHostMoveTo(100, 100);
    const Block shown = ShownBlock(100, 100);
    // A second power-on with a plain reset and show, and no load, gives the reference picture. The
    // first picture must be taken before this, as the power-on discards the state OpenMouse left.
    MousePowerOn(true);
    ShowMouseAt(100, 100);
    EXPECT_EQ(shown, ShownBlock(100, 100)) << "the driver's default pointer";
    EXPECT_GT(dospc::MousePointerShapeGeneration(), generation_before);
}

TEST(OpenMouse, LoadsTheArrowAndKeepsThePointerOnTheScreen) {
    MousePowerOn(true);
    ScratchFolder folder("open_with_arrow");
    // OpenMouse looks for the arrow under this name by itself; the argument it takes is a second
    // cursor, loaded after the arrow. SaveStatus therefore tells of the second load, not of the
    // arrow's.
    std::filesystem::copy_file(ARROW_CURSOR_PATH, "Larrow.CUR");
    ASSERT_EQ(std::filesystem::file_size("Larrow.CUR"), 66u);
    OpenMouse("");
    EXPECT_EQ(SaveStatus, -1) << "the empty second name fails after the arrow loaded";
    EXPECT_EQ(MouseShowCount, 1);
    EXPECT_EQ(MouseOpenResult.buttons, 2);

    dospc::MouseHostMoveTo(320, 900);
    // 900 lies below the screen, so the driver must stop the pointer at the last row.
    EXPECT_EQ(dospc::MouseDriverY(), dospc::getmaxy());

    // The arrow's tip is its hot spot: a black outline pixel at the
    // pointer, white inside, the screen beside it.
    dospc::MouseHostMoveTo(100, 100);
    const Block shown = ShownBlock(100, 100);
    EXPECT_EQ(shown[0][0], 0);
    EXPECT_EQ(shown[0][1], testing_support::kUnder);
    EXPECT_EQ(shown[5][2], 15);
    EXPECT_EQ(shown[15][15], testing_support::kUnder);

    // The caller's file replaces the arrow.
    ScratchFolder::Write("mine.cur", CursorFile(0, 0, Pattern(5), Pattern(9)));
    MousePowerOn(true);
    OpenMouse("mine.cur");
    // Both loads succeed this time, and the second shape is the one left on show.
    EXPECT_EQ(SaveStatus, 0);
    dospc::MouseHostMoveTo(100, 100);
    EXPECT_EQ(ShownBlock(100, 100), ExpectedBlock(Pattern(5), Pattern(9)));
}

// The arrow file is in place, so the absent driver is the only reason for OpenMouse to do nothing.
// SaveStatus and KeyHit get marker values first: finding 4 and 1 afterwards shows that neither a
// load nor the clearing of KeyHit took place.
TEST(OpenMouse, WithoutAMouseSetsNothingUp) {
    MousePowerOn(false);
    ScratchFolder folder("open_no_mouse");
    std::filesystem::copy_file(ARROW_CURSOR_PATH, "Larrow.CUR");
    SaveStatus = 4;
    KeyHit = 1;
    OpenMouse("");
    EXPECT_EQ(MouseShowCount, 0);
    EXPECT_EQ(SaveStatus, 4);
    EXPECT_EQ(KeyHit, 1);
    EXPECT_EQ(MouseOpenResult.status, 0);
}

}  // namespace
}  // namespace toolkit
