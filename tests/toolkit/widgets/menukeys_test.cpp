/*
 * Checks how a key becomes a menu choice, and how items are highlighted, greyed and waited on.
 * Build fills menu_ from a short list, and the key tests pass hand-made key records straight to
 * the toolkit functions, with no script and no drawing. The drawing tests place the menu and call
 * DrawMenu first, because bars and greyed items are positioned from the drawn menu. The last test
 * plays scripts to find out which events end a wait.
 */
#include "toolkit/core/menukeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/toolkit/widgets/widget_fixture.h"
#include "toolkit/core/draw.h"

namespace toolkit {
namespace {

using namespace testing_support;

// A key that yields a character: the leading 1 marks a key as present, and the scan code stays 0.
KeyStateRecord Char(char ch) {
    return KeyStateRecord{1, static_cast<uint8_t>(ch), 0, kKeyOther};
}

// A key known by its scan code and kind, with character 0. Esc is built this way too, so it isn't
// treated as a control character.
KeyStateRecord Extended(uint8_t scan, uint16_t kind) {
    return KeyStateRecord{1, 0, scan, kind};
}

const KeyStateRecord kDown = Extended(80, kKeyDown);
const KeyStateRecord kUp = Extended(72, kKeyUp);
const KeyStateRecord kRight = Extended(77, kKeyRight);
const KeyStateRecord kLeft = Extended(75, kKeyLeft);
const KeyStateRecord kHome = Extended(71, kKeyHome);
const KeyStateRecord kEnd = Extended(79, kKeyEnd);

// Describes one item; the defaults give an enabled item without a hot key. A 0 in hotChar or
// hotScan means none and must not match a key whose character or scan code is 0.
struct ItemSpec {
    const char* text;
    bool enabled = true;
    char hotChar = 0;
    uint8_t hotScan = 0;
};

class MenuKeysTest : public ::testing::Test {
   protected:
    void SetUp() override { OpenToolkit(kFarMemory.ems_kb); }
    void TearDown() override { FreeMenu(&menu_); }

    // Sets up menu_ with the list's entries as items 1 and up, so list index 0 becomes item 1.
    // InitMenu allocates the texts that strcpy then fills, hence the check of status before the
    // loop. A test that builds again frees the old menu first.
    void Build(const std::vector<ItemSpec>& items) {
        int16_t status = 0;
        InitMenu(static_cast<int16_t>(items.size()), &menu_, &status);
        ASSERT_EQ(status, 0);
        for (std::size_t n = 0; n < items.size(); ++n) {
            const auto i = static_cast<int16_t>(n + 1);
            std::strcpy(menu_.itemText[i], items[n].text);
            menu_.itemEnabled[i] = items[n].enabled ? 1 : 0;
            menu_.itemHotChar[i] = static_cast<uint8_t>(items[n].hotChar);
            menu_.itemHotScan[i] = items[n].hotScan;
        }
    }

