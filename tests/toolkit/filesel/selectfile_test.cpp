// The whole dialog, driven by scripted keys and mouse actions on the
// headless screen over folders of files made by the tests.
#include "toolkit/filesel/selectfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/script/script.h"
#include "scratch_dir.h"
#include "screen_fixture.h"
#include "toolkit/core/input.h"
#include "toolkit/filesel/listview.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/status.h"

namespace {

using filesel_test::SameScreen;
using filesel_test::ScratchDir;
using filesel_test::Screen;
using filesel_test::ScreenTest;
using filesel_test::Snapshot;
using toolkit::FileList;

// The screen as the last poll saw it: the dialog (or its message) while it
// still waits for the input that ends it.
Screen lastPolled;
// The screen as the first poll of a run saw it: the dialog before any input.
Screen firstPolled;
// The screen as the last poll with no key and no button saw it: the dialog
// after the last click, before a key that ends it.
Screen restingPolled;
// Where the pointer rested (no key, no button) from one poll to the next,
// each place once in a row.
std::vector<std::pair<int, int>> restingPointer;
// A file removed at the first poll, once the dialog has listed it.
std::string vanishingFile;
void CapturePolledScreen() {
    lastPolled = Snapshot();
    if (firstPolled.empty()) firstPolled = lastPolled;
    if (toolkit::KeyHit == 0 && toolkit::MouseButtons == 0) {
        restingPolled = lastPolled;
        const std::pair<int, int> at{toolkit::MouseX, toolkit::MouseY};
        if (restingPointer.empty() || restingPointer.back() != at) restingPointer.push_back(at);
    }
    if (!vanishingFile.empty()) {
        std::remove(vanishingFile.c_str());
        vanishingFile.clear();
    }
}

struct Options {
    std::string filter;
    uint8_t multiple = 0;
    uint8_t options = 1;
    uint8_t pathOn = 1;
    uint8_t optionsAtEmptyStart = 0;
};

class SelectFileTest : public ScreenTest,
                       public ::testing::WithParamInterface<filesel_test::MemoryMode> {
   protected:
    // Powers on with the script, runs the dialog as the viewer does over
    // dir, and checks that it leaves the screen, the saved-area stack and
    // the mouse as it found them.
    void Run(const std::vector<std::string>& script, const std::string& dir,
             const Options& options = {}) {
        PowerOn(script, GetParam().ems_kb);
        toolkit::OptionsAtEmptyStart = options.optionsAtEmptyStart;
        Scribble();
        toolkit::PostPollHook = CapturePolledScreen;
        firstPolled.clear();
        restingPolled.clear();
        restingPointer.clear();
        path_ = dir;
        const Screen before = Snapshot();
        const int16_t depth = toolkit::SaveDepth;
        dospc::FarHeapFailOnCall(failHeapCall_);
        toolkit::SelectFile("Select file:", "", 80, 180, &filespec_, &path_, options.filter.c_str(),
                            options.multiple, 0, options.pathOn, 1, options.options, &list_,
                            &chosen_, &ticks_);
        toolkit::PostPollHook = nullptr;
        dospc::FarHeapNoFailures();
        const Screen after = Snapshot();
        if (checkScreen_) {
            EXPECT_TRUE(SameScreen(before, after));
        }
        EXPECT_EQ(toolkit::SaveDepth, depth);
        ExpectShowCountKept();
    }
    void TearDown() override {
        toolkit::FreeFileList(&list_);
        ScreenTest::TearDown();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int16_t i = 1; i <= list_.count; ++i) names.emplace_back(list_.name[i]);
        return names;
    }
    static int Pixel(const Screen& s, int x, int y) { return s[y * dospc::kScreenWidth + x]; }

    // Off where a refused block is a saved area that cannot come back.
    bool checkScreen_ = true;
    unsigned long failHeapCall_ = 0;  // the far-heap call of the dialog that fails; 0 none
    std::string filespec_ = "*.tis";
    std::string path_;
    FileList list_;
    int16_t chosen_ = 99;
    int16_t ticks_ = 99;
};

// Positions for a list of one 32-character entry at (80, 180): the row at
// y 207 to 219; the legend below the box (bottom 227), "enter" at (90, 231),
// "esc" at (160, 231), "move " at (90, 251), "Opt" at (160, 251).
constexpr const char* kClickRow1 = "click 150 212";

