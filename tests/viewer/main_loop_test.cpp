// The program's start-up and main loop run inside the test, where the test
// can act between two polls: a file that vanishes after the selector listed
// it, and a far heap that runs out at start-up.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "toolkit/mouse/mouse.h"
#include "viewer/loader.h"
#include "viewer/sheet.h"
#include "viewer/tilvane.h"

namespace {

using test_support::ExitCalled;

class MainLoopTest : public ::testing::Test {
   protected:
    void PowerOnWithScript(const std::string& script) {
        test_support::PowerOnWithScript(folder_.path(), script);
    }

    test_support::RunFolder folder_{"main_loop"};
};

int16_t shows_at_first_selector_poll = -1;

// Removes V02.TIS once the selector has listed it a second time, after the
// first set was loaded.
int16_t RemoveSecondSetWhenListedAgain() {
    if (shows_at_first_selector_poll < 0) shows_at_first_selector_poll = toolkit::MouseShowCount;
    if (tilvane::Files.count == 2 && tilvane::LastLoad.opened == 1 &&
        std::filesystem::exists("V02.TIS")) {
        std::filesystem::remove("V02.TIS");
    }
    return 0;
}

TEST_F(MainLoopTest, AFileGoneSinceTheScanIsNamedAndThePreviousSetStays) {
    test_support::WriteFileOrThrow("V01.TIS",
                              test_support::FileBytes(test_support::PatternSet("First")));
    test_support::WriteFileOrThrow("V02.TIS",
                              test_support::FileBytes(test_support::PatternSet("Second", 3)));
    PowerOnWithScript(
        "wait 200\nkey Enter\nwait 300\nclick 600 30\nwait 300\n"
        "key Down\nkey Enter\nwait 300\nscreenshot box.png\n"
        "key Enter\nwait 300\nscreenshot back.png\nkey Esc\n");
    tilvane::StartTilvane();
    EXPECT_EQ(toolkit::MouseShowCount, 1);
    for (int i = 0; i < tileset::kTileCount; ++i) {
        EXPECT_EQ(tilvane::TileRectPtrs[i], &tilvane::TileRects[i]);
        ASSERT_NE(tilvane::TileSet.tiles[i], nullptr);
        // An empty 44 x 60 picture until a file fills it.
        const uint8_t* image = tilvane::TileSet.tiles[i]->bytes;
        EXPECT_EQ(image[0] | image[1] << 8, 43) << "tile " << i;
        EXPECT_EQ(image[2] | image[3] << 8, 59) << "tile " << i;
        EXPECT_EQ(std::count(image + 4, image + tileset::kImageBytes, 0), tileset::kImageBytes - 4)
            << "tile " << i;
    }
    shows_at_first_selector_poll = -1;
    toolkit::PrePollHook = RemoveSecondSetWhenListedAgain;

    EXPECT_EQ(tilvane::RunMainLoop(), 0);
    EXPECT_FALSE(dospc::GraphicsActive());
    // One more show than before the title, while the selector runs.
    EXPECT_EQ(shows_at_first_selector_poll, 2);
    EXPECT_EQ(tilvane::LastLoad.opened, 0);
    EXPECT_STREQ(tilvane::TileSet.name, "First");
    EXPECT_TRUE(std::filesystem::exists("box.png"));
    EXPECT_TRUE(std::filesystem::exists("back.png"));
}

// A pick drops one trailing blank from the selector's folder for good; a
// selector left without a pick keeps the folder as it was.
TEST_F(MainLoopTest, APickDropsOneTrailingBlankFromTheSelectorFolder) {
    struct Case {
        const char* name;
        std::string script;
        std::string expected;
        const char* loaded;  // the set's name afterwards
    };
    const Case cases[] = {
        {"picked and left", "wait 200\nkey Enter\nwait 300\nclick 600 30\nwait 300\nkey Esc\n",
         "./", "Blank"},
        {"no pick", "wait 200\nkey Esc\n", "./ ", ""},
    };
    test_support::WriteFileOrThrow("V01.TIS",
                              test_support::FileBytes(test_support::PatternSet("Blank")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::FreeTileBuffers();
        PowerOnWithScript(c.script);
        tilvane::StartTilvane();
        tilvane::SelectorPath = "./ ";
        EXPECT_EQ(tilvane::RunMainLoop(), 0);
        EXPECT_EQ(tilvane::SelectorPath, c.expected);
        EXPECT_STREQ(tilvane::TileSet.name, c.loaded);
    }
}

TEST_F(MainLoopTest, NoRoomForTheTileBuffers) {
    struct Case {
        const char* name;
        unsigned long failing_call;
    };
    const Case cases[] = {{"the first buffer", 1}, {"the last buffer", 44}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::FreeTileBuffers();
        PowerOnWithScript("");
        dospc::FarHeapFailOnCall(c.failing_call);
        ::testing::internal::CaptureStdout();
        int status = -1;
        try {
            tilvane::RunTilvane();
        } catch (const ExitCalled& exit) {
            status = exit.status;
        }
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 8);
        EXPECT_EQ(out, "Insufficient memory!!\n\n");
        EXPECT_FALSE(dospc::GraphicsActive());
        dospc::FarHeapNoFailures();
    }
}

}  // namespace
