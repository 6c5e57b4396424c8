// The file list view: paging keys, scroll-bar clicks and drags, picks and
// ticks, locked rows, and the keys it hands back to the dialog.
#include "toolkit/filesel/listview.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dospc/clock/clock.h"
#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/mouse/mouse.h"
#include "screen_fixture.h"
#include "toolkit/core/input.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/input.h"
#include "toolkit/widgets/menus.h"

namespace {

using filesel_test::SameScreen;
using filesel_test::ScreenTest;
using toolkit::FileList;

// Holds one open list view for a test: Open fills list_ and draws it, and Poll gives the view one
// pass over whatever the toolkit's input globals hold at that moment. Key, Click and ScriptedPress
// set up that input and then call Poll. PowerOn has to come before Open, since Open draws on the
// screen.
class ListViewTest : public ScreenTest {
   protected:
    // Entries count from 1 but their names from 0, so entry 10 reads "t09.tis      Set 09". Each
    // text is 19 characters long, and the expected box widths depend on that.
    void Open(int n) {
        int16_t status = 0;
        toolkit::AllocFileList(static_cast<int16_t>(n), &list_, &status);
        ASSERT_EQ(status, 0);
        for (int16_t i = 1; i <= n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "t%02d.tis", i - 1);
            list_.name[i] = static_cast<char*>(dospc::farmalloc(std::strlen(name) + 1));
            std::strcpy(list_.name[i], name);
            std::snprintf(list_.text[i], toolkit::kEntryTextSize, "%s      Set %02d", name, i - 1);
        }
        // The 8 has to match the row count passed to OpenFileListView on the next line. With 8
        // entries or fewer, Poll tells the view that there is no bar.
        scroll_ = n > 8;
        toolkit::OpenFileListView(80, 180, &menu_, &list_, "Select file:", "", 1, 8, &box_, &bar_);
    }
    // The menu and the list go before the base class closes the graphics. Tests that power on once
    // per case free both themselves at the end of each pass, so for them these calls come a second
    // time.
    void TearDown() override {
        toolkit::FreeMenu(&menu_);
        toolkit::FreeFileList(&list_);
        ScreenTest::TearDown();
    }
    int16_t Poll() {
        // 99 is no entry number in these lists of at most 20, so a pass that left the result unset
        // would show up.
        int16_t result = 99;
        toolkit::PollFileList(&menu_, &list_, &bar_, scroll_, filtered_, &result);
        return result;
    }
    // Writes the key straight into the toolkit's globals without PollInput. KeyHit may still be 1
    // afterwards, which is why the mouse helpers clear it before they poll.
    int16_t Key(uint16_t kind, uint8_t character, uint8_t scan = 0) {
        toolkit::KeyHit = 1;
        toolkit::KeyKind = kind;
        toolkit::KeyChar = character;
        toolkit::KeyScan = scan;
        return Poll();
    }
    // Suits presses that the view answers at once, such as arrows and trough, because the button
    // is still down while Poll runs. Picks and thumb drags are followed to the release, so those
    // tests take them from a script.
    int16_t Click(int x, int y) {
        dospc::MouseHostMoveTo(x, y);
        dospc::MouseHostButton(0, true, dospc::ClockNowUs());
        toolkit::KeyHit = 0;
        toolkit::PollInput();
        const int16_t result = Poll();
        dospc::MouseHostButton(0, false, dospc::ClockNowUs());
        // Reads the release, so that the next Click counts as a new press and not as this one
        // still held.
        toolkit::PollInput();
        return result;
    }
    // The next press the script makes, followed by the view to its release.
    int16_t ScriptedPress() {
        // A 1 left from an earlier press would end the loop before the script had made its next
        // one.
        toolkit::MouseButtons = 0;
        for (int i = 0; i < 500 && toolkit::MouseButtons != 1; ++i) {
            toolkit::KeyHit = 0;
            toolkit::PollInput();
        }
        // An EXPECT because ASSERT macros only work in functions that return void.
        EXPECT_EQ(toolkit::MouseButtons, 1);
        return Poll();
    }
    // As the view leaves the bar after it moved to top.
    void MoveTo(int16_t top) {
        list_.top = top;
        // The thumb's place in percent of the whole list: top 12 of 20 gives 11 * 100 / 20 = 55.
        // The rows are not redrawn here, so they keep their old text until the view moves.
        bar_.thumbPosition = (int32_t{top} - 1) * 100 / list_.count;
        toolkit::PlaceThumb(&bar_.trough, &bar_.thumb, bar_.thumbPosition, bar_.thumbSize);
    }
    // r counts from 1, and row r shows entry list_.top + r - 1.
    std::string Row(int r) const { return menu_.itemText[r]; }