    Menu menu_;
};

// For a key that chooses nothing, choice is -1 and currentAfter repeats current; otherwise the two
// results are the same item.
struct ChoiceCase {
    const char* name;
    std::vector<ItemSpec> items;
    int16_t current;
    KeyStateRecord key;
    int16_t choice;
    int16_t currentAfter;
};

TEST_F(MenuKeysTest, KeyChoosesItemAndMovesCurrent) {
    // Letters are looked up as capitals anywhere in the text: "e" skips "Name" and finds
    // "Extension", and "a" finds nothing because these texts hold only small ones.
    const std::vector<ItemSpec> sortMenu = {{"Name"}, {"Extension"}, {"Date-Time"}};
    // Only items 1 and 4 can be reached with the arrows. Down from 1 passes the separator and the
    // disabled item to 4, and from 4 it passes item 5 and wraps to 1.
    const std::vector<ItemSpec> gaps = {{"Alpha"}, {"_"}, {"Beta", false}, {"Gamma"}, {"_"}};
    const std::vector<ItemSpec> disabledEnds = {{"Alpha", false}, {"Beta"}, {"_"}};
    // Hot keys come before the letter search: "x" takes "Box" through its hot character although
    // "eXit" holds a capital X earlier. The scan 0 case would return 1 if an empty hot key
    // matched, but returns 2 because the key acts as Down. Home and End take the first and last
    // item without asking whether it is selectable.
    const ChoiceCase cases[] = {
        {"lower e finds Extension", sortMenu, 1, Char('e'), 2, 2},
        {"capital E finds Extension", sortMenu, 1, Char('E'), 2, 2},
        {"a finds no capital A", sortMenu, 2, Char('a'), -1, 2},
        {"d finds Date-Time", sortMenu, 1, Char('d'), 3, 3},
        {"a sign finds the first item holding it", sortMenu, 1, Char('-'), 3, 3},
        {"a disabled item is not found by its letter",
         {{"Name"}, {"Extension", false}, {"Date-Time"}},
         1,
         Char('e'),
         -1,
         1},
        {"an enabled separator is found by _", gaps, 1, Char('_'), 2, 2},
        {"Down skips separator and disabled item", gaps, 1, kDown, 4, 4},
        {"Down on the last selectable item wraps", gaps, 4, kDown, 1, 1},
        {"Right moves like Down", gaps, 1, kRight, 4, 4},
        {"Up on the first item wraps to the last selectable", gaps, 1, kUp, 4, 4},
        {"Left moves like Up", gaps, 4, kLeft, 1, 1},
        {"Home chooses a disabled first item", disabledEnds, 2, kHome, 1, 1},
        {"End chooses a separator last item", disabledEnds, 2, kEnd, 3, 3},
        {"Tab is ignored", sortMenu, 2, Char('\t'), -1, 2},
        {"Backspace is ignored", sortMenu, 2, Char('\b'), -1, 2},
        {"Ctrl-N is ignored", sortMenu, 2, Char('\x0e'), -1, 2},
        {"Esc is ignored", sortMenu, 2, Extended(1, kKeyEsc), -1, 2},
        {"PgDn is ignored", sortMenu, 2, Extended(81, kKeyPgDn), -1, 2},
        {"F1 is ignored", sortMenu, 2, Extended(59, kKeyOther), -1, 2},
        {"hot character before the letter search",
         {{"eXit"}, {"Box", true, 'x'}},
         1,
         Char('x'),
         2,
         2},
        {"hot key by the scan code of F1",
         {{"Open"}, {"Help", true, 0, 59}},
         1,
         Extended(59, kKeyOther),
         2,
         2},
        {"items without a hot key are not chosen by a key of scan 0",
         {{"Open"}, {"Help"}},
         1,
         Extended(0, kKeyDown),
         2,
         2},
        {"Down in a menu without a selectable item keeps current",
         {{"_"}, {"Off", false}, {"_"}},
         2,
         kDown,
         -1,
         2},
        {"Up from beyond the last item steps onto the last", sortMenu, 5, kUp, 3, 3},
        {"Down from beyond the last item wraps to the first", sortMenu, 5, kDown, 1, 1},
        {"Up in a menu without a selectable item keeps current",
         {{"_"}, {"Off", false}},
         1,
         kUp,
         -1,
         1},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Build allocates new texts, so those of the previous case are released first.
        FreeMenu(&menu_);
        Build(c.items);
        menu_.current = c.current;
        EXPECT_EQ(MenuKeyChoice(&c.key, &menu_), c.choice);
        EXPECT_EQ(menu_.current, c.currentAfter);
    }
}

// Control characters are ignored except Enter, and so are the extended keys that don't move within
// a menu. A record without a key gives 0, so 1 means that a key was there and was ignored.
TEST_F(MenuKeysTest, IgnoredKeys) {
    struct Case {
        const char* name;
        KeyStateRecord key;
        int16_t ignored;
    };
    const Case cases[] = {
        {"Enter", Char('\r'), 0},
        {"letter", Char('q'), 0},
        {"Tab", Char('\t'), 1},
        {"Backspace", Char('\b'), 1},
        {"Ctrl-A", Char('\x01'), 1},
        {"Ctrl-Z", Char('\x1a'), 1},
        {"character 200", KeyStateRecord{1, 200, 0, kKeyOther}, 0},
        {"Up", kUp, 0},
        {"Down", kDown, 0},
        {"Left", kLeft, 0},
        {"Right", kRight, 0},
        {"Home", kHome, 0},
        {"End", kEnd, 0},
        {"Esc", Extended(1, kKeyEsc), 1},
        {"PgUp", Extended(73, kKeyPgUp), 1},
        {"Ins", Extended(82, kKeyIns), 1},
        {"Del", Extended(83, kKeyDel), 1},
        {"F1", Extended(59, kKeyOther), 1},
        {"no key", KeyStateRecord{0, 0, 0, kKeyOther}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsIgnoredKey(&c.key), c.ignored) << c.name;
    }
}

// An enabled separator isn't selectable, although its "_" can still find it as a character in
// MenuKeyChoice. SameText compares whole strings and minds upper and lower case, so "__" is no
// separator.
TEST_F(MenuKeysTest, SelectableAndSameText) {
    Build({{"Open"}, {"_"}, {"Shut", false}, {"_", false}});
    EXPECT_EQ(ItemSelectable(1, &menu_), 1);
    EXPECT_EQ(ItemSelectable(2, &menu_), 0);
    EXPECT_EQ(ItemSelectable(3, &menu_), 0);
    EXPECT_EQ(ItemSelectable(4, &menu_), 0);
    EXPECT_EQ(SameText("_", "_"), 1);
    EXPECT_EQ(SameText("_", "__"), 0);
    EXPECT_EQ(SameText("Open", "open"), 0);
}

TEST_F(MenuKeysTest, HighlightBarGeometryAndUndo) {
    Build({{"Name"}, {"Extension"}, {"Date-Time"}});
    menu_.x = 200;
    menu_.y = 100;
    DrawMenu(&menu_, false);
    const Screen drawn = Snapshot();
    // Compared with its own starting value, since what matters is that highlighting leaves the
    // count unchanged.
    const int16_t countBefore = MouseShowCount;

    int16_t item = 2;
    Rect bar;
    HighlightItem(&item, &menu_, &bar);
    const Screen lit = Snapshot();
    // Item 2 starts one LineHeight below the first row, and its bar ends one pixel past the top of
    // the third.
    const Rect expected{static_cast<int16_t>(200 + FrameWidth),
                        static_cast<int16_t>(100 + TextInsetY + LineHeight),
                        static_cast<int16_t>(menu_.box.right - FrameWidth),
                        static_cast<int16_t>(100 + TextInsetY + 2 * LineHeight + 1)};
    EXPECT_EQ(bar.left, expected.left);
    EXPECT_EQ(bar.top, expected.top);
    EXPECT_EQ(bar.right, expected.right);
    EXPECT_EQ(bar.bottom, expected.bottom);
    EXPECT_EQ(menu_.highlight.top, expected.top);
    EXPECT_TRUE(InvertedExactly(drawn, lit, expected));
    EXPECT_EQ(MouseShowCount, countBefore);

    // A negative item draws nothing and keeps the remembered bar.
    int16_t none = -1;
    // Recognisable values, so that a write to the rectangle would show.
    Rect untouched{1, 2, 3, 4};
    HighlightItem(&none, &menu_, &untouched);
    EXPECT_TRUE(SameScreen(lit, Snapshot()));
    EXPECT_EQ(menu_.highlight.top, expected.top);
    EXPECT_EQ(untouched.left, 1);

    // Highlighting the same item again takes the bar off, because the bar is an inversion.
    HighlightItem(&item, &menu_, &bar);
    EXPECT_TRUE(SameScreen(drawn, Snapshot()));

    // Takes no item number: it inverts the bar remembered in menu_.highlight, so it works only
    // after HighlightItem has set one.
    ToggleHighlight(&menu_);
    EXPECT_TRUE(SameScreen(lit, Snapshot()));
    ToggleHighlight(&menu_);
    EXPECT_TRUE(SameScreen(drawn, Snapshot()));
    EXPECT_EQ(MouseShowCount, countBefore);
}

TEST_F(MenuKeysTest, GreyedItemIsHatchedInTheWindowColour) {
    Build({{"Name"}, {"Extension"}});
    menu_.x = 100;
    menu_.y = 60;
    DrawMenu(&menu_, false);
    // Unusual settings, chosen before the call so that the checks at the end can tell whether
    // DrawGreyedItem put the pen and background colour back.
    dospc::setcolor(5);
    dospc::moveto(33, 44);
    dospc::setbkcolor(2);
    DrawGreyedItem(&menu_, 2, 6);

    // The cell: from the pen (x + inset, y + 2 rows), its text one inset lower.
    const int px = 100 + TextInsetX;
    const int py = 60 + 2 * LineHeight;
    const int top = py - LineHeight + TextInsetY + 3;
    const int bottom = py + 3;
    const int right = px + dospc::textwidth("Extension");
    int textPixels = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = px; x <= right; ++x) {
            const unsigned colour = dospc::getpixel(x, y);
            // Each second column, counted from the pen, is painted over in the window colour. With
            // px at 110, columns 110, 112 and 114 are hatched while 111 and 113 show the cell; the
            // rightmost column is left unhatched.
            if ((x - px) % 2 == 0 && x < right) {
                ASSERT_EQ(colour, static_cast<unsigned>(WindowColour)) << x << ", " << y;
            } else {
                ASSERT_TRUE(colour == 6 || colour == static_cast<unsigned>(TextColour))
                    << x << ", " << y << " is " << colour;
                textPixels += colour == static_cast<unsigned>(TextColour) ? 1 : 0;
            }
        }
    }
    // Enough of the text must show between the hatched columns to stay readable.
    EXPECT_GT(textPixels, 20);
    // The pen, the background colour and the write mode are given back.
    EXPECT_EQ(dospc::getx(), 33);
    EXPECT_EQ(dospc::gety(), 44);
    EXPECT_EQ(dospc::getbkcolor(), 2);
}