TEST_P(SelectFileTest, OneFileAClickPicksIt) {
    ScratchDir dir;
    dir.AddSet("V01.TIS", "Dragons of the East");
    Run({kClickRow1}, dir.Folder());
    EXPECT_EQ(chosen_, 1);
    EXPECT_EQ(ticks_, 1);
    ASSERT_EQ(list_.count, 1);
    EXPECT_STREQ(list_.text[1], "v01.tis      Dragons of the East");
    EXPECT_STREQ(list_.name[1], "V01.TIS");
    EXPECT_EQ(toolkit::EntryFileName(path_.c_str(), &list_, chosen_), dir / "V01.TIS");
    // One row and no scroll bar: the box ends at 382, the screen goes on.
    ASSERT_FALSE(lastPolled.empty());
    EXPECT_EQ(Pixel(lastPolled, 382, 200), toolkit::FrameColour);
    EXPECT_EQ(Pixel(lastPolled, 383, 200), test_support::Scribbled(383, 200));
}

TEST_P(SelectFileTest, EscAndTheEscButtonCancel) {
    ScratchDir dir;
    dir.AddSet("a.tis", "A");
    dir.AddSet("b.tis", "B");
    Run({"key Esc"}, dir.Folder(), {.filter = "", .multiple = 1});
    EXPECT_EQ(ticks_, 0);
    // Two rows: the legend hangs from 238, "esc" at (160, 242).
    Run({"click 150 212", "click 180 250"}, dir.Folder(), {.filter = "", .multiple = 1});
    EXPECT_EQ(ticks_, 0);
    EXPECT_EQ(list_.ticked[1], 1);  // whatever was ticked
}

TEST_P(SelectFileTest, EnterButtonWithNothingPicked) {
    ScratchDir dir;
    dir.AddSet("a.tis", "A");
    Run({"click 120 239"}, dir.Folder());
    EXPECT_EQ(ticks_, 0);
    EXPECT_EQ(chosen_, 0);
}

TEST_P(SelectFileTest, MultiplePicksFinishWithCtrlEnter) {
    ScratchDir dir;
    for (const char* name : {"a.tis", "b.tis", "c.tis"}) dir.AddSet(name, "Set");
    Run({"click 150 212", "click 150 234", "click 150 223", "click 150 234", "key Ctrl+Enter"},
        dir.Folder(), {.filter = "", .multiple = 1});
    EXPECT_EQ(ticks_, 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.tis", "b.tis", "c.tis"}));
    EXPECT_EQ(list_.ticked[1], 1);
    EXPECT_EQ(list_.ticked[2], 1);
    EXPECT_EQ(list_.ticked[3], 0);
}

TEST_P(SelectFileTest, FilterEndsASinglePickAtTheFirstInput) {
    ScratchDir dir;
    for (const char* name : {"v01.tis", "v02.tis", "v10.tis"}) dir.AddSet(name, "Set");
    // A press anywhere: its ticks already count.
    Run({"click 600 50"}, dir.Folder(), {.filter = "V0?"});
    EXPECT_EQ(ticks_, 2);
    EXPECT_EQ(list_.locked[1], 1);
    EXPECT_EQ(list_.locked[2], 1);
    EXPECT_EQ(list_.ticked[3], 0);
}

void AddNumbered(const ScratchDir& dir, int n) {
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "T%03d.TIS", i);
        dir.Add(name, "");
    }
}

TEST_P(SelectFileTest, FiveHundredFilesAreListed) {
    ScratchDir dir;
    AddNumbered(dir, 500);
    Run({"key End", "key Esc"}, dir.Folder());
    EXPECT_EQ(ticks_, 0);
    EXPECT_EQ(list_.count, 500);
    EXPECT_EQ(list_.top, 493);
}

