// The stack of saved screen areas in both memory modes, and the inversion
// built on it.
#include "toolkit/core/areas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dospc/dos/dos.h"
#include "dospc/ems/ems.h"
#include "dospc/graphics/graphics.h"
#include "dospc/memory/interrupts.h"
#include "dospc/speaker/speaker.h"
#include "tests/toolkit/shared/toolkit_fixture.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/graphics.h"
#include "toolkit/ems/ems.h"
#include "toolkit/mouse/mouse.h"

namespace toolkit {
namespace {

using namespace testing_support;

// Runs each case once per memory mode on a freshly powered emulated PC. A case saves areas, draws
// over them, restores them and compares screen snapshots. An empty stack has SaveDepth 1 and slots
// count from 1, so the topmost area sits in SavedAreas[SaveDepth - 1].
class AreasTest : public ::testing::TestWithParam<MemoryMode> {
   protected:
    void SetUp() override {
        PowerOnHeadless(GetParam().ems_kb);
        folder_ = std::make_unique<ScratchFolder>("areas");
        GM_open();
        // Confirms that GM_open picked the mode this case is meant for. A fatal failure here keeps
        // the test body from running, so no case reports results for the wrong memory mode.
        ASSERT_EQ(UseEMS, Expanded() ? 1 : 0);
        // A varied picture is needed for the snapshot comparisons: on a screen of one colour, a
        // strip put back in the wrong place would still compare equal.
        Scribble();
    }
    // Graphics close before the scratch folder is released, the reverse of the order in SetUp. A
    // case that calls GM_close itself therefore has to open graphics again before it ends.
    void TearDown() override {
        dospc::closegraph();
        folder_.reset();
    }

    bool Expanded() const { return GetParam().ems_kb > 0; }

    // Cases compare this count with the one they took at their start, so handles that were already
    // open then do not matter.
    static uint16_t OpenHandles() {
        uint16_t n = 0;
        GetEMSHandleCount(&n);
        return n;
    }

    // Leaves the drawing colour changed, so a case that checks the colour must set it after
    // painting. The right and bottom borders are painted too.
    static void Paint(const Rect& r, int colour) {
        dospc::setcolor(colour);
        FillRect(&r);
    }