    FileList list_;
    toolkit::Menu menu_;
    toolkit::ScrollBar bar_;
    toolkit::Rect box_;
    uint8_t scroll_ = 0;
    // Reaches the view only through Poll, not through Open, so locked rows turn grey at the first
    // redraw after it is set.
    uint8_t filtered_ = 0;
};

TEST_F(ListViewTest, BoxRowsAndBarOfTwentyEntries) {
    PowerOn();
    Open(20);
    EXPECT_EQ(list_.rows, 8);
    EXPECT_EQ(box_.left, 80);
    EXPECT_EQ(box_.top, 180);
    // 19-character entries: 80 + 20 + 152 + 16, then the bar and a margin.
    EXPECT_EQ(box_.right, 268 + 10 + 22);
    EXPECT_EQ(box_.bottom, 299 + 4 + 1);
    EXPECT_EQ(bar_.trough.top, 222);
    EXPECT_EQ(bar_.trough.bottom, 280);
    // 8 of 20 entries are visible, which is 40 percent of the 58-pixel trough: 23 after rounding
    // down.
    EXPECT_EQ(bar_.thumb.bottom - bar_.thumb.top, 23);
    EXPECT_EQ(Row(1), "t00.tis      Set 00");
    EXPECT_EQ(Row(8), "t07.tis      Set 07");
    EXPECT_EQ(menu_.x, 95);
    EXPECT_EQ(menu_.y, 203);
    EXPECT_EQ(dospc::getpixel(80, 180), toolkit::FrameColour);
    ExpectShowCountKept();
}

// Drawn again after the options menu (which leaves left-bottom text) or a
// move (the key legend leaves left-centre), the header stays where the first
// view put it.
TEST_F(ListViewTest, HeaderKeepsItsPlaceWhateverJustificationWasLeft) {
    struct Case {
        const char* what;
        int horizontal;
        int vertical;
    };
    const std::vector<Case> cases = {
        {"left-bottom, as menus leave it", dospc::LEFT_TEXT, dospc::BOTTOM_TEXT},
        {"left-centre, as the key legend leaves it", dospc::LEFT_TEXT, dospc::CENTER_TEXT},
        {"centre-top", dospc::CENTER_TEXT, dospc::TOP_TEXT},
    };
    PowerOn();
    // A known justification for the reference picture, so that it doesn't depend on what PowerOn
    // left.
    dospc::settextjustify(dospc::LEFT_TEXT, dospc::TOP_TEXT);
    Open(3);
    const filesel_test::Screen first = filesel_test::Snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        toolkit::FreeMenu(&menu_);
        dospc::settextjustify(c.horizontal, c.vertical);
        toolkit::OpenFileListView(80, 180, &menu_, &list_, "Select file:", "", 0, 8, &box_, &bar_);
        EXPECT_TRUE(SameScreen(first, filesel_test::Snapshot()));
    }
    ExpectShowCountKept();
}