// A folder the dialog cannot list: a message says so, and once Enter has
// answered it the dialog returns at once with nothing chosen.
TEST_P(SelectFileTest, NothingToListIsToldAndReturnsAtOnce) {
    struct Case {
        const char* name;
        void (*fill)(const ScratchDir& dir);
        unsigned long fail_heap_call;
    };
    const Case cases[] = {
        {"no matching file", [](const ScratchDir& dir) { dir.AddSet("a.pcx", ""); }, 0},
        {"501 files", [](const ScratchDir& dir) { AddNumbered(dir, 501); }, 0},
        // The scan's first entry buffer is the first far-heap block the dialog takes.
        {"no memory for the list",
         [](const ScratchDir& dir) {
             dir.AddSet("a.tis", "A");
             dir.AddSet("b.tis", "B");
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            toolkit::FreeFileList(&list_);
            toolkit::GM_close();
        }
        ScratchDir dir;
        c.fill(dir);
        failHeapCall_ = c.fail_heap_call;
        chosen_ = 99;
        ticks_ = 99;
        lastPolled.clear();
        Run({"key Enter"}, dir.Folder());
        EXPECT_EQ(chosen_, -1);
        EXPECT_EQ(ticks_, 0);
        EXPECT_EQ(list_.count, 0);
        // The message waited for the Enter: its title bar was on the screen.
        ASSERT_FALSE(lastPolled.empty());
        EXPECT_EQ(Pixel(lastPolled, 320, 226), toolkit::TitleBarColour);
    }
}

// Asked to, a dialog that finds nothing at its start opens its options menu
// after the message: a path typed there is listed; left with no pattern that
// matches, the dialog ends as the message alone ends it.
TEST_P(SelectFileTest, NothingAtTheStartOpensTheOptionsMenuWhenAskedTo) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        uint8_t pathOn;
        std::string path;  // in the folder, whose name stands for "DIR/" in the script
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"Esc in the menu", {"key Enter", "key Esc"}, 1, "", {}},
        {"a folder typed as Path is listed",
         {"key Enter", "key P", "key Enter", "type DIR/other/", "key Enter", "key Esc"},
         1,
         "other/",
         {"x.tis", "y.tis"}},
        {"a Path without sets: the message and the menu again",
         {"key Enter", "key P", "key Enter", "type DIR/empty/", "key Enter", "key Enter",
          "key Esc"},
         1,
         "empty/",
         {}},
        {"a sort order chosen instead",
         {"key Enter", "key S", "key Enter", "key N", "key Enter", "key D", "key Enter"},
         1,
         "",
         {}},
        {"without Path and Filespec, the message alone", {"key Enter"}, 0, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            toolkit::FreeFileList(&list_);
            toolkit::GM_close();
        }
        ScratchDir dir;
        dir.AddSet("a.pcx", "");
        ASSERT_EQ(mkdir((dir / "other").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((dir / "empty").c_str(), 0700), 0);
        dir.AddSet("other/x.tis", "Second");
        dir.AddSet("other/y.tis", "Third");
        chosen_ = 99;
        ticks_ = 99;
        Options options;
        options.pathOn = c.pathOn;
        options.optionsAtEmptyStart = 1;
        std::vector<std::string> script = c.script;
        for (std::string& line : script) {
            const size_t at = line.find("DIR/");
            if (at != std::string::npos) line.replace(at, 4, dir.Folder());
        }
        Run(script, dir.Folder(), options);
        EXPECT_EQ(path_, dir.Folder() + c.path);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(ticks_, 0);
        EXPECT_EQ(chosen_, c.names.empty() ? -1 : toolkit::kListKeyForDialog);
    }
}

TEST_P(SelectFileTest, DownArrowClickMovesOneLineAHeldPressRepeatsPaced) {
    ScratchDir dir;
    AddNumbered(dir, 60);
    // Entries of 14 characters (name and six blanks): the rows end at
    // 80 + 20 + 112 + 16 = 228, so the bar runs from 229 to 249 and its
    // down box from 280 to 299.
    Run({"click 239 290", "key Esc"}, dir.Folder());
    EXPECT_EQ(list_.top, 2);
    toolkit::FreeFileList(&list_);
    toolkit::GM_close();

    // Held for a second: one step at once, one at 0.4 s, then 20 a second.
    Run({"move 239 290", "press left", "wait 1000", "release left", "key Esc"}, dir.Folder());
    EXPECT_GE(list_.top, 1 + 13);
    EXPECT_LE(list_.top, 1 + 15);
}