    std::unique_ptr<ScratchFolder> folder_;
};

INSTANTIATE_TEST_SUITE_P(BothModes, AreasTest, test_support::BothMemoryModes(), MemoryModeName);

// Cases that exist in one memory mode only.
class FarMemoryAreasTest : public AreasTest {};
class ExpandedMemoryAreasTest : public AreasTest {};
// A TEST_P case runs for the parameters given to its own suite, so a case for one mode needs this
// subclass and an instantiation with a single value.
INSTANTIATE_TEST_SUITE_P(OneMode, FarMemoryAreasTest, ::testing::Values(kFarMemory),
                         MemoryModeName);
INSTANTIATE_TEST_SUITE_P(OneMode, ExpandedMemoryAreasTest, ::testing::Values(kExpandedMemory),
                         MemoryModeName);

// The same save takes two shapes. Far memory cuts 480 rows into strips of 201, 201 and 78 rows,
// each in its own slot; expanded memory keeps them in one slot behind one handle. A single
// RestoreArea must undo either.
TEST_P(AreasTest, TheWholeScreenGoesIntoThreeStripsOrOneHandle) {
    const Screen before = Snapshot();
    const uint16_t handles = Expanded() ? OpenHandles() : 0;
    Rect whole;
    GetScreenRect(&whole);
    // Starts at a value that success does not give, so the check for 0 proves that SaveArea wrote
    // the status.
    int16_t status = 5;
    SaveArea(&whole, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(MouseShowCount, 0);
    if (Expanded()) {
        EXPECT_EQ(SaveDepth, 2);
        // A row takes 80 bytes in each of 4 planes, 320 in all. Groups of 201 rows need 64326
        // bytes with the extra 6, which is four 16 KB pages; the last 78 rows need 24966 bytes,
        // which is two. That makes 4 + 4 + 2 = 10.
        EXPECT_EQ(SavedAreas[1].pages, 10);
        EXPECT_EQ(SavedAreas[1].link, 200) << "201 rows per strip";
        EXPECT_EQ(SavedAreas[2].free, 1);
        EXPECT_EQ(OpenHandles(), handles + 1);
        uint16_t pages = 0;
        GetEMSHandlePages(SavedAreas[1].handle, &pages);
        EXPECT_EQ(pages, 10);
    } else {
        EXPECT_EQ(SaveDepth, 4);
        const int tops[] = {0, 201, 402};
        const int bottoms[] = {200, 401, 479};
        // The first strip of a save carries 0 and the strips that continue it carry -1, which
        // tells strips of one save from separate areas.
        const int links[] = {0, -1, -1};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("strip " + std::to_string(i + 1));
            EXPECT_EQ(SavedAreas[i + 1].rect.top, tops[i]);
            EXPECT_EQ(SavedAreas[i + 1].rect.bottom, bottoms[i]);
            EXPECT_EQ(SavedAreas[i + 1].link, links[i]);
            EXPECT_EQ(SavedAreas[i + 1].free, 0);
            EXPECT_EQ(SavedAreas[i + 1].size, 80 * 4 * (bottoms[i] - tops[i] + 1) + 6);
        }
    }
    // Wipes the picture, so a matching snapshot afterwards can come only from the saved strips.
    ClearScreen(3);
    RestoreArea(&status);
    EXPECT_EQ(SaveStatus, 0);
    EXPECT_EQ(SaveDepth, 1);
    EXPECT_EQ(MouseShowCount, 0);
    EXPECT_TRUE(SameScreen(before, Snapshot()));
    if (Expanded()) {
        EXPECT_EQ(OpenHandles(), handles);
    }
    for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(SavedAreas[slot].free, 1) << slot;
}

TEST_P(FarMemoryAreasTest, FarMemoryStripsGoBackBottomFirst) {
    const Screen before = Snapshot();
    Rect whole;
    GetScreenRect(&whole);
    SaveArea(&whole, &SaveStatus);
    ASSERT_EQ(SaveDepth, 4);
    // All three strips now land on the screen's top rows: the one put back
    // last is the one that shows.
    for (int slot = 1; slot <= 3; ++slot) SavedAreas[slot].rect.top = 0;
    ClearScreen(3);
    int16_t status = 0;
    RestoreArea(&status);
    const Screen after = Snapshot();
    // Rows 0 to 200 are what slot 1 holds. Finding them on top means slot 1 was drawn last, after
    // slots 3 and 2. Steps of 13 columns reach all eight bit positions of a screen byte.
    for (int y = 0; y < 201; ++y) {
        for (int x = 0; x < 640; x += 13) {
            ASSERT_EQ(PixelOf(after, x, y), PixelOf(before, x, y)) << x << ", " << y;
        }
    }
}

// With SaveDepth starting at 1, 59 single-slot saves bring it to 60, where a new save is refused
// with -10. The refusal must leave both the stack and the screen as they were.
TEST_P(AreasTest, FiftyNineAreasFitAndTheSixtiethIsRefused) {
    const Screen before = Snapshot();
    for (int i = 1; i <= 59; ++i) {
        const Rect r{static_cast<int16_t>(i * 10), 10, static_cast<int16_t>(i * 10 + 8), 20};
        int16_t status = 5;
        SaveArea(&r, &status);
        ASSERT_EQ(status, 0) << "save " << i;
        // Covers the saved spot, so an area that RestoreAll skipped would show in the last
        // comparison.
        Paint(r, i % 16);
    }
    EXPECT_EQ(SaveDepth, 60);
    const Rect extra{0, 100, 50, 150};
    int16_t status = 0;
    const Screen full = Snapshot();
    SaveArea(&extra, &status);
    EXPECT_EQ(status, -10);
    EXPECT_EQ(SaveDepth, 60);
    EXPECT_TRUE(SameScreen(full, Snapshot()));

    // Takes off the area in slot 59, which the next save then fills again.
    RestoreArea(&status);
    SaveArea(&extra, &status);
    EXPECT_EQ(status, 0) << "one restore makes room again";
    RestoreAll();
    EXPECT_EQ(SaveDepth, 1);
    EXPECT_TRUE(SameScreen(before, Snapshot()));
    EXPECT_EQ(MouseShowCount, 0);
}

// On an empty stack both calls report -10 through the caller's status and draw nothing.
// RestoreArea also leaves SaveStatus alone, which the planted 7 shows.
TEST_P(AreasTest, RestoringWithNothingSavedChangesNothing) {
    const Screen before = Snapshot();
    int16_t status = 0;
    SaveStatus = 7;
    RestoreArea(&status);
    EXPECT_EQ(status, -10);
    EXPECT_EQ(SaveStatus, 7);
    RedrawArea(1, &status);
    EXPECT_EQ(status, -10);
    EXPECT_EQ(SaveDepth, 1);
    EXPECT_TRUE(SameScreen(before, Snapshot()));
}

// The level is the SaveDepth to go back to. From depth 6, level 3 takes off three areas; level 9
// lies above the stack and succeeds without restoring; levels below 1 are refused with -2 and
// restore nothing.
TEST_P(AreasTest, RestoreToLevel) {
    struct Case {
        int16_t level;
        int16_t status;
        int16_t depth;
    };
    for (const Case& c : {Case{0, -2, 6}, Case{-4, -2, 6}, Case{3, 0, 3}, Case{9, 0, 6}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        for (int i = 0; i < 5; ++i) {
            const Rect r{static_cast<int16_t>(20 * i), 300, static_cast<int16_t>(20 * i + 30), 330};
            SaveArea(&r, &SaveStatus);
            Paint(r, i + 1);
        }
        ASSERT_EQ(SaveDepth, 6);
        int16_t status = 99;
        RestoreToLevel(&c.level, &status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(SaveDepth, c.depth);
        // Empties the stack again, since the next round counts on five saves leading from depth 1
        // to 6.
        RestoreAll();
    }
}

TEST_P(AreasTest, RestoreAreaCopyPutsBackWithCopyAndKeepsTheXorSetting) {
    const Screen before = Snapshot();
    const Rect r{40, 40, 140, 90};
    SaveArea(&r, &SaveStatus);
    Paint(r, 11);
    dospc::setcolor(6);
    // Under XOR the put would mix the saved pixels with colour 11 and not give the old picture
    // back. The matching screen therefore proves a copy, while RestoreOp must still read XOR_PUT
    // afterwards.
    RestoreOp = dospc::XOR_PUT;
    int16_t status = 0;
    RestoreAreaCopy(&status);
    EXPECT_EQ(RestoreOp, dospc::XOR_PUT);
    EXPECT_EQ(dospc::getcolor(), 6);
    EXPECT_TRUE(SameScreen(before, Snapshot()));
}

TEST_P(AreasTest, RedrawAreaPutsAnAreaBackAndKeepsIt) {
    const Screen before = Snapshot();
    const Rect r{300, 50, 420, 300};
    SaveArea(&r, &SaveStatus);
    Paint(r, 0);
    int16_t status = 5;
    RedrawArea(SaveDepth - 1, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(SaveDepth, 2);
    EXPECT_TRUE(SameScreen(before, Snapshot()));
    // Covers the area a second time, so the restore has to draw from an image that RedrawArea left
    // intact.
    Paint(r, 0);
    RestoreArea(&status);
    EXPECT_TRUE(SameScreen(before, Snapshot())) << "still there to restore";
    EXPECT_EQ(SaveDepth, 1);
}

// Inverting turns colour c into 15 ^ c, for example 5 into 10, and a second pass turns 10 back
// into 5. The temporary save must be gone afterwards and RestoreOp must be back at COPY_PUT.
TEST_P(AreasTest, InvertRectTwiceGivesEveryPixelBack) {
    const Screen before = Snapshot();
    const Rect r{33, 47, 250, 301};
    InvertRect(&r);
    EXPECT_EQ(SaveDepth, 1);
    EXPECT_EQ(MouseShowCount, 0);
    // The grid begins and ends outside the rectangle, so it catches pixels inverted beyond the
    // borders as well as ones missed within them.
    for (int y = 40; y <= 310; y += 3) {
        for (int x = 25; x <= 260; x += 3) {
            const bool inside = x >= 33 && x <= 250 && y >= 47 && y <= 301;
            const unsigned old_colour = PixelOf(before, x, y);
            ASSERT_EQ(dospc::getpixel(x, y), inside ? 15 ^ old_colour : old_colour)
                << x << ", " << y;
        }
    }
    EXPECT_EQ(RestoreOp, dospc::COPY_PUT);
    InvertRect(&r);
    EXPECT_TRUE(SameScreen(before, Snapshot()));

    const Rect inset_of{100, 100, 120, 110};
    // The inset is 4 columns and 3 rows on each side, so {100, 100, 120, 110} becomes {104, 103,
    // 116, 107}. The four probes sit just inside and just outside its corners.
    InvertInset(&inset_of);
    EXPECT_EQ(dospc::getpixel(104, 103), 15 ^ PixelOf(before, 104, 103));
    EXPECT_EQ(dospc::getpixel(103, 103), PixelOf(before, 103, 103));
    EXPECT_EQ(dospc::getpixel(116, 107), 15 ^ PixelOf(before, 116, 107));
    EXPECT_EQ(dospc::getpixel(116, 108), PixelOf(before, 116, 108));
}

// InvertRect takes equal left and right, or equal top and bottom, as empty, although FillRect
// would paint such a rectangle as a line one pixel thick.
TEST_P(AreasTest, InvertRectOfNoWidthOrHeightDoesNothing) {
    const Screen before = Snapshot();
    for (const Rect& r : {Rect{10, 10, 10, 50}, Rect{10, 10, 50, 10}}) {
        InvertRect(&r);
        EXPECT_EQ(SaveDepth, 1);
        EXPECT_TRUE(SameScreen(before, Snapshot()));
    }
}

// InvertRect saves the rectangle and takes it off again. When the save is refused with -10 it must
// skip the second half, or it would pop slot 59, which belongs to somebody else.
TEST_P(AreasTest, InvertRectWithAFullStackLeavesTheOtherAreasAlone) {
    for (int i = 1; i <= 59; ++i) {
        const Rect r{static_cast<int16_t>(i * 10), 10, static_cast<int16_t>(i * 10 + 8), 20};
        SaveArea(&r, &SaveStatus);
    }
    const Screen before = Snapshot();
    const Rect r{100, 200, 200, 250};
    InvertRect(&r);
    EXPECT_EQ(SaveStatus, -10);
    EXPECT_EQ(SaveDepth, 60) << "no other pop-up's area was taken off the stack";
    EXPECT_TRUE(SameScreen(before, Snapshot()));
    RestoreAll();
}

TEST_P(AreasTest, AOneRowRectangleThatExpandedMemoryRefusesGoesToFarMemory) {
    const Screen before = Snapshot();
    const Rect row{10, 10, 300, 10};
    int16_t status = 5;
    SaveArea(&row, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(SaveDepth, 2);
    EXPECT_NE(SavedAreas[1].image, nullptr) << "a far-memory strip";
    EXPECT_EQ(SavedAreas[1].expanded, 0);
    if (Expanded()) {
        // 0x89 is the EMS driver's answer to a request for zero pages. The save treats it like any
        // other refusal and falls back to far memory, still reporting 0.
        EXPECT_EQ(EMSStatus, 0x89) << "the driver was asked for no pages first";
    }
    Paint(row, 0);
    RestoreArea(&status);
    EXPECT_EQ(SaveDepth, 1);
    EXPECT_TRUE(SameScreen(before, Snapshot()));
    EXPECT_EQ(MouseShowCount, 0);
}

TEST_P(AreasTest, ARectangleWhoseOneRowFillsHalfOf64KB) {
    // Far memory keeps it a row at a time; expanded memory, which spreads
    // rows over the page frame, cannot hold it and leaves it to far memory.
    const Screen before = Snapshot();
    // 65536 pixels make 8192 bytes in each of 4 planes, so a row takes 32768 bytes. Two rows plus
    // the extra 6 bytes would pass 64 KB, so each of the three rows gets its own strip and
    // SaveDepth goes from 1 to 4.
    const Rect wide{-32768, 100, 32767, 102};
    int16_t status = 5;
    SaveArea(&wide, &status);
    EXPECT_EQ(MouseShowCount, 0);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(SaveDepth, 4) << "one strip a row";
    Paint(Rect{0, 100, 639, 102}, 0);
    RestoreArea(&status);
    EXPECT_EQ(SaveDepth, 1);
    EXPECT_TRUE(SameScreen(before, Snapshot()));
}

TEST_P(AreasTest, SaveAreaWithShadowTakesTheShadowToo) {
    const Screen before = Snapshot();
    const Rect r{200, 200, 260, 240};
    // DrawShadow paints 5 pixels further right and down, here as far as (265, 245). The saved area
    // must reach that far for one restore to clear both the box and its shadow.
    SaveAreaWithShadow(&r);
    ShadowColour = 0;
    DrawShadow(&r);
    Paint(r, 1);
    int16_t status = 0;
    RestoreArea(&status);
    EXPECT_TRUE(SameScreen(before, Snapshot()));
}

// With no memory for the first strip, the save reports -1, stores nothing and sounds two 500 Hz
// tones of 250 ms, the second starting 75 ms after the first ends.
TEST_P(FarMemoryAreasTest, FarHeapExhaustedGivesMinusOneAndTwoBeeps) {
    dospc::ClearRecordedTones();
    dospc::FarHeapFailOnCall(1);
    const Rect r{10, 10, 100, 100};
    int16_t status = 0;
    SaveArea(&r, &status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(SaveDepth, 1);
    EXPECT_EQ(MouseShowCount, 0);
    const auto& tones = dospc::RecordedTones();
    ASSERT_EQ(tones.size(), 2u);
    for (const auto& tone : tones) {
        EXPECT_EQ(tone.frequency_hz, 500u);
        EXPECT_EQ(tone.length_us, 250'000u);
    }
    EXPECT_EQ(tones[1].start_us - (tones[0].start_us + tones[0].length_us), 75'000u);
}

// From depth 59 the save may start, but its three strips need slots 59, 60 and 61. The third has
// no slot, so the status is -3, and the two strips already stored stay on the stack until
// RestoreAll.
TEST_P(FarMemoryAreasTest, FarMemoryStripsBeyondTheLastSlotStopWithMinusThree) {
    for (int i = 1; i <= 58; ++i) {
        const Rect r{static_cast<int16_t>(i * 10), 10, static_cast<int16_t>(i * 10 + 8), 20};
        SaveArea(&r, &SaveStatus);
    }
    ASSERT_EQ(SaveDepth, 59);
    Rect whole;
    GetScreenRect(&whole);
    int16_t status = 0;
    SaveArea(&whole, &status);
    EXPECT_EQ(status, -3);
    EXPECT_EQ(SavedAreas[59].free, 0);
    EXPECT_EQ(SavedAreas[60].free, 0);
    RestoreAll();
    EXPECT_EQ(SaveDepth, 1);
}

// Unlike a plain SaveArea, InvertRect has to give up the strips stored before its save stopped.
// Otherwise they would lie above the areas of others and be restored in their place.
TEST_P(FarMemoryAreasTest, InvertRectWhoseSaveStopsPartWayLeavesNoStripBehind) {
    struct Case {
        const char* name;
        int areas_before;
        unsigned long failing_allocation;  // 0: none
        int16_t status;
    };
    const Case cases[] = {
        {"the third strip would need slot 61", 58, 0, -3},
        {"the far heap runs out at the second strip", 0, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scribble();
        const Screen original = Snapshot();
        for (int i = 1; i <= c.areas_before; ++i) {
            const Rect r{static_cast<int16_t>(i * 10), 10, static_cast<int16_t>(i * 10 + 8), 20};
            SaveArea(&r, &SaveStatus);
            Paint(r, i % 16);
        }
        const int16_t depth = SaveDepth;
        const Screen before = Snapshot();
        dospc::FarHeapFailOnCall(c.failing_allocation);
        Rect whole;
        GetScreenRect(&whole);
        InvertRect(&whole);
        // Ends the forced failures before the areas beneath are restored and the next case makes
        // its saves.
        dospc::FarHeapNoFailures();
        EXPECT_EQ(SaveStatus, c.status);
        EXPECT_EQ(SaveDepth, depth) << "the strips that were stored are given up";
        // From the old depth upwards every slot must be free again, including those the abandoned
        // strips held for a while.
        for (int slot = depth; slot <= kSavedAreaSlots; ++slot) {
            EXPECT_EQ(SavedAreas[slot].free, 1) << "slot " << slot;
        }
        EXPECT_TRUE(SameScreen(before, Snapshot()));
        EXPECT_EQ(MouseShowCount, 0);
        RestoreAll();
        EXPECT_TRUE(SameScreen(original, Snapshot())) << "every pop-up's area comes back";
    }
}

// When the pages cannot be mapped, SaveDepth still drops but the slot is not marked free. The next
// save would land in that slot, so it is refused with -3.
TEST_P(ExpandedMemoryAreasTest, ARestoreWhosePageMappingFailsKeepsTheSlotBusy) {
    const uint16_t handles = OpenHandles();
    const Rect r{10, 10, 200, 100};
    SaveArea(&r, &SaveStatus);
    ASSERT_EQ(SaveDepth, 2);
    FreeEMSPages(SavedAreas[1].handle);  // the pages vanish behind the store's back
    int16_t status = 0;
    RestoreArea(&status);
    EXPECT_EQ(SaveStatus, -1);
    EXPECT_EQ(SaveDepth, 1);
    EXPECT_EQ(SavedAreas[1].free, 0);
    EXPECT_EQ(OpenHandles(), handles);
    SaveArea(&r, &status);
    EXPECT_EQ(status, -3);
    EXPECT_EQ(MouseShowCount, 0);
}

TEST_P(ExpandedMemoryAreasTest, AnAreaExpandedMemoryIsTooShortForGoesToFarMemory) {
    const uint16_t handles = OpenHandles();
    uint16_t hog = 0;
    // With 3 pages left, the small area fits in expanded memory, but the ten pages of the whole
    // screen do not. The second save therefore falls back to far memory.
    AllocEMSPages(EMSFreePages - 3, &hog);  // leaves 3 pages
    dospc::ClearRecordedTones();
    const Screen before = Snapshot();
    const Rect small{0, 0, 100, 100};
    int16_t status = 5;
    SaveArea(&small, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(SavedAreas[1].expanded, 1) << "a small area still fits";
    Rect whole;
    GetScreenRect(&whole);
    SaveArea(&whole, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(SaveDepth, 5) << "three far-memory strips above the small area";
    for (int slot = 2; slot <= 4; ++slot) EXPECT_EQ(SavedAreas[slot].expanded, 0) << slot;
    EXPECT_TRUE(dospc::RecordedTones().empty()) << "no beeps: far memory had room";
    EXPECT_EQ(OpenHandles(), handles + 2) << "the hog and the small area";
    ClearScreen(3);
    // Takes off the three far strips together and stops at the small area, which is a separate
    // save in the other kind of memory.
    RestoreArea(&status);
    EXPECT_EQ(SaveDepth, 2);
    EXPECT_TRUE(SameScreen(before, Snapshot()));
    Paint(small, 9);
    RestoreArea(&status);
    EXPECT_EQ(SaveDepth, 1);
    EXPECT_TRUE(SameScreen(before, Snapshot()));
    FreeEMSPages(hog);
    EXPECT_EQ(OpenHandles(), handles);
}

TEST_P(ExpandedMemoryAreasTest, GMCloseGivesBackAFarAreaAboveAnExpandedOne) {
    uint16_t hog = 0;
    AllocEMSPages(EMSFreePages - 1, &hog);  // leaves 1 page
    const Screen before = Snapshot();
    const Rect small{0, 0, 60, 20};
    SaveArea(&small, &SaveStatus);
    Rect whole;
    GetScreenRect(&whole);
    SaveArea(&whole, &SaveStatus);
    ASSERT_EQ(SaveDepth, 5);
    ASSERT_EQ(SavedAreas[1].expanded, 1);
    ClearScreen(3);
    FreeEMSPages(hog);
    // Closing restores whatever is still on the stack, so it has to tell for each slot which kind
    // of memory holds the image.
    GM_close();
    EXPECT_EQ(SaveDepth, 1);
    EXPECT_TRUE(SameScreen(before, Snapshot()));
    GM_open();  // for the fixture's closegraph
}

// The emulated driver, except that mapping fails once `maps_left` maps have
// been made.
int maps_left = -1;
// Function 0x44 maps a page. With maps_left at 5, five maps pass and count it down to 0; the sixth
// fails with 0x80 in AH and leaves it at -1, after which mapping works again.
void DriverFailingMaps(dospc::Regs* regs) {
    if (dospc::HighByte(regs->ax) == 0x44 && maps_left >= 0 && maps_left-- == 0) {
        regs->ax = dospc::MakeWord(0x80, dospc::LowByte(regs->ax));
        return;
    }
    dospc::EmsService(regs);
}

TEST_P(ExpandedMemoryAreasTest, ASaveWhosePageMappingFailsGivesItsHandleBackAndUsesFarMemory) {
    const uint16_t handles = OpenHandles();
    dospc::InstallService(0x67, dospc::getvect(0x67), DriverFailingMaps);
    const Screen before = Snapshot();
    maps_left = 5;  // the second group of the whole screen fails
    Rect whole;
    GetScreenRect(&whole);
    int16_t status = 5;
    SaveArea(&whole, &status);
    // The counter is a global that outlives this case, so it is put back to the value that lets
    // mapping through.
    maps_left = -1;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(SaveDepth, 4) << "three far-memory strips";
    EXPECT_EQ(OpenHandles(), handles) << "no handle is left without a slot";
    EXPECT_EQ(MouseShowCount, 0);
    ClearScreen(3);
    RestoreArea(&status);
    EXPECT_EQ(SaveDepth, 1);
    EXPECT_TRUE(SameScreen(before, Snapshot()));
}

// The emulated driver, noting every page mapping as (physical, logical).
std::vector<std::pair<int, int>> maps_made;
// The call is noted before it is passed on, because the driver writes its answer into the same
// registers.
void DriverNotingMaps(dospc::Regs* regs) {
    if (dospc::HighByte(regs->ax) == 0x44)
        maps_made.emplace_back(dospc::LowByte(regs->ax), regs->bx);
    dospc::EmsService(regs);
}

// Ten logical pages pass through the four-page frame in groups of 4, 4 and 2, so the physical page
// is the logical one modulo 4. Restoring goes through the groups in the same order as saving.
TEST_P(ExpandedMemoryAreasTest, TheWholeScreenIsMappedFourPagesAtATime) {
    // A mapping that saved and restored alike with the wrong logical pages
    // would still give the screen back; only the calls tell.
    const std::vector<std::pair<int, int>> expected = {
        {0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 8}, {1, 9},
    };
    dospc::InstallService(0x67, dospc::getvect(0x67), DriverNotingMaps);
    Rect whole;
    GetScreenRect(&whole);
    maps_made.clear();
    SaveArea(&whole, &SaveStatus);
    ASSERT_EQ(SaveStatus, 0);
    EXPECT_EQ(maps_made, expected) << "save";
    maps_made.clear();
    RestoreArea(&SaveStatus);
    EXPECT_EQ(SaveStatus, 0);
    EXPECT_EQ(maps_made, expected) << "restore";
}

// Slots 0 and -4 lie below the first, 2 is free, and 61 and 600 lie past the last. With something
// on the stack the caller's status stays 0 and SaveStatus carries the -2; an empty stack gives -10
// instead.
TEST_P(AreasTest, RedrawAreaOfASlotHoldingNothingDrawsNothing) {
    const Rect r{10, 10, 100, 100};
    SaveArea(&r, &SaveStatus);
    Paint(r, 3);
    const Screen before = Snapshot();
    for (int16_t index : {int16_t{0}, int16_t{-4}, int16_t{2}, int16_t{61}, int16_t{600}}) {
        int16_t status = 5;
        RedrawArea(index, &status);
        EXPECT_EQ(status, 0) << index;
        EXPECT_EQ(SaveStatus, -2) << index;
        EXPECT_TRUE(SameScreen(before, Snapshot())) << index;
    }
    EXPECT_EQ(SaveDepth, 2);
    RestoreAll();
}

// 1916 / 200 is 9 with 116 left over, so it rounds up to 10, while 1800 divides evenly into 9. C++
// division cuts towards zero, so -7 / 2 is -3 with remainder -1, which is not positive and adds
// nothing.
TEST(CeilDiv, RoundsUpOnlyAPositiveRemainder) {
    EXPECT_EQ(CeilDiv(1916, 200), 10);
    EXPECT_EQ(CeilDiv(1800, 200), 9);
    EXPECT_EQ(CeilDiv(0, 200), 0);
    EXPECT_EQ(CeilDiv(-7, 2), -3);
}

}  // namespace
}  // namespace toolkit
