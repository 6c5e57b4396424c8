/*
 * Builds panels of plain fields, check boxes and radio buttons from short lists and checks their
 * layout, pixels and item states. The usual path is Build, which fills the shared panel_, then
 * Draw, which saves the area beneath and keeps a picture in drawn_, then clicks or a scripted
 * RunPanel, then GiveBack, which restores the area and compares with the bare screen. A Draw needs
 * its GiveBack before the next one, or the save depth does not return to 1. Items are numbered
 * from 1 in the panel and from 0 in the lists.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/toolkit/widgets/widget_fixture.h"
#include "toolkit/core/draw.h"
#include "toolkit/widgets/panels.h"
#include "toolkit/widgets/pointer.h"

namespace toolkit {
namespace {

using namespace testing_support;

constexpr int16_t kPanelX = 100;
constexpr int16_t kPanelY = 100;

struct PanelItem {
    const char* text;
    int16_t dx, dy;
};

std::string MoveTo(int x, int y) {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

class PanelTest : public ::testing::TestWithParam<MemoryMode> {
   protected:
    void SetUp() override {
        OpenToolkit(GetParam().ems_kb);
        original_ = Snapshot();
    }
    void TearDown() override { FreeMenu(&panel_); }

    // Does not free panel_ first, so a test that builds again calls FreeMenu before. Item states
    // wanted by a test must be set after this call, because ClearPanel resets them.
    void Build(int16_t kind, const std::vector<PanelItem>& items, const char* title = "") {
        int16_t status = 0;
        InitMenu(static_cast<int16_t>(items.size()), &panel_, &status);
        ASSERT_EQ(status, 0);
        for (std::size_t n = 0; n < items.size(); ++n) {
            const auto i = static_cast<int16_t>(n + 1);
            std::strcpy(panel_.itemText[i], items[n].text);
            panel_.itemOffset[i] = ItemOffset{items[n].dx, items[n].dy};
        }
        ClearPanel(&panel_);
        std::strcpy(panel_.title, title);
        panel_.panelKind = kind;
        panel_.x = kPanelX;
        panel_.y = kPanelY;
    }

    void Draw() {
        DrawPanel(&panel_, true);
        drawn_ = Snapshot();
        EXPECT_EQ(MouseShowCount, 1);
    }

    void GiveBack() {
        RestoreArea(&SaveStatus);
        EXPECT_EQ(SaveDepth, 1);
        EXPECT_TRUE(SameScreen(original_, Snapshot()));
        EXPECT_EQ(MouseShowCount, 1);
    }

    int ItemX(int i) const { return panel_.x + panel_.itemOffset[i].dx; }
    int ItemY(int i) const { return panel_.y + panel_.itemOffset[i].dy; }

    // Hit rectangle of a plain item, worked out from the panel's current position. "enter" at
    // offset (10, 10) spans 110 to 110 + 5 * 8 + 2 * 10 = 170 across and 110 to 125 down.
    Rect Field(int i) const {
        return Rect{static_cast<int16_t>(ItemX(i)), static_cast<int16_t>(ItemY(i)),
                    static_cast<int16_t>(ItemX(i) + std::strlen(panel_.itemText[i]) * CharWidth +
                                         2 * TextInsetX),
                    static_cast<int16_t>(ItemY(i) + FieldPad + LineHeight)};
    }

    // ClickPanel takes no coordinates, so the pointer has to be in place first. The RunPanel loop
    // is not involved.
    void ClickAt(int x, int y) {
        PointerAt(x, y);
        ClickPanel(&panel_);
    }

    Menu panel_;
    Screen original_;
    Screen drawn_;
};

// "enter" 5 characters, "esc" 3, each plain item a field.
const std::vector<PanelItem> kLegend = {{"enter", 10, 10}, {"esc", 80, 10}};
// Check boxes and radio buttons stand above their base line.
const std::vector<PanelItem> kSwitches = {{"Name", 10, 25}, {"Date", 10, 45}, {"Size", 90, 25}};

TEST_P(PanelTest, LayoutWithAndWithoutHeading) {
    struct Case {
        const char* name;
        int16_t kind;
        std::vector<PanelItem> items;
        const char* title;
        Rect box;
    };
    // Plain: 100 + 80 + 3 * 8 + 2 * 10 = 224, + 10 = 234; 110 + 11 + 4 = 125, + 4 = 129.
    // Check boxes: the widest reach is "Size" at 190 + 32 + 15 + 20 = 257, + 10 = 267;
    // "Date" at 145 + 15 = 160, + 4 = 164.
    const Case cases[] = {
        {"plain, no heading", PlainKind, kLegend, "", {100, 100, 234, 129}},
        {"plain, heading one line taller", PlainKind, kLegend, "Keys", {100, 100, 234, 140}},
        {"plain, wide heading widens the box",
         PlainKind,
         kLegend,
         "A heading wider than its items",
         {100, 100, 100 + 10 + 30 * 8, 140}},
        {"check boxes", CheckBoxKind, kSwitches, "", {100, 100, 267, 164}},
        {"radio buttons with heading", RadioKind, kSwitches, "Sort", {100, 100, 267, 175}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs before the first Build too, so FreeMenu has to accept a Menu that holds no items
        // yet.
        FreeMenu(&panel_);
        Build(c.kind, c.items, c.title);
        // Nothing is drawn, so no area has to be given back. A heading adds one line of 11: 129
        // becomes 140 and 164 becomes 175.
        LayoutPanel(&panel_);
        EXPECT_EQ(panel_.box.left, c.box.left);
        EXPECT_EQ(panel_.box.top, c.box.top);
        EXPECT_EQ(panel_.box.right, c.box.right);
        EXPECT_EQ(panel_.box.bottom, c.box.bottom);
    }
}

TEST_P(PanelTest, HeadingDrawsTheOutlineAndTheHeadingLine) {
    for (const char* title : {"", "Keys"}) {
        SCOPED_TRACE(title);
        FreeMenu(&panel_);
        Build(PlainKind, kLegend, title);
        panel_.shadow = 0;
        Draw();
        const Rect& box = panel_.box;
        const bool titled = title[0] != '\0';
        EXPECT_EQ(PixelOf(drawn_, box.left, box.top + 3), titled ? FrameColour : WindowColour);
        EXPECT_EQ(PixelOf(drawn_, box.right, box.bottom - 1), titled ? FrameColour : WindowColour);
        // Counted over the whole box, edges included. More than 20 pixels shows that a heading was
        // drawn without tying the test to its glyphs; an untitled panel must have none, so the
        // items may not use this colour.
        int heading = 0;
        for (int y = box.top; y <= box.bottom; ++y) {
            for (int x = box.left; x <= box.right; ++x) {
                heading += PixelOf(drawn_, x, y) == HeadingColour ? 1 : 0;
            }
        }
        if (titled) {
            EXPECT_GT(heading, 20);
        } else {
            EXPECT_EQ(heading, 0);
        }
        GiveBack();
    }
}

TEST_P(PanelTest, PlainItemClickInvertsItsFieldAndASecondClickPutsItBack) {
    Build(PlainKind, kLegend);
    Draw();
    const Rect field = Field(1);
    // The field: filled and outlined, with the text inside.
    EXPECT_EQ(PixelOf(drawn_, field.left, field.top + 5), FrameColour);
    EXPECT_EQ(PixelOf(drawn_, field.right - 1, field.bottom - 1), FieldColour);

    ClickAt(field.left + 3, field.top + 3);
    EXPECT_EQ(panel_.itemState[1], 1);
    EXPECT_EQ(panel_.itemState[2], 0);
    // The inversion stays 4 columns and 3 rows inside the field: {110, 110, 170, 125} gives {114,
    // 113, 166, 122}.
    const Rect inner{static_cast<int16_t>(field.left + 4), static_cast<int16_t>(field.top + 3),
                     static_cast<int16_t>(field.right - 4), static_cast<int16_t>(field.bottom - 3)};
    EXPECT_TRUE(InvertedExactly(drawn_, Snapshot(), inner));
    EXPECT_EQ(MouseShowCount, 1);

    // This is the corner (170, 125) itself. The second inversion cancels the first, so the screen
    // must equal the first drawing exactly.
    ClickAt(field.right, field.bottom);  // borders count
    EXPECT_EQ(panel_.itemState[1], 0);
    EXPECT_TRUE(SameScreen(drawn_, Snapshot()));

    // Column 171 falls in the gap before the second field, which starts at 180. With no hit both
    // items get tested, and the second one's rectangle stays in highlight.
    ClickAt(field.right + 1, field.bottom);
    EXPECT_EQ(panel_.itemState[1], 0);
    EXPECT_TRUE(SameScreen(drawn_, Snapshot()));
    // The last hit rectangle tested is kept.
    EXPECT_EQ(panel_.highlight.left, Field(2).left);
    GiveBack();
}

// Colour of the pixel at (dx, dy) from an item's mark centre.
struct MarkPixel {
    const char* name;
    int dx, dy;
    bool stateColour;  // the on/off colour; else the given colour
    int colour;
};

TEST_P(PanelTest, CheckBoxAndRadioMarksShowTheState) {
    for (const int16_t kind : {CheckBoxKind, RadioKind}) {
        for (const uint8_t on : {0, 1}) {
            SCOPED_TRACE(kind == CheckBoxKind ? "check box" : "radio button");
            SCOPED_TRACE(on ? "on" : "off");
            FreeMenu(&panel_);
            Build(kind, kSwitches);
            // Set after Build, which clears the states, and before Draw, which paints them.
            panel_.itemState[1] = on;
            Draw();
            // The mark stands above the item's base line: an item at row 125 has its centre at 125
            // - 11 / 2 = 120.
            const int cx = ItemX(1) + BoxSize / 2;
            const int cy = ItemY(1) - LineHeight / 2;
            const int state = on ? PanelTextColour : BoxOffColour;
            std::vector<MarkPixel> pixels = {
                {"centre", 0, 0, true, 0},
                {"inside the inner mark", 2, -2, true, 0},
                {"inner mark's edge", 4, 0, true, 0},
                {"outer mark's edge", 7, 0, false, BoxColour},
                {"between the marks", 0, 6, false, WindowColour},
            };
            // Corners tell the shapes apart: (4, 4) is about 5.7 from the centre, inside a square
            // that reaches 4 each way but outside a circle of radius 4. For (-7, -7) it is about
            // 9.9 against 7.
            if (kind == CheckBoxKind) {
                pixels.push_back({"inner square's corner", 4, 4, true, 0});
                pixels.push_back({"outer square's corner", -7, -7, false, BoxColour});
            } else {
                pixels.push_back({"outside the inner circle", 4, 4, false, WindowColour});
                pixels.push_back({"outside the outer circle", -7, -7, false, WindowColour});
            }
            for (const MarkPixel& p : pixels) {
                EXPECT_EQ(PixelOf(drawn_, cx + p.dx, cy + p.dy), p.stateColour ? state : p.colour)
                    << p.name;
            }
            // Clicking the item's text switches it and redraws the mark.
            ClickAt(ItemX(1) + BoxSize + TextInsetX + 5, ItemY(1) - 2);
            EXPECT_EQ(panel_.itemState[1], on ? 0 : 1);
            EXPECT_EQ(dospc::getpixel(cx, cy),
                      static_cast<unsigned>(on ? BoxOffColour : PanelTextColour));
            // A click on the mark itself counts as well, and switching back must leave no trace of
            // the other state.
            ClickAt(ItemX(1) + 2, ItemY(1) - LineHeight);
            EXPECT_TRUE(SameScreen(drawn_, Snapshot()));
            EXPECT_EQ(MouseShowCount, 1);
            GiveBack();
        }
    }
}

TEST_P(PanelTest, DrawPanelSwitchesTheExitItemsOff) {
    Build(CheckBoxKind, kSwitches);
    panel_.itemState[1] = 1;
    panel_.itemState[2] = 1;
    panel_.itemState[3] = 1;
    // RunPanel reports a chosen exit item through its state, so a 1 left from an earlier run would
    // read as a choice. Item 1 is no exit item and keeps its state.
    panel_.exitItem1 = 2;
    panel_.exitItem2 = 3;
    Draw();
    EXPECT_EQ(panel_.itemState[1], 1);
    EXPECT_EQ(panel_.itemState[2], 0);
    EXPECT_EQ(panel_.itemState[3], 0);
    GiveBack();
}

TEST_P(PanelTest, RunPanelLetterMovesThePointerAndSwitchesTheItem) {
    Build(CheckBoxKind, kSwitches);
    Draw();
    PointerAt(20, 20);  // outside: the panel pulls the pointer in
    // The letter picks "Size", item 3, and puts the pointer at (190 + 10, 125 - 10) = (200, 115).
    // Enter ends the loop without switching the item back, and its code 13 stays in KeyChar for
    // the caller.
    Play("key s\nkey Enter\n");
    ASSERT_TRUE(Returns([&] { RunPanel(&panel_); }));
    EXPECT_EQ(panel_.itemState[3], 1);
    EXPECT_EQ(panel_.itemState[1], 0);
    EXPECT_EQ(panel_.current, 3);
    EXPECT_EQ(dospc::MouseDriverX(), ItemX(3) + 10);
    EXPECT_EQ(dospc::MouseDriverY(), ItemY(3) - 10);
    EXPECT_EQ(KeyChar, 13);
    GiveBack();
}

TEST_P(PanelTest, RunPanelEnds) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<uint8_t> states;
    };
    Build(PlainKind, {{"Ascending", 10, 10}, {"Descending", 10, 30}, {"Ok", 120, 10}});
    // Switching item 3 on ends the loop, by click or by letter, which is why those scripts carry
    // no Enter or Esc.
    panel_.exitItem1 = 3;
    const Rect one = Field(1);
    const Rect ok = Field(3);
    const Case cases[] = {
        {"Esc", "key Esc\n", {0, 0, 0}},
        {"click then Enter",
         MoveTo(one.left + 5, one.top + 5) + "press left\nrelease left\nkey Enter\n",
         {1, 0, 0}},
        {"the exit item",
         MoveTo(ok.left + 5, ok.top + 5) + "press left\nrelease left\n",
         {0, 0, 1}},
        {"a click outside the box", MoveTo(400, 400) + "press left\nrelease left\n", {0, 0, 0}},
        {"a key that names the exit item", "key o\n", {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the states of the previous case but leaves exitItem1 as set above.
        ClearPanel(&panel_);
        Draw();
        // Inside the box but on no item, since the first field starts at 110. It also brings the
        // pointer back from (400, 400) after the outside click.
        PointerAt(kPanelX + 5, kPanelY + 5);
        Play(c.script);
        ASSERT_TRUE(Returns([&] { RunPanel(&panel_); }));
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(panel_.itemState[i], c.states[i - 1]) << "item " << i;
        }
        GiveBack();
        // The panel may close on the press, before the script's release is played; the next case
        // must start with the button up.
        dospc::MouseHostButton(0, false, dospc::ClockNowUs());
    }
}

TEST_P(PanelTest, BothButtonsDragThePanel) {
    Build(RadioKind, kSwitches, "Sort");
    Draw();
    // The grip is (150, 105) and the move ends at (180, 125), so panel and box shift by 30 and 20.
    PointerAt(kPanelX + 50, kPanelY + 5);
    dospc::MouseHostButton(0, true, dospc::ClockNowUs());
    dospc::MouseHostButton(1, true, dospc::ClockNowUs());
    ReadPointer();  // as the caller's last poll left it
    Play(MoveTo(kPanelX + 80, kPanelY + 25) + "release left\nrelease right\nkey Esc\n");
    ASSERT_TRUE(Returns([&] { RunPanel(&panel_); }));
    EXPECT_EQ(panel_.x, kPanelX + 30);
    EXPECT_EQ(panel_.y, kPanelY + 20);
    EXPECT_EQ(panel_.box.left, kPanelX + 30);
    // The resting depth plus one save for the new place. The save from the old place must be used
    // up, so that a single GiveBack clears the screen.
    EXPECT_EQ(SaveDepth, 2);
    // The panel stands at its new place; its old corner shows what was under it.
    const Screen moved = Snapshot();
    EXPECT_EQ(PixelOf(moved, kPanelX + 1, kPanelY + 1),
              PixelOf(original_, kPanelX + 1, kPanelY + 1));
    EXPECT_EQ(PixelOf(moved, kPanelX + 30, kPanelY + 40), FrameColour);
    GiveBack();
}

INSTANTIATE_TEST_SUITE_P(BothMemories, PanelTest, test_support::BothMemoryModes(), MemoryModeName);

}  // namespace
}  // namespace toolkit