TEST_P(SelectFileTest, APressBesideTheRowsOfAListWithoutAScrollBarChangesNothing) {
    // Entries of 14 characters at (80, 180): the rows' menu runs from x 95
    // to 227 and the list box, without a scroll bar, to 238. A press at
    // x 233 is then on the box alone, where 9 or more files have their bar.
    for (const int files : {7, 8}) {
        SCOPED_TRACE(std::to_string(files) + " files");
        ScratchDir dir;
        AddNumbered(dir, files);
        Run({"click 233 212", "wait 100", "key Esc"}, dir.Folder());
        EXPECT_EQ(ticks_, 0);
        EXPECT_EQ(list_.top, 1);
        ASSERT_FALSE(firstPolled.empty());
        ASSERT_FALSE(restingPolled.empty());
        EXPECT_EQ(Pixel(firstPolled, 238, 200), toolkit::FrameColour) << "no scroll bar";
        EXPECT_TRUE(SameScreen(firstPolled, restingPolled));
        toolkit::FreeFileList(&list_);
        toolkit::GM_close();
    }
    ScratchDir dir;
    AddNumbered(dir, 9);
    Run({"key Esc"}, dir.Folder());
    ASSERT_FALSE(firstPolled.empty());
    EXPECT_NE(Pixel(firstPolled, 238, 200), toolkit::FrameColour) << "9 files widen the box";
}

// A pass that ends without a pick leaves no bar behind, in the list as in
// the options menu: with 10 sets listed (8 rows shown, the last ending
// above y 297), the screen after the act is the screen before it, pixel for
// pixel.
TEST_P(SelectFileTest, APassWithoutAPickLeavesNoBar) {
    ScratchDir dir;
    for (int i = 1; i <= 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "v%02d.tis", i);
        dir.AddSet(name, "Seed set");
    }
    struct Case {
        const char* name;
        std::vector<std::string> before;  // up to the first screenshot
        std::vector<std::string> act;     // between the two; one action a line
        std::vector<std::string> after;   // then, to end the dialog
    };
    const Case cases[] = {
        {"a press on row 2 let go on the margin below the rows",
         {"wait 100"},
         {"move 150 226", "press left", "move 150 297", "release left", "wait 100"},
         {"key Esc"}},
        // "z" is in no item, so it takes the bar off; the greyed "Filespec"
        // must not light up.
        {"Alt+O, z and a click on the options menu's margin",
         {"key Alt+O", "key z", "wait 100"},
         {"move 230 390", "press left", "release left", "wait 100"},
         {"key Esc", "key Esc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> script = c.before;
        script.insert(script.end(), c.act.begin(), c.act.end());
        script.insert(script.end(), c.after.begin(), c.after.end());
        // The screens as the act begins and as the first action after it fires.
        static std::size_t actStart = 0;
        static std::size_t actEnd = 0;
        static Screen atStart;
        static Screen atEnd;
        actStart = c.before.size();
        actEnd = actStart + c.act.size();
        atStart.clear();
        atEnd.clear();
        dospc::SetScriptFiredHook([](std::size_t index) {
            if (index == actStart) atStart = Snapshot();
            if (index == actEnd) atEnd = Snapshot();
        });
        Run(script, dir.Folder());
        dospc::SetScriptFiredHook(nullptr);
        EXPECT_EQ(ticks_, 0);
        ASSERT_FALSE(atStart.empty());
        ASSERT_FALSE(atEnd.empty());
        EXPECT_TRUE(SameScreen(atStart, atEnd));
        toolkit::FreeFileList(&list_);
        toolkit::GM_close();
    }
}

TEST_P(SelectFileTest, OptionsDateTimeDescendingThenAscendingWithExtensionGreyed) {
    ScratchDir dir;
    constexpr std::time_t kDay = 86400;
    const std::vector<std::pair<const char*, int>> files = {
        {"b.tis", 3}, {"d.tis", 1}, {"a.tis", 2}, {"c.tis", 4}};
    for (const auto& [name, days] : files) {
        dir.AddSet(name, "Set");
        dir.Stamp(name, 1'500'000'000 + days * kDay);
    }
    Run({"key Alt+O", "key S", "key Enter", "key D", "key Enter", "key D", "key Enter", "key Esc"},
        dir.Folder());
    EXPECT_EQ(ticks_, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"c.tis", "b.tis", "a.tis", "d.tis"}));
    toolkit::FreeFileList(&list_);
    toolkit::GM_close();

    // "Extension" cannot be chosen: the date-time order stays, ascending now.
    Run({"key Alt+O", "key S", "key Enter", "key D", "key Enter", "key D", "key Enter", "key Alt+O",
         "key S", "key Enter", "key E", "key Enter", "key A", "key Enter", "key Esc"},
        dir.Folder());
    EXPECT_EQ(Names(), (std::vector<std::string>{"d.tis", "a.tis", "b.tis", "c.tis"}));
}

