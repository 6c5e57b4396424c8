// GM_open, the colour scheme and its file, and the two ways out of graphics
// mode with and without expanded-memory areas pending.
#include "dospc/graphics/graphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "dospc/bios/bios.h"
#include "dospc/speaker/speaker.h"
#include "tests/toolkit/shared/toolkit_fixture.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/graphics.h"
#include "toolkit/core/input.h"
#include "toolkit/ems/ems.h"
#include "toolkit/mouse/mouse.h"

namespace toolkit {
namespace {

using namespace testing_support;

using Role = int16_t ColourSchemeRecord::*;

// The role each word of a scheme record sets, by byte offset.
struct RecordWord {
    // Counted in bytes, so neighbouring 16-bit words lie two apart. The rows of kUnreadRoles carry
    // -1 here because their loop never looks at the offset.
    int offset;
    Role role;
    const char* name;
};
// The rows run from offset 4 to 52 without a gap. Offset 2 is left out because it sets the desktop
// colour too and the word at 28 then replaces it, so after a whole record its value can't be seen.
const RecordWord kRecordWords[] = {
    {4, &ColourSchemeRecord::TitleBarColour, "TitleBarColour"},
    {6, &ColourSchemeRecord::PanelTextColour, "PanelTextColour"},
    {8, &ColourSchemeRecord::BoxOffColour, "BoxOffColour"},
    {10, &ColourSchemeRecord::SpareColour1, "SpareColour1"},
    {12, &ColourSchemeRecord::SpareColour2, "SpareColour2"},
    {14, &ColourSchemeRecord::SpareColour3, "SpareColour3"},
    {16, &ColourSchemeRecord::SpareColour4, "SpareColour4"},
    {18, &ColourSchemeRecord::SpareColour5, "SpareColour5"},
    {20, &ColourSchemeRecord::SpareColour6, "SpareColour6"},
    {22, &ColourSchemeRecord::FrameColour, "FrameColour"},
    {24, &ColourSchemeRecord::WindowColour, "WindowColour"},
    {26, &ColourSchemeRecord::TextColour, "TextColour"},
    {28, &ColourSchemeRecord::DesktopColour, "DesktopColour"},
    {30, &ColourSchemeRecord::TitleTextColour, "TitleTextColour"},
    {32, &ColourSchemeRecord::SpareColour9, "SpareColour9"},
    {34, &ColourSchemeRecord::HotKeyColour, "HotKeyColour"},
    {36, &ColourSchemeRecord::SpareColour10, "SpareColour10"},
    {38, &ColourSchemeRecord::SpareColour11, "SpareColour11"},
    {40, &ColourSchemeRecord::SpareColour12, "SpareColour12"},
    {42, &ColourSchemeRecord::SpareColour13, "SpareColour13"},
    {44, &ColourSchemeRecord::SpareColour14, "SpareColour14"},
    {46, &ColourSchemeRecord::SpareColour15, "SpareColour15"},
    {48, &ColourSchemeRecord::HeadingColour, "HeadingColour"},
    {50, &ColourSchemeRecord::SpareColour16, "SpareColour16"},
    {52, &ColourSchemeRecord::ShadowColour, "ShadowColour"},
};

// The roles no record touches.
const RecordWord kUnreadRoles[] = {
    {-1, &ColourSchemeRecord::TitleGlyphColour, "TitleGlyphColour"},
    {-1, &ColourSchemeRecord::DragMarkColour, "DragMarkColour"},
    {-1, &ColourSchemeRecord::TextInsetX, "TextInsetX"},
    {-1, &ColourSchemeRecord::TextInsetY, "TextInsetY"},
    {-1, &ColourSchemeRecord::SpareMetric1, "SpareMetric1"},
    {-1, &ColourSchemeRecord::SpareMetric2, "SpareMetric2"},
    {-1, &ColourSchemeRecord::FrameWidth, "FrameWidth"},
    {-1, &ColourSchemeRecord::BoxColour, "BoxColour"},
    {-1, &ColourSchemeRecord::FieldColour, "FieldColour"},
    {-1, &ColourSchemeRecord::SpareColour7, "SpareColour7"},
    {-1, &ColourSchemeRecord::SpareColour8, "SpareColour8"},
};

// The built-in default of every role but ShadowColour, for 2, 4 and 16 (or
// 256) colours.
struct DefaultRole {
    const char* name;
    Role role;
    // Index 0 holds the value for 2 colours, index 1 for 4, and index 2 for both 16 and 256.
    int16_t by_colours[3];
};
// A role added to ColourSchemeRecord needs a row here, or the static_assert below stops the build.
// ShadowColour stays out because it has no default for 2 and 4 colours, so the tests check it by
// hand.
const DefaultRole kDefaultScheme[] = {
    {"SpareColour1", &ColourSchemeRecord::SpareColour1, {0, 3, 3}},
    {"SpareColour2", &ColourSchemeRecord::SpareColour2, {0, 5, 9}},
    {"SpareColour3", &ColourSchemeRecord::SpareColour3, {15, 15, 14}},
    {"SpareColour4", &ColourSchemeRecord::SpareColour4, {15, 15, 10}},
    {"SpareColour5", &ColourSchemeRecord::SpareColour5, {0, 0, 0}},
    {"SpareColour6", &ColourSchemeRecord::SpareColour6, {15, 3, 14}},
    {"FrameColour", &ColourSchemeRecord::FrameColour, {15, 3, 12}},
    {"WindowColour", &ColourSchemeRecord::WindowColour, {0, 0, 1}},
    {"TextColour", &ColourSchemeRecord::TextColour, {15, 5, 15}},
    {"DesktopColour", &ColourSchemeRecord::DesktopColour, {0, 0, 7}},
    {"TitleTextColour", &ColourSchemeRecord::TitleTextColour, {0, 0, 4}},
    {"TitleBarColour", &ColourSchemeRecord::TitleBarColour, {15, 15, 15}},
    {"TitleGlyphColour", &ColourSchemeRecord::TitleGlyphColour, {0, 0, 0}},
    {"DragMarkColour", &ColourSchemeRecord::DragMarkColour, {0, 3, 3}},
    {"TextInsetX", &ColourSchemeRecord::TextInsetX, {10, 10, 10}},
    {"TextInsetY", &ColourSchemeRecord::TextInsetY, {4, 4, 4}},
    {"SpareMetric1", &ColourSchemeRecord::SpareMetric1, {5, 5, 5}},
    {"SpareMetric2", &ColourSchemeRecord::SpareMetric2, {3, 3, 3}},
    {"FrameWidth", &ColourSchemeRecord::FrameWidth, {1, 1, 1}},
    {"BoxColour", &ColourSchemeRecord::BoxColour, {15, 5, 14}},
    {"BoxOffColour", &ColourSchemeRecord::BoxOffColour, {0, 0, 1}},
    {"PanelTextColour", &ColourSchemeRecord::PanelTextColour, {15, 5, 14}},
    {"FieldColour", &ColourSchemeRecord::FieldColour, {0, 0, 0}},
    {"SpareColour7", &ColourSchemeRecord::SpareColour7, {15, 15, 2}},
    {"SpareColour8", &ColourSchemeRecord::SpareColour8, {15, 3, 12}},
    {"SpareColour9", &ColourSchemeRecord::SpareColour9, {15, 5, 10}},
    {"HotKeyColour", &ColourSchemeRecord::HotKeyColour, {0, 3, 11}},
    {"SpareColour10", &ColourSchemeRecord::SpareColour10, {0, 0, 9}},
    {"SpareColour11", &ColourSchemeRecord::SpareColour11, {15, 5, 5}},
    {"SpareColour12", &ColourSchemeRecord::SpareColour12, {15, 15, 4}},
    {"SpareColour13", &ColourSchemeRecord::SpareColour13, {15, 3, 3}},
    {"SpareColour14", &ColourSchemeRecord::SpareColour14, {15, 5, 2}},
    {"SpareColour15", &ColourSchemeRecord::SpareColour15, {15, 3, 14}},
    {"HeadingColour", &ColourSchemeRecord::HeadingColour, {15, 5, 13}},
    {"SpareColour16", &ColourSchemeRecord::SpareColour16, {0, 0, 1}},
};
// With ShadowColour, the table names every role of the record.
static_assert(std::size(kDefaultScheme) + 1 == sizeof(ColourSchemeRecord) / sizeof(int16_t));

// Picks the column: 2 gives index 0, 4 gives index 1, and other counts fall through to index 2.
// FrameColour, for example, comes out as 15, 3 or 12.
int16_t DefaultOf(const DefaultRole& role, int16_t colours) {
    return role.by_colours[colours == 2 ? 0 : colours == 4 ? 1 : 2];
}

// Finds the row by comparing member pointers, which lets kUnreadRoles look up its defaults without
// repeating them.
int16_t DefaultOf(Role role, int16_t colours) {
    for (const DefaultRole& entry : kDefaultScheme) {
        if (entry.role == role) return DefaultOf(entry, colours);
    }
    // A non-fatal failure, so the calling test still runs on with -1 and reports its remaining
    // roles.
    ADD_FAILURE() << "a role missing from the default table";
    return -1;
}

// A record whose word at byte offset o holds base + o, so every role gets a
// value of its own and records differ by base.
std::vector<uint8_t> Record(int base) {
    std::vector<uint8_t> bytes;
    // A record is 54 bytes, that is 27 words at offsets 0 to 52.
    for (int offset = 0; offset < 54; offset += 2) {
        const int value = base + offset;
        // The low byte goes first, as the file stores its words. With base 300 the word at offset
        // 24 is 324, or 0x144, written as 0x44 and then 0x01; bases above 255 thus exercise the
        // high byte as well.
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    return bytes;
}

// Puts the parts end to end with nothing between them, so record n of a joined scheme file,
// counted from 0, starts at byte 54 * n.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Runs each of its tests once per memory mode. An ems_kb of 0 means there is no expanded memory,
// and the tests derive their mode-dependent expectations from that.
class GraphicsTest : public ::testing::TestWithParam<MemoryMode> {
   protected:
    void SetUp() override { PowerOnHeadless(GetParam().ems_kb); }
    // Graphics mode and the environment variable both belong to the process, so a test that stops
    // halfway would otherwise hand them on to the next one.
    void TearDown() override {
        dospc::closegraph();
        unsetenv("NoEMSwarn");
    }
};

INSTANTIATE_TEST_SUITE_P(BothModes, GraphicsTest, test_support::BothMemoryModes(), MemoryModeName);

TEST_P(GraphicsTest, OpenOnVgaWithoutSchemeFileGivesTheDefaultsAndADesktopScreen) {
    ScratchFolder folder("gm_open_defaults");
    Scribble();
    // These three are set to values GM_open has to clear; left at their start values, the checks
    // for 0 and nullptr below would prove nothing.
    KeyHit = 1;
    CaretOn = 1;
    PrePollHook = [] { return int16_t{0}; };
    GM_open();
    EXPECT_EQ(GraphicsOpened, 1);
    EXPECT_EQ(coreState.GraphDriver, dospc::VGA);
    EXPECT_EQ(ColourCount, 16);
    EXPECT_EQ(WindowColour, 1);
    // This is WindowColour XOR 15, so 1 gives 14. LoadColourScheme by itself sets the caret to
    // HotKeyColour, which is 11 here, so the value shows that GM_open replaces it afterwards.
    EXPECT_EQ(CaretColour, 14);
    EXPECT_EQ(DesktopColour, 7);
    EXPECT_EQ(TextInsetX, 10);
    EXPECT_EQ(CharWidth, 8);
    EXPECT_EQ(LineHeight, 11);
    EXPECT_EQ(ScreenRect.right, 639);
    EXPECT_EQ(ScreenRect.bottom, 479);
    // Half of the last coordinate with the fraction dropped: 639 / 2 is 319, and 479 / 2 is 239
    // below.
    EXPECT_EQ(ScreenCentreX, 319);
    EXPECT_EQ(ScreenCentreY, 239);
    EXPECT_EQ(CGAScreen, 0);
    EXPECT_EQ(KeyHit, 0);
    EXPECT_EQ(CaretOn, 0);
    EXPECT_EQ(PrePollHook, nullptr);
    EXPECT_EQ(UsingMouse, 1);
    // A depth of 1 means that no area is saved; each SaveArea that succeeds adds one.
    EXPECT_EQ(SaveDepth, 1);
    EXPECT_EQ(MouseShowCount, 0) << "the clearing hides and shows in pairs";
    const bool ems = GetParam().ems_kb > 0;
    EXPECT_EQ(UseEMS, ems ? 1 : 0);
    // The handle count taken at opening is the level GM_close must get back to. 0xFFFF marks that
    // expanded memory is not in use.
    EXPECT_EQ(EMSHandlesAtStart, ems ? EMSHandleCount : 0xFFFF);
    // Compares all 640 * 480 pixels with DesktopColour, so anything left over from Scribble fails
    // here.
    EXPECT_TRUE(SameScreen(Screen(640 * 480, 7), Snapshot()));
}

TEST_P(GraphicsTest, OpenThrowsAwayTypedKeys) {
    ScratchFolder folder("gm_open_keys");
    // One plain key and one extended key, whose character is 0 and whose scan code is 72. An
    // extended key takes two reads, so both kinds have to be drained completely.
    dospc::BiosKeyPush({'a', 30});
    dospc::BiosKeyPush({0, 72});
    GM_open();
    EXPECT_EQ(dospc::kbhit(), 0);
}

TEST_P(GraphicsTest, WithoutTheDriverOpeningSaysSoAndGoesOn) {
    ScratchFolder folder("gm_open_no_driver");
    dospc::ResetGraphics();  // forgets the linked-in driver
    ::testing::internal::CaptureStdout();
    GM_open();
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nCan't find .BGI driver file.");
    // The flag is set although no driver was found, so it tells that GM_open ran, not that a
    // graphics mode is active.
    EXPECT_EQ(GraphicsOpened, 1);
}

TEST_P(GraphicsTest, UseEmsOffBeforeOpeningKeepsAreasInFarMemory) {
    ScratchFolder folder("gm_open_no_ems");
    // Has to be cleared before GM_open, which keeps a 0 as it is. In the mode with expanded memory
    // this shows that the caller's choice outweighs the memory present.
    UseEMS = 0;
    GM_open();
    EXPECT_EQ(UseEMS, 0);
    EXPECT_EQ(EMSHandlesAtStart, 0xFFFF) << "nothing asked the driver";
}

TEST_P(GraphicsTest, ReopenKeepsGraphicsModeAndResetsTheRest) {
    ScratchFolder folder("gm_reopen");
    GM_open();
    // A pixel in a colour other than the desktop's, to show that reopening paints the screen
    // again.
    dospc::putpixel(3, 3, 12);
    coreState.GraphDriver = 77;  // would show if initgraph ran again
    CaretOn = 1;
    const Rect r{0, 0, 20, 20};
    InvertRect(&r);  // leaves the XOR write mode behind
    GM_reopen();
    EXPECT_EQ(coreState.GraphDriver, 77);
    EXPECT_EQ(CaretOn, 0);
    // Were the desktop still drawn in XOR mode, this pixel would be 12 XOR 7, or 11, and the
    // untouched desktop around it 7 XOR 7, or 0.
    EXPECT_EQ(dospc::getpixel(3, 3), 7u);
    EXPECT_TRUE(SameScreen(Screen(640 * 480, 7), Snapshot()))
        << "the desktop is drawn with COPY_PUT";
}

struct SchemeCase {
    const char* name;
    std::vector<uint8_t> file;  // empty: no file
    int16_t colours;
    int record_base;  // every read role comes from this record; -1: defaults
    int16_t window;   // WindowColour expected
    int16_t shadow;   // ShadowColour expected
};

TEST_P(GraphicsTest, SchemeFileRecordsByColourCount) {
    // With 16 or 256 colours the first record counts, with 4 the second and with 2 the third. The
    // expected colours are base + 24 for the window and base + 52 for the shadow, so base 200
    // gives 224 and 252. When the file ends early, the values of the last record read stay.
    const SchemeCase cases[] = {
        {"16 colours, one record", Record(100), 16, 100, 124, 152},
        {"256 colours, one record", Record(100), 256, 100, 124, 152},
        {"16 colours, three records: the first", Join({Record(100), Record(200), Record(300)}), 16,
         100, 124, 152},
        {"4 colours, one record: the second read finds the end", Record(100), 4, 100, 124, 152},
        {"4 colours, two records: the second", Join({Record(100), Record(200)}), 4, 200, 224, 252},
        {"2 colours, three records: the third", Join({Record(100), Record(200), Record(300)}), 2,
         300, 324, 352},
        {"no file, 4 colours", {}, 4, -1, 0, 9},
        {"no file, 2 colours", {}, 2, -1, 0, 9},
        {"no file, 16 colours", {}, 16, -1, 1, 0},
    };
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each case has its own folder object, destroyed before the
        // next case begins. The cases without a file rely on finding no gmcolors.cfg.
        ScratchFolder folder("scheme");
        if (!c.file.empty()) ScratchFolder::Write("gmcolors.cfg", c.file);
        PowerOnHeadless(GetParam().ems_kb);  // the load-time scheme
        ShadowColour = 9;                    // 2 and 4 colours have no default for it
        // Called directly instead of through GM_open, so colour counts can be tried that the VGA
        // screen of these tests would not give.
        LoadColourScheme(c.colours);
        EXPECT_EQ(WindowColour, c.window);
        EXPECT_EQ(ShadowColour, c.shadow);
        EXPECT_EQ(CaretColour, HotKeyColour);
        // Cases without a file have no record to compare with.
        // WithoutAFileEveryRoleTakesTheDefaultOfItsColourCount checks their roles one by one.
        if (c.record_base < 0) continue;
        for (const RecordWord& word : kRecordWords) {
            EXPECT_EQ(ColourScheme.*word.role, c.record_base + word.offset) << word.name;
        }
        // The unread roles keep the defaults of the colour count.
        for (const RecordWord& word : kUnreadRoles) {
            // The defaults must be those of the requested count even when a record was read:
            // BoxColour is 5 with 4 colours but 14 with 16.
            EXPECT_EQ(ColourScheme.*word.role, DefaultOf(word.role, c.colours)) << word.name;
        }
    }
}

TEST_P(GraphicsTest, WithoutAFileEveryRoleTakesTheDefaultOfItsColourCount) {
    ScratchFolder folder("scheme_defaults");
    // 256 is tried beside 16 because the two must lead to the same column of defaults.
    for (const int16_t colours : {int16_t{2}, int16_t{4}, int16_t{16}, int16_t{256}}) {
        SCOPED_TRACE(testing::Message() << colours << " colours");
        // Every role holds a value no default has, so a role left unset shows.
        for (const DefaultRole& role : kDefaultScheme) ColourScheme.*role.role = -7;
        // ShadowColour has no row in the table, so the loop above misses it. 9 differs from its
        // default of 0, which makes a kept value and a set one distinguishable.
        ShadowColour = 9;
        LoadColourScheme(colours);
        for (const DefaultRole& role : kDefaultScheme) {
            EXPECT_EQ(ColourScheme.*role.role, DefaultOf(role, colours)) << role.name;
        }
        EXPECT_EQ(ShadowColour, colours <= 4 ? 9 : 0)
            << "2 and 4 colours have no shadow default and keep the old one";
        EXPECT_EQ(CaretColour, HotKeyColour);
    }
}

TEST_P(GraphicsTest, TheDesktopWordAtOffset28OutlastsTheOneAtOffset2) {
    ScratchFolder folder("scheme_desktop");
    std::vector<uint8_t> record = Record(0);
    // Changing the low byte is enough, since all words of Record(0) are below 256 and have a high
    // byte of 0.
    record[2] = 5;   // offset 2
    record[28] = 6;  // offset 28
    ScratchFolder::Write("gmcolors.cfg", record);
    LoadColourScheme(16);
    // Both words set the same role and the record is taken in file order, so the later word wins.
    EXPECT_EQ(DesktopColour, 6);
}

TEST_P(GraphicsTest, ARecordCutShortKeepsTheRolesItDoesNotReachWhole) {
    ScratchFolder folder("scheme_short");
    // Record 1 whole, record 2 up to and including half of the word at offset 6.
    std::vector<uint8_t> file = Join({Record(100), Record(200)});
    // 54 bytes of record 1 plus 7 of record 2, which leaves the second record its words at offsets
    // 0, 2 and 4 and the low byte of the one at 6.
    file.resize(54 + 7);
    ScratchFolder::Write("gmcolors.cfg", file);
    LoadColourScheme(4);
    // Record 1 had left 128 here from its offset 28. Record 2 then sets 202 from offset 2 and ends
    // before its own offset 28 could replace that.
    EXPECT_EQ(DesktopColour, 202) << "offset 2 of record 2 is the last desktop word read";
    EXPECT_EQ(TitleBarColour, 204);
    // Still 100 + 6 from record 1. The whole word in record 2 would have been 206.
    EXPECT_EQ(PanelTextColour, 106) << "half a word is no word";
    // Record 2 ends long before offset 24, so the 100 + 24 of record 1 stands.
    EXPECT_EQ(WindowColour, 124);
}

TEST_P(GraphicsTest, AnUnknownColourCountChangesNoRoleButTheCaret) {
    ScratchFolder folder("scheme_unknown");
    // A readable record is present, so unchanged roles show that the colour count itself is turned
    // down, not that the file was missing.
    ScratchFolder::Write("gmcolors.cfg", Record(100));
    const ColourSchemeRecord before = ColourScheme;
    // Set after the copy was taken and different from CaretColour, so the 13 expected below can
    // only have come from this role.
    HotKeyColour = 13;
    CaretColour = 2;
    LoadColourScheme(8);
    EXPECT_EQ(WindowColour, before.WindowColour);
    EXPECT_EQ(DesktopColour, before.DesktopColour);
    EXPECT_EQ(ShadowColour, before.ShadowColour);
    EXPECT_EQ(CaretColour, 13);
}

TEST_P(GraphicsTest, GmOpenTakesItsSchemeFromTheFileAndPaintsTheDesktop) {
    ScratchFolder folder("scheme_open");
    std::vector<uint8_t> record = Record(0);
    // Record(0) holds each word's own offset, and these bytes replace the two colours under test.
    // HotKeyColour keeps 34, so a caret merely copied from it would not pass as 13.
    record[24] = 2;  // WindowColour
    record[28] = 4;  // DesktopColour
    record[29] = 0;
    ScratchFolder::Write("gmcolors.cfg", record);
    GM_open();
    EXPECT_EQ(WindowColour, 2);
    EXPECT_EQ(CaretColour, 13) << "WindowColour XOR 15";
    EXPECT_TRUE(SameScreen(Screen(640 * 480, 4), Snapshot()));
}

// Closing with an area saved: which path warns, and what the screen shows
// when graphics mode ends.
Screen screen_at_close;
// Runs as a graphics mode hook, which is a plain function without a parameter for a result, so the
// picture goes to a variable outside the test.
void KeepScreenAtClose() {
    screen_at_close = Snapshot();
}

struct CloseCase {
    const char* name;
    bool through_gm_close;
    // Looked up in the environment as NoEMSwarn. The cases show that "true" silences the warning
    // while "yes" does not.
    const char* no_ems_warn;  // nullptr: unset
    bool warns;
};

TEST_P(GraphicsTest, ClosingWithAreasPending) {
    const bool ems = GetParam().ems_kb > 0;
    // The warning is about expanded-memory handles, so the cases that can warn expect it in the
    // mode with expanded memory and not in far memory.
    const CloseCase cases[] = {
        {"CloseGraphics", false, nullptr, ems},
        {"CloseGraphics, NoEMSwarn=true", false, "true", false},
        {"CloseGraphics, NoEMSwarn=yes", false, "yes", ems},
        {"GM_close", true, nullptr, false},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ended graphics mode and may have left areas saved, so each case starts
        // from a fresh machine.
        PowerOnHeadless(GetParam().ems_kb);
        ScratchFolder folder("close");
        if (c.no_ems_warn != nullptr) {
            setenv("NoEMSwarn", c.no_ems_warn, 1);
        } else {
            unsetenv("NoEMSwarn");
        }
        GM_open();
        Scribble();
        const Screen before = Snapshot();
        // Two pop-ups, the second over part of the first.
        for (const Rect& r : {Rect{100, 100, 300, 200}, Rect{250, 150, 400, 260}}) {
            // The area has to be saved before FillRect paints it, or the pop-up itself would be
            // stored instead of what lies under it.
            SaveArea(&r, &SaveStatus);
            ASSERT_EQ(SaveStatus, 0);
            dospc::setcolor(2);
            FillRect(&r);
        }
        // Emptied so that the picture of an earlier case can't pass for this one if the hook is
        // never called.
        screen_at_close.clear();
        // The second hook runs as graphics mode ends. GM_close is expected to put the areas back
        // before that point, which a look at the screen afterwards could not tell.
        dospc::SetGraphicsModeHooks(nullptr, KeepScreenAtClose);
        dospc::ClearRecordedTones();

        ::testing::internal::CaptureStdout();
        if (c.through_gm_close) {
            GM_close();
        } else {
            CloseGraphics();
        }
        std::fflush(stdout);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(dospc::GraphicsActive());

        if (c.warns) {
            EXPECT_EQ(printed,
                      "\n***** WARNING  !!! *****"
                      "\nYou have called CloseGraphics"
                      "\nwith EMS handles pending."
                      "\nUse GM_close instead of CloseGraphics, CloseMouse."
                      "\nset NoEMSwarn=true to avoid this text."
                      "\nYou may need to re-boot.");
            const auto& tones = dospc::RecordedTones();
            // Stops here on a wrong count, because the lines below index both tones: 500 Hz for
            // 150 ms, then 100 Hz for 200 ms.
            ASSERT_EQ(tones.size(), 2u);
            EXPECT_EQ(tones[0].frequency_hz, 500u);
            EXPECT_EQ(tones[0].length_us, 150'000u);
            EXPECT_EQ(tones[1].frequency_hz, 100u);
            EXPECT_EQ(tones[1].length_us, 200'000u);
        } else {
            EXPECT_EQ(printed, "");
            EXPECT_TRUE(dospc::RecordedTones().empty());
        }
        if (c.through_gm_close && ems) {
            // This needs the areas given back last saved first. The second one stored the overlap
            // from (250, 150) to (300, 200) already painted in colour 2; put back after the first,
            // it would leave that patch on the screen.
            EXPECT_TRUE(SameScreen(before, screen_at_close)) << "the area is back before closing";
            EXPECT_EQ(SaveDepth, 1);
            uint16_t open_handles = 0;
            GetEMSHandleCount(&open_handles);
            // Equal to the count taken at opening, so both areas gave up their handles.
            EXPECT_EQ(open_handles, EMSHandlesAtStart);
        } else {
            // One for the empty depth plus the two saved areas. GM_close in far memory also ends
            // here, as it gives back areas in expanded memory only.
            EXPECT_EQ(SaveDepth, 3) << "nothing was given back";
        }
        // The count is 0 once GM_open is done, so a single hide without a matching show gives -1.
        EXPECT_EQ(MouseShowCount, c.through_gm_close ? -1 : 0) << "GM_close hides the mouse once";
    }
}

TEST_P(GraphicsTest, BeepAndDelay) {
    dospc::ClearRecordedTones();
    // The length is in milliseconds and the speaker records microseconds, so 40 becomes 40'000.
    Beep(880, 40);
    Delay(0);
    Beep(220, 1);
    const auto& tones = dospc::RecordedTones();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].frequency_hz, 880u);
    EXPECT_EQ(tones[0].length_us, 40'000u);
    // The gap is the start of the second tone less the end of the first, which leaves the time
    // spent in Delay alone.
    EXPECT_EQ(tones[1].start_us - (tones[0].start_us + tones[0].length_us), 1'000u)
        << "Delay(0) waits a millisecond";
}

TEST_P(GraphicsTest, BiosTicksReadsBothWords) {
    // The high word is 0x12 and the low word 0xFFFF. A low word taken as signed would count as -1
    // and give 0x11FFFF, and a lost high word would give 0xFFFF.
    dospc::BiosReset(0x12FFFF);
    EXPECT_EQ(BiosTicks(), 0x12FFFF);
}

}  // namespace
}  // namespace toolkit