// With 20 entries in 8 rows the last window starts at 20 - 8 + 1 = 13. Keys stop at the limits:
// PgDn from 9 would reach 17 and gives 13, PgUp from 5 would reach -3 and gives 1.
TEST_F(ListViewTest, PagingKeysMoveTheWindow) {
    PowerOn();
    Open(20);
    struct Step {
        const char* key;
        uint16_t kind;
        uint8_t scan;
        int16_t top;
    };
    const std::vector<Step> steps = {
        {"PgDn", toolkit::kKeyPgDn, 81, 9}, {"PgDn", toolkit::kKeyPgDn, 81, 13},
        {"End", toolkit::kKeyEnd, 79, 13},  {"PgUp", toolkit::kKeyPgUp, 73, 5},
        {"PgUp", toolkit::kKeyPgUp, 73, 1}, {"End", toolkit::kKeyEnd, 79, 13},
        {"Home", toolkit::kKeyHome, 71, 1},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(std::to_string(i + 1) + ". " + steps[i].key);
        EXPECT_EQ(Key(steps[i].kind, 0, steps[i].scan), toolkit::kListNothingPicked);
        EXPECT_EQ(list_.top, steps[i].top);
        char first[toolkit::kEntryTextSize];
        std::snprintf(first, sizeof first, "t%02d.tis      Set %02d", steps[i].top - 1,
                      steps[i].top - 1);
        EXPECT_EQ(Row(1), first);
        EXPECT_EQ(bar_.thumbPosition, (steps[i].top - 1) * 100 / 20);
        ExpectShowCountKept();
    }
}

// Paging by keys takes the highlight bar off, which leaves the write mode at
// XOR; the trough and thumb must still be drawn with their outlines in copy
// mode.
TEST_F(ListViewTest, TheBarAfterPagingKeysIsDrawnInCopyMode) {
    PowerOn();
    Open(20);
    struct Step {
        const char* key;
        uint16_t kind;
        uint8_t scan;
    };
    const std::vector<Step> steps = {
        {"PgDn", toolkit::kKeyPgDn, 81}, {"PgDn", toolkit::kKeyPgDn, 81},
        {"PgUp", toolkit::kKeyPgUp, 73}, {"End", toolkit::kKeyEnd, 79},
        {"Home", toolkit::kKeyHome, 71},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(std::to_string(i + 1) + ". " + steps[i].key);
        Key(steps[i].kind, 0, steps[i].scan);
        const auto paged = filesel_test::Snapshot();
        // Draws the bar again in place as the reference. Lines drawn in XOR would have mixed with
        // the pixels beneath them and would differ from this copy. The trough goes first because
        // the thumb lies on top of it.
        dospc::setwritemode(dospc::COPY_PUT);
        toolkit::DrawTrough(&bar_.trough);
        toolkit::PlaceThumb(&bar_.trough, &bar_.thumb, bar_.thumbPosition, bar_.thumbSize);
        const auto copied = filesel_test::Snapshot();
        EXPECT_TRUE(SameScreen(copied, paged));
    }
}

TEST_F(ListViewTest, FewEntriesHaveNoBarAndDoNotPage) {
    PowerOn();
    Open(5);
    EXPECT_EQ(list_.rows, 5);
    // The same entry width as with twenty entries but without the bar's 22 pixels, so the box ends
    // at 278 and not at 300.
    EXPECT_EQ(box_.right, 268 + 10);
    for (const uint16_t kind : {toolkit::kKeyPgDn, toolkit::kKeyEnd, toolkit::kKeyPgUp}) {
        Key(kind, 0);
        EXPECT_EQ(list_.top, 1) << "key kind " << kind;
    }
    // A press right of the rows, where a bar would be, is outside the view.
    EXPECT_EQ(Click(290, 250), toolkit::kListOutside);
}

// from is the first visible entry before the click, top the one expected after it.
struct ClickCase {
    const char* what;
    int16_t from;
    int x, y;
    int16_t top;
};