TEST_P(SelectFileTest, NewPathTypedInTheOptionsMenuRescans) {
    ScratchDir dir;
    dir.AddSet("a.tis", "First");
    const std::string other = dir / "other/";
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    dir.AddSet("other/x.tis", "Second");
    dir.AddSet("other/y.tis", "Third");
    Run({"key Alt+O", "key P", "key Enter", "type " + other, "key Enter", "key Esc"}, dir.Folder());
    EXPECT_EQ(path_, other);
    EXPECT_EQ(Names(), (std::vector<std::string>{"x.tis", "y.tis"}));
    EXPECT_STREQ(list_.text[1], "x.tis      Second");
}

TEST_P(SelectFileTest, PathWithoutItsSeparatorIsNotValidAndTheMenuComesBack) {
    ScratchDir dir;
    dir.AddSet("a.tis", "First");
    const std::string other = dir / "other";
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    dir.AddSet("other/x.tis", "Second");
    Run({"key Alt+O", "key P", "key Enter", "type " + other, "key Enter",
         // The message, dismissed; then the menu again.
         "key Enter", "key P", "key Enter", "type " + other + "/", "key Enter", "key Esc"},
        dir.Folder());
    EXPECT_EQ(path_, other + "/");
    EXPECT_EQ(Names(), (std::vector<std::string>{"x.tis"}));
}

TEST_P(SelectFileTest, PathOfTooManyFilesIsToldAndTheMenuComesBack) {
    struct Case {
        int files;
        bool listed;  // else told, and the menu comes back
    };
    for (const Case& c : {Case{500, true}, Case{501, false}}) {
        SCOPED_TRACE(std::to_string(c.files) + " files");
        ScratchDir dir;
        dir.AddSet("a.tis", "First");
        ScratchDir other;
        AddNumbered(other, c.files);
        std::vector<std::string> script = {"key Alt+O", "key P", "key Enter",
                                           "type " + other.Folder(), "key Enter"};
        if (c.listed) {
            script.push_back("key Esc");
        } else {
            // The message, dismissed; then the menu again, and a folder that lists.
            for (const std::string& line :
                 {std::string("key Enter"), std::string("key P"), std::string("key Enter"),
                  "type " + dir.Folder(), std::string("key Enter"), std::string("key Esc")}) {
                script.push_back(line);
            }
        }
        // A script used up while the dialog still waits stops the run.
        ASSERT_NO_THROW(Run(script, dir.Folder()));
        EXPECT_EQ(chosen_, toolkit::kListKeyForDialog);
        EXPECT_EQ(ticks_, 0);
        if (c.listed) {
            EXPECT_EQ(path_, other.Folder());
            EXPECT_EQ(list_.count, 500);
        } else {
            EXPECT_EQ(path_, dir.Folder());
            EXPECT_EQ(Names(), (std::vector<std::string>{"a.tis"}));
        }
        toolkit::FreeFileList(&list_);
        toolkit::GM_close();
    }
}

TEST_P(SelectFileTest, FilesGoneWhileNeitherPathNorFilespecCanBeEditedEndTheDialog) {
    ScratchDir dir;
    dir.AddSet("a.tis", "First");
    vanishingFile = dir / "a.tis";
    // No menu choice could mend the pattern: the dialog ends as when nothing
    // matched at its start, instead of offering the menu for ever.
    Run({"key Alt+O", "key S", "key Enter", "key N", "key Enter", "key A", "key Enter",
         "key Enter"},
        dir.Folder(), {.filter = "", .multiple = 0, .options = 1, .pathOn = 0});
    EXPECT_EQ(chosen_, -1);
    EXPECT_EQ(ticks_, 0);
    EXPECT_EQ(list_.count, 0);
    EXPECT_EQ(Pixel(lastPolled, 320, 226), toolkit::TitleBarColour);
}

