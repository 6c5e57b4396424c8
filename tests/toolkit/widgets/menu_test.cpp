/*
 * Draws menus on the emulated DOS screen, plays scripted keys and mouse moves at them, and
 * compares screenshots, choices and shared toolkit state with what is expected. A typical test
 * calls DrawFileMenu, which keeps a reference screenshot in drawn_, then Run, which plays a script
 * and returns the choice, and at the end RestoreMenu, which demands the screen seen before the
 * menu was drawn. A highlight bar is an inversion, so a test that leaves one lit toggles it off
 * before comparing with drawn_ again. UsingMouse, KeyHit, MouseShowCount and SaveDepth are globals
 * shared with the toolkit, so a pass that depends on one sets it first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dospc/clock/clock.h"
#include "dospc/dos/dos.h"
#include "tests/toolkit/widgets/widget_fixture.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/menukeys.h"
#include "toolkit/widgets/menus.h"
#include "toolkit/widgets/pointer.h"

namespace toolkit {
namespace {

using namespace testing_support;

// Far enough from the right and bottom edges that DrawMenu leaves the position alone, which lets
// the tests work out rows and columns from these constants. There is also room above for a title
// bar.
constexpr int16_t kMenuX = 200;
constexpr int16_t kMenuY = 150;

// The y in the middle of item i's row of a menu at kMenuY.
int RowY(int i) {
    // Items count from 1: item 1 adds no whole row and has its middle TextInsetY + LineHeight / 2
    // below kMenuY, and item 4 lies three rows lower. The result is no longer right once a menu
    // has been dragged away from kMenuY.
    return kMenuY + TextInsetY + (i - 1) * LineHeight + LineHeight / 2;
}

// Ends with a newline so that script steps can be joined with +; MoveTo(50, 50) is the single step
// "move 50 50".
std::string MoveTo(int x, int y) {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// Holds one menu and the two screenshots it is judged by. The test parameter sets how much EMS the
// toolkit is opened with, so the same expectations have to hold for each memory mode.
class MenuTest : public ::testing::TestWithParam<MemoryMode> {
   protected:
    void SetUp() override {
        OpenToolkit(GetParam().ems_kb);
        // Taken before any menu is drawn; RestoreMenu later compares against it pixel by pixel.
        original_ = Snapshot();
    }
    // Also runs for tests that never fill menu_ or have freed it already, so FreeMenu has to
    // accept an empty menu.
    void TearDown() override { FreeMenu(&menu_); }

    // A four-item menu with a separator, drawn with its saved area (and a
    // title bar when there is a title).
    void DrawFileMenu(const char* title = "") {
        SetItems(&menu_, {"Open", "Extension", "_", "Quit"}, title);
        menu_.x = kMenuX;
        menu_.y = kMenuY;
        DrawMenu(&menu_, true);
        // The title comes second because its bar is fitted to the box that DrawMenu has settled.
        // Each of the two draws saves the area it covers, taking SaveDepth from 1 to 2 and, with a
        // title, to 3.
        if (title[0] != '\0') {
            DrawMenuTitle(&menu_, true);
        }
        // Includes the title bar but no highlight bar, so it is the state a cancelled pass must
        // come back to.
        drawn_ = Snapshot();
    }

    // Gives the menu's areas back; the screen must then be as it was.
    void RestoreMenu() {
        // RestoreArea is not told which area to give back, so the number of calls has to match the
        // saves in DrawFileMenu: one for the menu and one more when it has a title.
        RestoreArea(&SaveStatus);
        if (menu_.title[0] != '\0') {
            RestoreArea(&SaveStatus);
        }
        EXPECT_EQ(SaveDepth, 1);
        EXPECT_TRUE(SameScreen(original_, Snapshot()));
        EXPECT_EQ(MouseShowCount, 1);
    }

    // The rectangle that item i's highlight must invert, with i counted from 1. It leaves out the
    // frame at both sides, and its bottom lies one pixel past the top of the next row. It is built
    // from menu_ and not from the constants, so it follows the menu's real position.
    Rect Bar(int i) const {
        return Rect{static_cast<int16_t>(menu_.x + FrameWidth),
                    static_cast<int16_t>(menu_.y + TextInsetY + (i - 1) * LineHeight),
                    static_cast<int16_t>(menu_.box.right - FrameWidth),
                    static_cast<int16_t>(menu_.y + TextInsetY + i * LineHeight + 1)};
    }

    // Plays the script against RunMenu and returns the choice it wrote. KeyHit is cleared first so
    // that a key left over from an earlier pass can't be taken as the first key of this one. The
    // Returns check tells a menu that ended by itself from one still waiting when the script ran
    // out.
    int16_t Run(const std::string& script, bool titleActive = false) {
        KeyHit = 0;
        Play(script);
        // No case expects 99, so a RunMenu that returns without writing a choice fails the
        // caller's comparison.
        int16_t choice = 99;
        EXPECT_TRUE(Returns([&] { RunMenu(&menu_, &choice, titleActive); }));
        return choice;
    }

    Menu menu_;
    Screen original_;
    Screen drawn_;
};

TEST_P(MenuTest, InitMenuRefusesMoreThanSeventyItemsAndChangesNothing) {
    // Values that InitMenu would overwrite if it began work before checking the count; 71 is one
    // above the limit.
    menu_.itemCount = 5;
    menu_.x = 7;
    menu_.current = 3;
    int16_t status = 0;
    InitMenu(71, &menu_, &status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(menu_.itemCount, 5);
    EXPECT_EQ(menu_.current, 3);
    EXPECT_EQ(menu_.itemText[1], nullptr);
    // The 5 stood for no allocated items, so the count goes back to none before the menu is really
    // set up.
    menu_.itemCount = 0;

    // The largest count allowed. Items are numbered from 1, so itemText[70] is the last one and
    // must be usable. The current item goes from 3 back to 1, while the position set by the caller
    // survives.
    InitMenu(70, &menu_, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(menu_.itemCount, 70);
    EXPECT_EQ(menu_.panelCount, 70);
    EXPECT_EQ(menu_.x, 7);  // left as it was
    EXPECT_EQ(menu_.current, 1);
    EXPECT_EQ(menu_.exitItem1, -1);
    EXPECT_EQ(menu_.shadow, 1);
    EXPECT_STREQ(menu_.itemText[70], "");
    EXPECT_EQ(menu_.itemEnabled[70], 1);
}

// Makes the third allocation fail while five items are being set up. The count must then say 2,
// the number of texts really allocated, because FreeMenu has to release those and leave the empty
// third entry alone.
TEST_P(MenuTest, PartlyFailedInitMenuCanBeFreed) {
    int16_t status = 0;
    dospc::FarHeapFailOnCall(3);
    InitMenu(5, &menu_, &status);
    // The forced failure is switched off at once so that it can't reach later allocations.
    dospc::FarHeapNoFailures();
    EXPECT_EQ(status, -1);
    EXPECT_EQ(menu_.itemCount, 2);
    EXPECT_NE(menu_.itemText[1], nullptr);
    EXPECT_NE(menu_.itemText[2], nullptr);
    EXPECT_EQ(menu_.itemText[3], nullptr);
    FreeMenu(&menu_);
    // Cleared pointers matter here: TearDown frees the same menu a second time.
    EXPECT_EQ(menu_.itemText[1], nullptr);
    EXPECT_EQ(menu_.itemText[2], nullptr);
}

// The widest text is picked by its number of characters, and the pixel width of that text then
// sets the box. The title takes no part in the height, which stays at three rows plus the two
// insets.
TEST_P(MenuTest, WidthComesFromTheTitleUnlessAnItemHasMoreCharacters) {
    // A proportional font, so that equal character counts differ in pixels.
    ASSERT_GE(dospc::registerbgifont(&dospc::small_font), 0);
    dospc::settextstyle(dospc::SMALL_FONT, dospc::HORIZ_DIR, 4);
    struct Case {
        const char* name;
        const char* title;
        const char* item;
        const char* widest;
    };
    // In the tie both texts have 4 characters, so the title "iiii" sets the width although "WWWW"
    // is wider in pixels. With 5 characters "WWWWW" beats the title.
    const Case cases[] = {
        {"longer title", "Wide menu title", "ill", "Wide menu title"},
        {"tie goes to the title", "iiii", "WWWW", "iiii"},
        {"longer item", "iiii", "WWWWW", "WWWWW"},
        {"no title", "", "Mm", "Mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A menu of its own for each case, freed at the end of the loop body because TearDown
        // knows only menu_.
        Menu menu;
        SetItems(&menu, {"a", c.item, "b"}, c.title);
        menu.x = 100;
        menu.y = 100;
        DrawMenu(&menu, false);
        EXPECT_EQ(menu.box.right - menu.box.left, dospc::textwidth(c.widest) + 2 * TextInsetX);
        EXPECT_EQ(menu.right, menu.box.right);
        EXPECT_EQ(menu.box.bottom - menu.box.top, 3 * LineHeight + 2 * TextInsetY);
        FreeMenu(&menu);
    }
    // The font is a global setting of the graphics library, so the default is put back.
    dospc::settextstyle(dospc::DEFAULT_FONT, dospc::HORIZ_DIR, 1);
}

// A menu that would run off the right or bottom edge is moved back until its shadow just fits.
// Positions beyond the left or top edge are left as they are.
TEST_P(MenuTest, BoxIsKeptOnTheScreenRightAndBottomOnly) {
    struct Case {
        const char* name;
        int16_t x, y;
        int16_t expectedX, expectedY;
    };
    // "Open", "Extension", "_", "Quit": 9 characters wide, 4 rows.
    const int16_t width = static_cast<int16_t>(9 * CharWidth + 2 * TextInsetX);
    const int16_t height = static_cast<int16_t>(4 * LineHeight + 2 * TextInsetY);
    // The shadow counts as part of the menu: at flushX the box's right edge plus ShadowDX is 639,
    // the last column of a 640-pixel screen. Row 479 plays the same part for flushY.
    const int16_t flushX = static_cast<int16_t>(639 - ShadowDX - width);
    const int16_t flushY = static_cast<int16_t>(479 - ShadowDY - height);
    const Case cases[] = {
        {"inside", 100, 100, 100, 100},
        {"exactly flush", flushX, flushY, flushX, flushY},
        {"one pixel past the right", static_cast<int16_t>(flushX + 1), 100, flushX, 100},
        {"far past the right and bottom", 630, 470, flushX, flushY},
        {"past the left and top stays", -20, -30, -20, -30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu menu;
        SetItems(&menu, {"Open", "Extension", "_", "Quit"});
        menu.x = c.x;
        menu.y = c.y;
        DrawMenu(&menu, false);
        // DrawMenu writes the moved position back into the menu, so a caller must read x and y
        // again after drawing.
        EXPECT_EQ(menu.x, c.expectedX);
        EXPECT_EQ(menu.y, c.expectedY);
        EXPECT_EQ(menu.box.left, c.expectedX);
        EXPECT_EQ(menu.box.top, c.expectedY);
        EXPECT_EQ(menu.right, c.expectedX + width);
        FreeMenu(&menu);
    }
}

TEST_P(MenuTest, DrawnMenuAndTitleAndTheirAreasGivenBack) {
    DrawFileMenu("Files");
    // One level at the start, one for the menu and one for its title bar.
    EXPECT_EQ(SaveDepth, 3);
    EXPECT_EQ(MouseShowCount, 1);
    const Rect& box = menu_.box;
    // Frame, window, shadow (beyond the box and outside it), untouched beyond.
    EXPECT_EQ(PixelOf(drawn_, box.left, box.top + 20), FrameColour);
    EXPECT_EQ(PixelOf(drawn_, box.right - 2, box.bottom - 2), WindowColour);
    EXPECT_EQ(PixelOf(drawn_, box.right + ShadowDX, box.bottom + ShadowDY), ShadowColour);
    // One column past the last one the shadow reaches.
    EXPECT_EQ(PixelOf(drawn_, box.right + ShadowDX + 1, box.bottom + 2),
              PixelOf(original_, box.right + ShadowDX + 1, box.bottom + 2));
    // The shadow is shifted to the right, so just below the box's left end the screen must be
    // untouched.
    EXPECT_EQ(PixelOf(drawn_, box.left + 2, box.bottom + 2),
              PixelOf(original_, box.left + 2, box.bottom + 2));
    // The separator runs across the whole box in the middle of its row.
    const int separatorY = kMenuY + TextInsetY + 3 * LineHeight - LineHeight / 2;
    for (int x = box.left; x <= box.right; ++x) {
        // ASSERT stops at the first wrong pixel and so avoids one failure for each column.
        ASSERT_EQ(PixelOf(drawn_, x, separatorY), FrameColour) << x;
    }
    // "Open": its capital in the hot-key colour, the rest in the text colour.
    int hot = 0;
    int text = 0;
    for (int y = RowY(1) - 6; y <= RowY(1) + 6; ++y) {
        for (int x = kMenuX + TextInsetX; x < kMenuX + TextInsetX + 4 * CharWidth; ++x) {
            const uint8_t colour = PixelOf(drawn_, x, y);
            // The first character cell holds the capital alone, so no pixel of the ordinary text
            // colour may appear in it.
            if (x < kMenuX + TextInsetX + CharWidth) {
                hot += colour == HotKeyColour ? 1 : 0;
                EXPECT_NE(colour, TextColour);
            } else {
                text += colour == TextColour ? 1 : 0;
            }
        }
    }
    // Lower bounds and not exact counts, so the test shows that both parts are visible without
    // depending on the shape of the glyphs.
    EXPECT_GT(hot, 10);
    EXPECT_GT(text, 20);

    // The title bar: "!" box at the left, "D" box at the right, in the bar's colour.
    const int top = kMenuY - TextInsetY - LineHeight;
    EXPECT_EQ(menu_.titleBar.top, top);
    EXPECT_EQ(menu_.titleBar.bottom, kMenuY);
    EXPECT_EQ(menu_.titleBar.right, box.right);
    EXPECT_EQ(menu_.cancelBox.left, kMenuX);
    EXPECT_EQ(menu_.cancelBox.right, kMenuX + CharWidth);
    EXPECT_EQ(menu_.dragBox.left, box.right - CharWidth);
    EXPECT_EQ(menu_.dragBox.right, box.right);
    EXPECT_EQ(PixelOf(drawn_, kMenuX + 30, top + 1), TitleBarColour);
    EXPECT_EQ(PixelOf(drawn_, kMenuX + 30, top), FrameColour);
    EXPECT_EQ(PixelOf(drawn_, box.right, top + 3), FrameColour);
    // The bar's own shadow begins ShadowDY below its top: one pixel under that line is shadow, one
    // pixel above it is still the old screen.
    EXPECT_EQ(PixelOf(drawn_, box.right + 3, top + ShadowDY + 1), ShadowColour);
    EXPECT_EQ(PixelOf(drawn_, box.right + 3, top + ShadowDY - 1),
              PixelOf(original_, box.right + 3, top + ShadowDY - 1));
    RestoreMenu();
}

TEST_P(MenuTest, MenuDrawnForTheKeysPullsThePointerOntoItself) {
    // With the mouse not in use, drawing moves the pointer to the menu's left edge, half a row
    // below its top.
    UsingMouse = 0;
    DrawFileMenu();
    EXPECT_EQ(dospc::MouseDriverX(), kMenuX);
    EXPECT_EQ(dospc::MouseDriverY(), kMenuY + LineHeight / 2);
    RestoreMenu();
}

// One scripted key pass and what it must leave behind. KeyHit and KeyKind still describe the last
// key afterwards, so a caller can tell Enter from Right although both return the current item.
struct KeyCase {
    const char* name;
    const char* script;
    int16_t choice;
    int barItem;  // item whose bar is left shown; 0 none
    uint8_t keyHit;
    uint16_t keyKind;
};

// The cases share one drawn menu, so each must leave it as it was. A pass that returns an item
// leaves that item's bar lit, and one that returns -1 leaves none.
TEST_P(MenuTest, KeyboardPass) {
    // Item 3 is the separator, so two Downs go from 1 to 2 to 4, and Up from item 1 wraps to 4. A
    // letter that matches nothing leaves no item current, which is why Enter after "z" returns -1.
    const KeyCase cases[] = {
        {"Enter takes the current item", "key Enter\n", 1, 1, 1, kKeyOther},
        {"Down then Enter", "key Down\nkey Enter\n", 2, 2, 1, kKeyOther},
        {"Down skips the separator", "key Down\nkey Down\nkey Enter\n", 4, 4, 1, kKeyOther},
        {"Up wraps to the last item", "key Up\nkey Enter\n", 4, 4, 1, kKeyOther},
        {"a letter chooses its item", "key e\nkey Enter\n", 2, 2, 1, kKeyOther},
        {"Right returns the item, bar shown", "key Down\nkey Right\n", 2, 2, 1, kKeyRight},
        {"Home cancels", "key Down\nkey Home\n", -1, 0, 1, kKeyHome},
        {"End cancels", "key End\n", -1, 0, 1, kKeyEnd},
        {"Esc cancels", "key Esc\n", -1, 0, 1, kKeyEsc},
        {"Left cancels", "key Left\n", -1, 0, 1, kKeyLeft},
        {"PgDn cancels", "key PgDn\n", -1, 0, 1, kKeyPgDn},
        {"unmatched letter then Enter", "key z\nkey Enter\n", -1, 0, 1, kKeyOther},
        {"unmatched letter then Esc", "key z\nkey Esc\n", -1, 0, 1, kKeyEsc},
        {"Tab ends the pass", "key Tab\n", -1, 0, 1, kKeyOther},
    };
    DrawFileMenu();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        menu_.current = 1;
        UsingMouse = 0;
        EXPECT_EQ(Run(c.script), c.choice);
        EXPECT_EQ(KeyHit, c.keyHit);
        EXPECT_EQ(KeyKind, c.keyKind);
        const Screen after = Snapshot();
        if (c.barItem > 0) {
            EXPECT_TRUE(InvertedExactly(drawn_, after, Bar(c.barItem)));
            // Inverting the same bar a second time brings the drawn pixels back, which the next
            // line checks.
            ToggleHighlight(&menu_);
        }
        EXPECT_TRUE(SameScreen(drawn_, Snapshot()));
        EXPECT_EQ(MouseShowCount, 1);
    }
    RestoreMenu();
}

// A pass that starts with the keys goes over to the mouse when the left button is newly pressed on
// the menu. UsingMouse shows afterwards which of the two finished the pass.
TEST_P(MenuTest, LeftPressDuringAKeyboardPassHandsOverToTheMouse) {
    DrawFileMenu();
    // Inverting a 16-colour pixel flips its four bits, so a window colour of 7, for example, would
    // read as 8.
    const int lit = WindowColour ^ 15;
    struct Case {
        const char* name;
        bool heldBefore;  // the left button down and read before the keys
        std::string script;
        int16_t choice;
        int16_t barItem;  // the bar shown when the menu returns
        uint8_t usingMouse;
    };
    // Two pixels below the top edge, inside the box but above the first row.
    const std::string onMargin = MoveTo(kMenuX + 20, kMenuY + 2);
    // On a margin the keyboard's item stays lit while the button is held.
    const Case cases[] = {
        {"press on a margin, then reach item 1",
         false,
         "key Down\n" + onMargin + "press left\n" + "expect-pixel " +
             std::to_string(kMenuX + 2) + " " + std::to_string(RowY(2)) + " " +
             std::to_string(lit) + "\n" + MoveTo(kMenuX + 20, RowY(1)) + "release left\n",
         1, 1, 1},
        // Released on the margin, the press picks nothing, and no later move
        // onto an item picks one either.
        {"release on a margin",
         false,
         "key Down\n" + onMargin + "press left\nrelease left\n" + MoveTo(kMenuX + 20, RowY(1)),
         -1, 2, 1},
        {"press on an item takes that item",
         false,
         "key Down\n" + MoveTo(kMenuX + 20, RowY(4)) + "press left\nrelease left\n", 4, 4, 1},
        // Pressed somewhere else, the button is no press on the row the pass
        // moved the pointer to: the keys go on working the menu.
        {"a button held since before the keys", true, "key Down\nkey Enter\n", 2, 2, 0},
        {"a button held since before the keys, let go and pressed again",
         true,
         "key Down\nrelease left\n" + MoveTo(kMenuX + 20, RowY(4)) +
             "press left\nrelease left\n",
         4, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu_.current = 1;
        UsingMouse = 0;
        if (c.heldBefore) {
            // Presses above the menu and reads the pointer before Run starts, so the toolkit
            // already knows the button as down and can't take it for a new press.
            PointerAt(kMenuX + 20, kMenuY - 30);
            dospc::MouseHostButton(0, true, dospc::ClockNowUs());
            ReadPointer();
        }
        EXPECT_EQ(Run(c.script), c.choice);
        EXPECT_EQ(UsingMouse, c.usingMouse);
        EXPECT_TRUE(InvertedExactly(drawn_, Snapshot(), Bar(c.barItem)));
        ToggleHighlight(&menu_);
        EXPECT_TRUE(SameScreen(drawn_, Snapshot()));
        // One held case never lets go in its script. Releasing the button and reading it here
        // keeps it from counting as held in the next case.
        dospc::MouseHostButton(0, false, dospc::ClockNowUs());
        ReadPointer();
    }
    RestoreMenu();
}

// Needs no field for the bar: a positive choice is also the item left lit, and the other results
// leave none.
struct MouseCase {
    const char* name;
    std::string script;
    int16_t choice;
};

// A left release on an item returns that item, whichever item the press began on. A click outside,
// or a right click anywhere, returns 0, and a release on the separator returns -1.
TEST_P(MenuTest, MousePasses) {
    DrawFileMenu();
    const int x = kMenuX + 20;
    const MouseCase cases[] = {
        {"press and release on an item", MoveTo(x, RowY(2)) + "press left\nrelease left\n", 2},
        {"drag from one item to another",
         MoveTo(x, RowY(1)) + "press left\n" + MoveTo(x, RowY(2)) + MoveTo(x, RowY(4)) +
             "release left\n",
         4},
        // Let go on the separator, the press picks nothing; a move onto an
        // item after it is no click.
        {"release on the separator, then reach an item",
         MoveTo(x, RowY(1)) + "press left\n" + MoveTo(x, RowY(3)) + "release left\n" +
             MoveTo(x, RowY(4)) + MoveTo(50, 50) + "press left\nrelease left\n",
         -1},
        {"click outside", MoveTo(50, 50) + "press left\nrelease left\n", 0},
        {"right click outside", MoveTo(50, 50) + "press right\nrelease right\n", 0},
        {"right click inside", MoveTo(x, RowY(2)) + "press right\nrelease right\n", 0},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Parks the pointer away from the menu so that a case doesn't begin on the row where the
        // last one ended.
        PointerAt(600, 400);
        UsingMouse = 1;
        const int16_t choice = Run(c.script);
        EXPECT_EQ(choice, c.choice);
        const Screen after = Snapshot();
        if (choice > 0) {
            EXPECT_TRUE(InvertedExactly(drawn_, after, Bar(choice)));
            EXPECT_EQ(menu_.current, choice);
            ToggleHighlight(&menu_);
        }
        EXPECT_TRUE(SameScreen(drawn_, Snapshot()));
        // Lets go of both buttons, however much of the script the pass has played.
        dospc::MouseHostButton(0, false, dospc::ClockNowUs());
        dospc::MouseHostButton(1, false, dospc::ClockNowUs());
    }
    RestoreMenu();
}

// Compares with drawn_ without toggling anything first, which shows that the bar lit on item 2
// went out by itself.
TEST_P(MenuTest, ReleaseOnTheSeparatorPicksNothing) {
    DrawFileMenu();
    UsingMouse = 1;
    const int x = kMenuX + 20;
    // The release ends the pass with -1 and no bar; the click that follows
    // outside ends the menu.
    EXPECT_EQ(Run(MoveTo(x, RowY(2)) + "press left\n" + MoveTo(x, RowY(3)) + "release left\n" +
                  MoveTo(x, kMenuY - 40) + "press left\nrelease left\n"),
              -1);
    EXPECT_TRUE(SameScreen(drawn_, Snapshot()));
    RestoreMenu();
}

TEST_P(MenuTest, CancelBoxBeepsFlashesFourTimesAndCancels) {
    DrawFileMenu("Files");
    UsingMouse = 1;
    // Earlier beeps are dropped so that exactly one tone can be expected below.
    dospc::ClearRecordedTones();
    Play(MoveTo(kMenuX + 3, kMenuY - 6) + "press left\nrelease left\n");
    int16_t choice = 0;
    uint64_t start = 0;
    // Calls RunMenu directly and not through Run, because the clock has to be read just before the
    // menu starts.
    ASSERT_TRUE(Returns([&] {
        start = NowMs();
        RunMenu(&menu_, &choice, true);
    }));
    EXPECT_EQ(choice, -1);
    const auto& tones = dospc::RecordedTones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].frequency_hz, 444u);
    EXPECT_EQ(tones[0].length_us, 50'000u);
    // Four flashes of 250 ms after the beep; the box ends as it began.
    EXPECT_GE(NowMs() - start, 1050u);
    EXPECT_TRUE(SameScreen(drawn_, Snapshot()));
    RestoreMenu();
}

// The menu follows the pointer's movement: 40 right and 30 down take it from 200, 150 to 240, 180.
// Letting go of the title bar doesn't end the menu, so the script needs a click outside, which
// gives the 0.
TEST_P(MenuTest, TitleBarDragsTheMenuWhenAllowed) {
    DrawFileMenu("Files");
    UsingMouse = 1;
    const int startX = kMenuX + 30;
    const int startY = kMenuY - 6;
    EXPECT_EQ(Run(MoveTo(startX, startY) + "press left\n" + MoveTo(startX + 40, startY + 30) +
                      "release left\n" + MoveTo(20, 20) + "press left\nrelease left\n",
                  true),
              0);
    EXPECT_EQ(menu_.x, kMenuX + 40);
    EXPECT_EQ(menu_.y, kMenuY + 30);
    EXPECT_EQ(menu_.titleBar.top, kMenuY + 30 - TextInsetY - LineHeight);
    // Still three levels after the move, so RestoreMenu can give back both areas at the new place.
    EXPECT_EQ(SaveDepth, 3);
    // The old place shows what was under it, the new place the menu.
    const Screen moved = Snapshot();
    EXPECT_EQ(PixelOf(moved, kMenuX + 1, kMenuY + 1), PixelOf(original_, kMenuX + 1, kMenuY + 1));
    EXPECT_EQ(PixelOf(moved, kMenuX + 41, kMenuY + 32), WindowColour);
    RestoreMenu();
}

// The same press with dragging switched off counts as a click outside the items: it returns 0, and
// the later move in the script doesn't shift the menu.
TEST_P(MenuTest, TitleBarPressEndsTheMenuWhenDragIsNotAllowed) {
    DrawFileMenu("Files");
    UsingMouse = 1;
    EXPECT_EQ(Run(MoveTo(kMenuX + 30, kMenuY - 6) + "press left\n" + MoveTo(kMenuX + 70, kMenuY) +
                      "release left\n",
                  false),
              0);
    EXPECT_EQ(menu_.x, kMenuX);
    EXPECT_TRUE(SameScreen(drawn_, Snapshot()));
    RestoreMenu();
}

TEST_P(MenuTest, SubMenuStartsOnTheRowOfTheParentsItem) {
    DrawFileMenu();
    int16_t item = 2;
    Rect bar;
    // The sub menu is placed by the parent's highlighted bar, so the bar has to be set before
    // PlaceSubMenu is called.
    HighlightItem(&item, &menu_, &bar);
    Menu sub;
    SetItems(&sub, {"Name", "Date"});
    UsingMouse = 0;
    // A key left pending on purpose; PlaceSubMenu must use it up so that it doesn't act on the sub
    // menu as well.
    KeyHit = 1;
    PlaceSubMenu(&menu_, &sub);
    EXPECT_EQ(sub.x, bar.right);
    // Starting one inset above the bar puts the sub menu's first row, which lies TextInsetY below
    // its top, level with the parent's item.
    EXPECT_EQ(sub.y, bar.top - TextInsetY);
    EXPECT_EQ(KeyHit, 0);
    EXPECT_EQ(dospc::MouseDriverX(), sub.x + 7);
    EXPECT_EQ(dospc::MouseDriverY(), sub.y + TextInsetY + LineHeight / 2);

    DrawMenu(&sub, true);
    int16_t first = 1;
    Rect subBar;
    HighlightItem(&first, &sub, &subBar);
    EXPECT_EQ(subBar.top, bar.top);
    EXPECT_EQ(subBar.bottom, bar.bottom);
    // The second call inverts the bar back.
    HighlightItem(&first, &sub, &subBar);
    // The parent's bar was lit when the area under the sub menu was saved, so that area goes back
    // first and the bar is taken off afterwards. The other order would bring lit pixels back.
    RestoreArea(&SaveStatus);
    FreeMenu(&sub);
    HighlightItem(&item, &menu_, &bar);
    UsingMouse = 1;
    RestoreMenu();
}

// Runs each MenuTest once per memory mode and names the runs by mode.
INSTANTIATE_TEST_SUITE_P(BothMemories, MenuTest, test_support::BothMemoryModes(), MemoryModeName);

}  // namespace
}  // namespace toolkit
