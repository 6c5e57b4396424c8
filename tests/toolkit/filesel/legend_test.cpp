// The key legend below the list and the options menu.
#include "toolkit/filesel/legend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "screen_fixture.h"
#include "toolkit/core/areas.h"
#include "toolkit/filesel/sort.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/status.h"
#include "toolkit/widgets/menus.h"

namespace {

using filesel_test::SameScreen;
using filesel_test::ScreenTest;
using filesel_test::Snapshot;

class LegendTest : public ScreenTest {};

TEST_F(LegendTest, ButtonsByModeInTwoRowsOfTwo) {
    struct LegendCase {
        const char* what;
        uint8_t multiple;
        uint8_t options;
        std::vector<std::string> texts;
    };
    const std::vector<LegendCase> cases = {
        {"single pick with options", 0, 1, {"enter", "esc", "move ", "Opt"}},
        {"multiple pick with options", 1, 1, {"^ent ", "esc", "move ", "Opt"}},
        {"no options", 0, 0, {"enter", "esc", "move "}},
    };
    // Two columns 70 pixels apart and two rows 20 apart, filled row by row, so without options the
    // second row holds only its left button. Items are numbered from 1, and the first offset only
    // fills place 0.
    const toolkit::ItemOffset offsets[] = {{}, {10, 4}, {80, 4}, {10, 24}, {80, 24}};
    for (const LegendCase& c : cases) {
        SCOPED_TRACE(c.what);
        PowerOn();
        // Left, top, right, bottom. The legend hangs from the lower left corner: its x is the
        // box's left, 80, and its y the box's bottom, 304.
        const toolkit::Rect listBox{80, 180, 300, 304};
        toolkit::Menu legend;
        toolkit::DrawKeyLegend(&listBox, &legend, c.multiple, c.options, 1);
        // Stops here on a wrong count, because the loop below uses panelCount to index `texts`.
        ASSERT_EQ(legend.panelCount, static_cast<int16_t>(c.texts.size()));
        EXPECT_EQ(legend.panelKind, toolkit::PlainKind);
        EXPECT_EQ(legend.x, 80);
        EXPECT_EQ(legend.y, 304);
        for (int16_t i = 1; i <= legend.panelCount; ++i) {
            EXPECT_EQ(legend.itemText[i], c.texts[i - 1]) << "item " << i;
            EXPECT_EQ(legend.itemOffset[i].dx, offsets[i].dx) << "item " << i;
            EXPECT_EQ(legend.itemOffset[i].dy, offsets[i].dy) << "item " << i;
            EXPECT_EQ(legend.itemState[i], 0) << "item " << i;
        }
        ExpectShowCountKept();
        toolkit::FreeMenu(&legend);
        toolkit::GM_close();
    }
}

TEST_F(LegendTest, StripJoinsANarrowLegendToAWiderListBox) {
    PowerOn();
    Scribble();
    const auto before = Snapshot();
    // Kept so that the restoring below takes off what this legend saved and nothing beneath it.
    const int16_t depth = toolkit::SaveDepth;
    const toolkit::Rect listBox{80, 180, 300, 304};
    toolkit::Menu legend;
    toolkit::DrawKeyLegend(&listBox, &legend, 0, 1, 1);
    const toolkit::Rect box = legend.box;
    // Without a gap between the legend's right edge and 300 there would be no strip, and the pixel
    // checks below would prove nothing about it.
    ASSERT_LT(box.right, listBox.right);
    // Filled right of the legend, framed with it, no edge under the list.
    EXPECT_EQ(dospc::getpixel(box.right + 5, box.top + 10), toolkit::WindowColour);
    EXPECT_EQ(dospc::getpixel(listBox.right, box.top + 10), toolkit::FrameColour);
    EXPECT_EQ(dospc::getpixel(listBox.right - 1, box.bottom), toolkit::FrameColour);
    EXPECT_EQ(dospc::getpixel(box.left, box.top + 10), toolkit::FrameColour);
    EXPECT_EQ(dospc::getpixel(box.left + 1, box.top), toolkit::WindowColour);
    EXPECT_EQ(dospc::getpixel(listBox.right - 1, box.top), toolkit::WindowColour);
    // The snapshot is stored row by row, 640 pixels each, so this is x 301, the first column right
    // of the frame, which must keep its old colour.
    EXPECT_EQ(dospc::getpixel(listBox.right + 1, box.top + 10), before[(box.top + 10) * 640 + 301]);
    // Panel and strip: two saved areas that give the screen back.
    EXPECT_EQ(toolkit::SaveDepth, depth + 2);
    toolkit::RestoreToDepth(depth);
    const auto after = Snapshot();
    EXPECT_TRUE(SameScreen(before, after));
    toolkit::FreeMenu(&legend);
}

struct OptionsCase {
    const char* what;
    std::vector<std::string> script;
    int16_t sortKind;
    uint8_t ascending;
    uint8_t rescan;
    std::string path;  // afterwards
    // Only the cases about a long path set this; the others start from the short one.
    std::string initialPath = "tiles/";
};

TEST_F(LegendTest, OptionsMenuChoices) {
    // A path longer than the prompt can show.
    const std::string long87 = "/srv/" + std::string(81, 't') + "/";
    ASSERT_EQ(long87.size(), 87u);
    // A letter goes to an entry and Enter chooses it. Sort leads through two menus, first the key
    // and then the order, so the two D's of the first script mean Date-Time and then Descending.
    // Esc in the first of them keeps the old key, but the order is still asked.
    const std::vector<OptionsCase> cases = {
        {"Sort, Date-Time, Descending",
         {"key S", "key Enter", "key D", "key Enter", "key D", "key Enter"},
         toolkit::kSortByDateTimeKind,
         0,
         0,
         "tiles/"},
        {"Sort left without a choice still asks the order",
         {"key S", "key Enter", "key Esc", "key D", "key Enter"},
         toolkit::kSortByNameKind,
         0,
         0,
         "tiles/"},
        {"Extension cannot be chosen",
         {"key S", "key Enter", "key E", "key Enter", "key A", "key Enter"},
         toolkit::kSortByNameKind,
         1,
         0,
         "tiles/"},
        {"Path given back unchanged still rescans",
         {"key P", "key Enter", "key Enter"},
         toolkit::kSortByNameKind,
         1,
         1,
         "tiles/"},
        {"Path typed anew",
         {"key P", "key Enter", "type sets/", "key Enter"},
         toolkit::kSortByNameKind,
         1,
         1,
         "sets/"},
        {"a long Path given back unchanged is kept whole",
         {"key P", "key Enter", "key Enter"},
         toolkit::kSortByNameKind,
         1,
         1,
         long87,
         long87},
        {"a long Path typed anew is replaced",
         {"key P", "key Enter", "type sets/", "key Enter"},
         toolkit::kSortByNameKind,
         1,
         1,
         "sets/",
         long87},
        {"List cannot be chosen", {"key L", "key Enter"}, toolkit::kSortByNameKind, 1, 0, "tiles/"},
        // The greyed Filespec: a prompt opened for it would take the second
        // Enter and rescan.
        {"greyed Filespec under the first bar cannot be chosen by Enter",
         {"key Enter", "key Enter"},
         toolkit::kSortByNameKind,
         1,
         0,
         "tiles/"},
        {"greyed Filespec cannot be chosen by Right",
         {"key Right", "key Enter"},
         toolkit::kSortByNameKind,
         1,
         0,
         "tiles/"},
        {"cancelled", {"key Esc"}, toolkit::kSortByNameKind, 1, 0, "tiles/"},
    };
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.what);
        PowerOn(c.script);
        Scribble();
        const auto before = Snapshot();
        const int16_t depth = toolkit::SaveDepth;
        toolkit::UsingMouse = 0;
        uint8_t ascending = 1;
        int16_t sortKind = toolkit::kSortByNameKind;
        // 9 is neither answer, so the 0 expected when the menu is cancelled shows that
        // RunOptionsMenu wrote it. The order starts as ascending, so a 0 there comes from a
        // choice.
        uint8_t rescan = 9;
        std::string filespec = "*.tis";
        std::string path = c.initialPath;
        toolkit::RunOptionsMenu(184, 339, 0, 1, 1, &ascending, &filespec, &path, &sortKind,
                                &rescan);
        EXPECT_EQ(sortKind, c.sortKind);
        EXPECT_EQ(ascending, c.ascending);
        EXPECT_EQ(rescan, c.rescan);
        EXPECT_EQ(path, c.path);
        // No script here gets to change the file pattern, as Filespec is greyed.
        EXPECT_EQ(filespec, "*.tis");
        // An equal depth and an equal screen together show that the menu and whatever it opened
        // were taken away in full.
        EXPECT_EQ(toolkit::SaveDepth, depth);
        const auto after = Snapshot();
        EXPECT_TRUE(SameScreen(before, after));
        ExpectShowCountKept();
        toolkit::GM_close();
    }
}