TEST_P(SelectFileTest, MoveRedrawsAtTheNewPlaceInTheSameOrder) {
    ScratchDir dir;
    constexpr std::time_t kDay = 86400;
    dir.AddSet("a.tis", "Set");
    dir.Stamp("a.tis", 1'500'000'000 + 2 * kDay);
    dir.AddSet("b.tis", "Set");
    dir.Stamp("b.tis", 1'500'000'000 + kDay);
    // Date-time ascending puts b first; the move must not sort by name again.
    Run({"key Alt+O", "key S", "key Enter", "key D", "key Enter", "key A", "key Enter",
         // Two rows: "move " at (90, 262).
         "move 120 270", "press left", "move 220 320", "release left", "key Esc"},
        dir.Folder());
    EXPECT_EQ(Names(), (std::vector<std::string>{"b.tis", "a.tis"}));
    // The list box's corner moved by the drag: (80, 180) to (180, 230).
    EXPECT_EQ(Pixel(lastPolled, 180, 230), toolkit::FrameColour);
    EXPECT_EQ(Pixel(lastPolled, 80, 180), test_support::Scribbled(80, 180));
}

// Opened by a key, the options menu is worked by keys: it takes the
// pointer onto its first item at once. Closed, it leaves the dialog worked
// by mouse, and the list's rows do not pull the pointer onto themselves.
TEST_P(SelectFileTest, TheOptionsMenuByKeysTakesThePointerAndTheListLeavesIt) {
    ScratchDir dir;
    dir.AddSet("a.tis", "A");
    Run({"move 500 400", "wait 100", "key Alt+O", "wait 100", "key Esc", "wait 100", "key Esc"},
        dir.Folder());
    EXPECT_EQ(ticks_, 0);
    std::string places;
    for (const auto& [x, y] : restingPointer) {
        places += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
    }
    // The driver's centre, the move, then the options menu's first item,
    // where the pointer stays; the list's row 1 is at y 207 to 219.
    EXPECT_EQ(places, "(320, 240) (500, 400) (191, 273) ");
}

TEST_P(SelectFileTest, AltOWithoutOptionsDoesNothing) {
    ScratchDir dir;
    dir.AddSet("a.tis", "A");
    // Had a menu opened, Esc would only close it and the script would run dry.
    Run({"key Alt+O", "key Ctrl+O", "click 180 259", "key Esc"}, dir.Folder(),
        {.filter = "", .multiple = 0, .options = 0});
    EXPECT_EQ(ticks_, 0);
}

TEST_P(SelectFileTest, FarHeapRunningOutAtAnyBlockLeavesAWorkingDialogOrAMessage) {
    ScratchDir dir;
    for (const char* name : {"a.tis", "b.tis", "c.tis"}) dir.AddSet(name, "Set");
    // Far-heap blocks in order: the list's texts and names, then the rows',
    // the buttons' and the options menus' texts, again after the redraw.
    const std::vector<std::string> script = {
        "key Alt+O", "key S",        "key Enter",  "key D",        "key Enter",    "key D",
        "key Enter", "move 120 250", "press left", "move 140 270", "release left", "key Esc"};
    // In far memory the saved areas are far-heap blocks as well.
    checkScreen_ = GetParam().ems_kb != 0;
    for (unsigned long call = 1; call <= 40; ++call) {
        SCOPED_TRACE("far-heap block " + std::to_string(call) + " refused");
        failHeapCall_ = call;
        Run(script, dir.Folder());
        // Cancelled by Esc; told and ended; or, without its options menu,
        // the menu's keys reached the list and Enter picked the first entry.
        const bool cancelled = chosen_ == toolkit::kListKeyForDialog && ticks_ == 0;
        const bool told = chosen_ == -1 && ticks_ == 0;
        const bool picked = chosen_ == 1 && ticks_ == 1;
        EXPECT_TRUE(cancelled || told || picked) << chosen_ << " " << ticks_;
        if (call == 40) {
            EXPECT_TRUE(cancelled);
        }
        toolkit::FreeFileList(&list_);
        toolkit::GM_close();
    }
}

INSTANTIATE_TEST_SUITE_P(MemoryModes, SelectFileTest, test_support::BothMemoryModes(),
                         filesel_test::MemoryModeName);

}  // namespace