TEST_F(MenuKeysTest, WaitClickInReturnsOnAPressInsideOrAKey) {
    Build({{"Name"}, {"Extension"}});
    menu_.x = 100;
    menu_.y = 100;
    DrawMenu(&menu_, false);

    // A press outside and a right press inside do not end the wait.
    Play("click 50 50\nmove 120 110\npress right\nrelease right\n");
    // The wait goes on past both presses until the script runs out, which stops the program with
    // this status instead of returning.
    EXPECT_EQ(StopStatus([&] { WaitClickIn(&menu_); }), kScriptEndedExit);

    // No release in the script: the wait ends on the press itself, so the button still reads as
    // down afterwards.
    Play("move 120 110\npress left\n");
    EXPECT_TRUE(Returns([&] { WaitClickIn(&menu_); }));
    EXPECT_EQ(MouseButtons, 1);
    EXPECT_EQ(MouseX, 120);

    // Lets go of the button the script left down and moves the pointer outside the menu, so that
    // the key alone can end the next wait.
    dospc::MouseHostButton(0, false, dospc::ClockNowUs());
    PointerAt(10, 10);
    Play("key z\n");
    EXPECT_TRUE(Returns([&] { WaitClickIn(&menu_); }));
    // The key that ended the wait stays available to the caller.
    EXPECT_EQ(KeyHit, 1);
    EXPECT_EQ(KeyChar, 'z');
}

}  // namespace
}  // namespace toolkit