// With the store of saved areas full, the menu opens unsaved; leaving it
// must not take the dialog's own areas beneath it off the stack.
TEST_F(LegendTest, AnOptionsMenuThatCouldNotBeSavedGivesBackNoAreaOfTheDialog) {
    // Two ways out: Esc at once, and a chosen Filespec whose prompt is confirmed unchanged.
    const std::vector<std::string> endings[] = {{"key Esc"}, {"key F", "key Enter", "key Enter"}};
    for (const std::vector<std::string>& ending : endings) {
        SCOPED_TRACE(ending.front());
        PowerOn(ending);
        toolkit::UsingMouse = 0;
        toolkit::Rect own{10, 10, 20, 20};
        // Fills the store with areas of the dialog's own until the depth is 60. The check inside
        // the loop also ends it when a save fails, as the depth might then stop growing and the
        // loop never finish.
        while (toolkit::SaveDepth < 60) {
            int16_t status = 0;
            toolkit::SaveArea(&own, &status);
            ASSERT_EQ(status, 0);
        }
        uint8_t ascending = 1;
        int16_t sortKind = toolkit::kSortByNameKind;
        uint8_t rescan = 9;
        std::string filespec = "*.tis";
        std::string path = "tiles/";
        toolkit::RunOptionsMenu(184, 339, 1, 1, 1, &ascending, &filespec, &path, &sortKind,
                                &rescan);
        // Had the menu restored one area that it never saved, the depth would be 59.
        EXPECT_EQ(toolkit::SaveDepth, 60) << "the dialog's areas stay";
        ExpectShowCountKept();
        toolkit::GM_close();
    }
}

}  // namespace