// Unlike the paging keys, a trough click that would pass a limit does nothing: from 10 a page down
// would be 18, beyond 13, so the top stays 10. From 1 the page reaches 9, but the expected top is
// 13, where PgDn gives 9.
TEST_F(ListViewTest, ArrowAndTroughClicks) {
    const std::vector<ClickCase> cases = {
        {"down arrow from 12", 12, 279, 290, 13},
        {"down arrow at the end", 13, 279, 290, 13},
        {"up arrow from 2", 2, 279, 210, 1},
        {"up arrow at the start", 1, 279, 210, 1},
        {"trough below from 1: a page, then pulled to the end", 1, 279, 270, 13},
        {"trough below from 10: would pass the end", 10, 279, 276, 10},
        {"trough above from 5: would pass the start", 5, 279, 226, 5},
        {"trough above from 9", 9, 279, 230, 1},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        PowerOn();
        Open(20);
        // The thumb has to move as well, since its place decides what a trough click means. From 5
        // it starts at 222 + 58 * 20 / 100 = 233, so the click at 226 lies above it.
        MoveTo(c.from);
        EXPECT_EQ(Click(c.x, c.y), toolkit::kListBarHandled);
        EXPECT_EQ(list_.top, c.top);
        EXPECT_EQ(bar_.thumbPosition, (c.top - 1) * 100 / 20);
        ExpectShowCountKept();
        toolkit::FreeMenu(&menu_);
        toolkit::FreeFileList(&list_);
        toolkit::GM_close();
    }
}

TEST_F(ListViewTest, ThumbDraggedToTheBottomShowsTheLastWindow) {
    // The thumb spans 222 to 245 at the start, so 233 is its middle. The drag ends far below the
    // trough, whose bottom is 280, so the thumb has to be held at the end.
    PowerOn({"move 279 233", "press left", "move 279 476", "release left"});
    Open(20);
    for (int i = 0; i < 200 && toolkit::MouseButtons != 1; ++i) toolkit::PollInput();
    ASSERT_EQ(toolkit::MouseButtons, 1);
    EXPECT_EQ(Poll(), toolkit::kListBarHandled);
    EXPECT_EQ(list_.top, 13);
    // Not the 60 that paging to the same window gives, (13 - 1) * 100 / 20: a thumb dropped at the
    // bottom counts as the full 100.
    EXPECT_EQ(bar_.thumbPosition, 100);
    EXPECT_EQ(Row(1), "t12.tis      Set 12");
    EXPECT_EQ(Row(8), "t19.tis      Set 19");
    ExpectShowCountKept();
}

TEST_F(ListViewTest, PickTogglesTheTickOfTheEntry) {
    // Rows are 11 pixels apart with row 1 at about 212, so 223 falls in row 2. With top 9 that is
    // entry 9 + 2 - 1 = 10.
    PowerOn({"click 150 223", "click 150 223"});
    Open(20);
    Key(toolkit::kKeyPgDn, 0, 81);  // top 9
    // Row 2 shows entry 10; its tick's corner is at (92, 229).
    EXPECT_EQ(ScriptedPress(), 10);
    EXPECT_EQ(list_.ticked[10], 1);
    EXPECT_EQ(dospc::getpixel(92, 229), toolkit::TickColour);
    EXPECT_EQ(ScriptedPress(), 10);
    EXPECT_EQ(list_.ticked[10], 0);
    EXPECT_EQ(dospc::getpixel(92, 229), toolkit::WindowColour);
    // Enter picks the row last chosen.
    EXPECT_EQ(Key(toolkit::kKeyOther, 13), 10);
    EXPECT_EQ(list_.ticked[10], 1);
    ExpectShowCountKept();
}

TEST_F(ListViewTest, LockedRowsCannotBePickedOnceRedrawn) {
    // A press on a greyed row is followed until the pointer leaves the rows.
    PowerOn({"click 150 223", "move 500 400", "click 150 212"});
    Open(20);
    list_.ticked[2] = 1;
    list_.locked[2] = 1;
    filtered_ = 1;
    // The first drawing shows it like the others.
    EXPECT_EQ(menu_.itemEnabled[2], 1);
    // The window is already at the top, but Home still redraws the rows, and that is when
    // filtered_ and the lock take effect.
    Key(toolkit::kKeyHome, 0, 71);
    EXPECT_EQ(menu_.itemEnabled[2], 0);
    EXPECT_EQ(ScriptedPress(), toolkit::kListNothingPicked);
    EXPECT_EQ(list_.ticked[2], 1);
    EXPECT_EQ(dospc::getpixel(92, 229), toolkit::TickColour);
    // Row 1 is not locked, so the refused press before it must not have blocked later picks.
    EXPECT_EQ(ScriptedPress(), 1);
    EXPECT_EQ(list_.ticked[1], 1);
}

