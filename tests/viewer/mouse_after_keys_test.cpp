// A mouse action after keys, through the viewer's main loop: whatever keys
// came before, a click on a row opens that row's set and a click on the
// scroll bar's down arrow scrolls; a press that leaves the sheet never
// reaches the file selector drawn after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "tests/support/pc.h"
#include "tests/support/run.h"
#include "tests/support/scratch.h"
#include "tests/support/sets.h"
#include "toolkit/core/input.h"
#include "viewer/loader.h"
#include "viewer/sheet.h"
#include "viewer/tilvane.h"

namespace {

using test_support::ExitCalled;

// Twenty sets, so the list has a scroll bar; sorted by name, row r shows
// V0r.TIS, named "Set number 0r".
constexpr int kSets = 20;

// Where the selector at (80, 180) puts things with these sets: row 3 of the
// list, the down arrow of its scroll bar, and the fourth row's gap on the
// sheet, which lies over row 4 of the list.
const std::string kClickRow3 = "click 150 234\n";
const std::string kClickDownArrow = "click 335 290\n";
constexpr int16_t kNotListed = -1;

int16_t last_top = kNotListed;

// The list's first shown entry, as the selector last had it.
int16_t WatchTop() {
    if (tilvane::Files.count == kSets) last_top = tilvane::Files.top;
    return 0;
}

class MouseAfterKeysTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        folder_ = new std::string(test_support::FreshFolder("mouse_after_keys"));
        for (int i = 1; i <= kSets; ++i) {
            char file[16];
            char name[20];
            std::snprintf(file, sizeof file, "/V%02d.TIS", i);
            std::snprintf(name, sizeof name, "Set number %02d", i);
            test_support::WriteFileOrThrow(
                *folder_ + file, test_support::FileBytes(test_support::PatternSet(name, i)));
        }
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*folder_);
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        std::freopen("/dev/null", "r", stdin);
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(*folder_);
    }
    void TearDown() override {
        if (dospc::GraphicsActive()) dospc::closegraph();
        std::filesystem::current_path(home_);
        test_support::FreeTileBuffers();
    }

    // Runs the viewer under `script` until it ends; false when it did not
    // end by itself.
    static bool Run(const std::string& script) {
        last_top = kNotListed;
        try {
            return test_support::RunViewer(*folder_, script, WatchTop) == 0;
        } catch (const ExitCalled& exit) {
            ADD_FAILURE() << "the program ended with status " << exit.status;
            return false;
        }
    }

    static std::string* folder_;
    std::filesystem::path home_;
};

std::string* MouseAfterKeysTest::folder_ = nullptr;

// Each script ends so: a set opened by mistake is left by the right
// button, which the selector ignores, and Esc ends the selector.
const std::string kEnd = "wait 300\nclick 600 450 right\nwait 300\nkey Esc\n";

TEST_F(MouseAfterKeysTest, AClickAfterKeysInTheSelectorPicksWhereItIs) {
    struct Case {
        const char* name;
        std::string keys;
    };
    const Case cases[] = {
        {"no key", ""},
        {"Left", "key Left\n"},
        {"Right", "key Right\n"},
        {"Tab", "key Tab\n"},
        {"Backspace", "key Backspace\n"},
        {"F1", "key F1\n"},
        {"F10", "key F10\n"},
        {"Ins", "key Ins\n"},
        {"Del", "key Del\n"},
        {"Down then Left", "key Down\nkey Left\n"},
        {"the options menu by keys, left with Esc", "key Alt+O\nwait 100\nkey Esc\n"},
        {"the options menu by Ctrl+O, left with Esc", "key Ctrl+O\nwait 100\nkey Esc\n"},
        // Sort, Name, Ascending: the order stays, the dialog is drawn anew.
        {"a sort chosen by keys",
         "key Alt+O\nwait 100\nkey s\nkey Enter\nwait 100\nkey Enter\nwait 100\nkey Enter\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            SCOPED_TRACE("a click on row 3");
            EXPECT_TRUE(Run("wait 300\n" + c.keys + "wait 200\n" + kClickRow3 + kEnd));
            EXPECT_STREQ(tilvane::TileSet.name, "Set number 03");
        }
        {
            SCOPED_TRACE("a click on the down arrow");
            EXPECT_TRUE(Run("wait 300\n" + c.keys + "wait 200\n" + kClickDownArrow + kEnd));
            EXPECT_EQ(last_top, 2);
            EXPECT_STREQ(tilvane::TileSet.name, "") << "a set was opened";
        }
    }
}

// The sheet is left by a left press beside the tiles where the selector's
// row 4 comes next; the selector drawn after it must not take that press.
TEST_F(MouseAfterKeysTest, ThePressThatLeavesTheSheetOpensNothing) {
    struct Case {
        const char* name;
        std::string leave;
    };
    const Case cases[] = {
        {"held across the redraw", "move 260 250\npress left\nwait 300\nrelease left\n"},
        {"a click", "click 260 250\n"},
        {"held, the right button pressed and let go meanwhile",
         "move 260 250\npress left\nwait 100\npress right\nwait 100\nrelease right\n"
         "wait 100\nrelease left\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Run("wait 300\n" + kClickRow3 + "wait 300\n" + c.leave + kEnd));
        EXPECT_STREQ(tilvane::TileSet.name, "Set number 03");
        EXPECT_EQ(last_top, 1);
    }
}

}  // namespace