TEST_F(ListViewTest, KeysForTheDialogComeBack) {
    struct KeyCase {
        const char* what;
        uint16_t kind;
        uint8_t character;
        uint8_t scan;
    };
    const std::vector<KeyCase> cases = {
        {"Esc", toolkit::kKeyEsc, 0, 0},      {"Ctrl+Enter", toolkit::kKeyOther, 10, 0},
        {"Tab", toolkit::kKeyOther, 9, 0},    {"Backspace", toolkit::kKeyOther, 8, 0},
        {"Alt+O", toolkit::kKeyOther, 0, 24}, {"Ctrl+O", toolkit::kKeyOther, 15, 0},
        {"Right", toolkit::kKeyRight, 0, 77}, {"Left", toolkit::kKeyLeft, 0, 75},
        {"F1", toolkit::kKeyOther, 0, 59},    {"Ins", toolkit::kKeyIns, 0, 82},
        {"Del", toolkit::kKeyDel, 0, 83},
    };
    PowerOn();
    Open(20);
    Scribble();
    // Puts clean rows back over the scribbled screen before the reference picture. All the keys
    // then run on this one view, so a change left by one key also fails the cases after it.
    toolkit::ShowListRows(&menu_, &list_, menu_.x, menu_.y, 8, 1, 0);
    const auto before = filesel_test::Snapshot();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Key(c.kind, c.character, c.scan), toolkit::kListKeyForDialog);
        // The key stays pending so that the dialog can act on it after the view has declined it.
        EXPECT_EQ(toolkit::KeyHit, 1);
        EXPECT_EQ(toolkit::UsingMouse, 1) << "the key pass left keyboard mode on";
        EXPECT_EQ(list_.top, 1);
        for (int i = 1; i <= 20; ++i) EXPECT_EQ(list_.ticked[i], 0);
        // No highlight bar is left behind.
        const auto after = filesel_test::Snapshot();
        EXPECT_TRUE(SameScreen(before, after));
        ExpectShowCountKept();
    }
}

// A pop-up worked by keys leaves the toolkit in keyboard mode; a pass of the
// list without a key still works by mouse: a keyboard pass would pull the
// pointer onto the highlighted row and take the press there.
TEST_F(ListViewTest, APassWithoutAKeyWorksByMouseWhateverModeWasLeft) {
    struct Case {
        const char* what;
        std::vector<std::string> script;
        int16_t result;
        int16_t top;
    };
    const std::vector<Case> cases = {
        {"a click on row 3", {"click 150 234"}, 3, 1},
        {"a click on the down arrow", {"click 279 290"}, toolkit::kListBarHandled, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PowerOn(c.script);
        Open(20);
        // Set after Open, as the state left by a pop-up; the pass itself has to bring mouse mode
        // back.
        toolkit::UsingMouse = 0;
        EXPECT_EQ(ScriptedPress(), c.result);
        EXPECT_EQ(list_.top, c.top);
        EXPECT_EQ(toolkit::UsingMouse, 1);
        toolkit::FreeMenu(&menu_);
        toolkit::FreeFileList(&list_);
        toolkit::GM_close();
    }
}

TEST_F(ListViewTest, PointerAwayFromTheViewWithoutAKey) {
    PowerOn();
    Open(20);
    toolkit::KeyHit = 0;
    dospc::MouseHostMoveTo(500, 400);
    // No button is down, so the pointer's position alone gives this result.
    EXPECT_EQ(Poll(), toolkit::kListOutside);
}

}  // namespace
