// What the selector looks like once a set has been shown: its colours are
// the start-up ones again, whatever the set's palette, and a set gone since
// it was listed is named in the list's own glyphs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "tests/support/gcc12.h"
#include "tests/support/pc.h"
#include "tests/support/run.h"
#include "tests/support/scratch.h"
#include "tests/support/sets.h"
#include "toolkit/core/graphics.h"
#include "toolkit/core/input.h"
#include "viewer/loader.h"
#include "viewer/sheet.h"
#include "viewer/tilvane.h"

namespace {

using test_support::ShownScreen;

class BackToSelectorTest : public ::testing::Test {
   protected:

    // Runs the program with the script, the hook set once the toolkit is open.
    void Run(const std::string& script, int16_t (*hook)()) {
        EXPECT_EQ(test_support::RunViewer(folder_.path(), script, hook), 0);
    }

    test_support::RunFolder folder_{"back_to_selector"};
};

// The selector as its first poll finds it, before a set was loaded and after.
ShownScreen beforeASet;
ShownScreen afterASet;
int16_t CaptureSelectors() {
    if (tilvane::Files.count == 0) return 0;
    ShownScreen& capture = tilvane::LastLoad.opened == 0 ? beforeASet : afterASet;
    if (capture.empty()) capture = test_support::ShownSnapshot();
    return 0;
}

TEST_F(BackToSelectorTest, TheSelectorAfterASetLooksAsItDidBeforeIt) {
    struct Case {
        const char* name;
        test_support::Level3 colour;  // every colour of the set
    };
    const Case cases[] = {
        {"an all-black set", {0, 0, 0}},
        {"an all-white set", {63, 63, 63}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::SetFile set = test_support::PatternSet("Dark");
        set.palette.fill(c.colour);
        test_support::WriteFileOrThrow("V01.TIS", test_support::FileBytes(set));
        beforeASet.clear();
        afterASet.clear();
        Run("wait 200\nkey Enter\nwait 300\nclick 600 30\nwait 300\nkey Esc\n", CaptureSelectors);
        EXPECT_STREQ(tilvane::TileSet.name, "Dark");
        ASSERT_FALSE(beforeASet.empty());
        ASSERT_FALSE(afterASet.empty());
        EXPECT_TRUE(test_support::SameScreen(beforeASet, afterASet));
        test_support::FreeTileBuffers();
    }
}

GCC12_FALSE_BOUNDS_BEGIN  // std::string's operator+ below: see gcc12.h
TEST(CannotOpenText, NamesThePathInTheListsGlyphsCutByCharacters) {
    const std::string manyE(70, 'e');
    std::string manyAccents;
    for (int i = 0; i < 70; ++i) manyAccents += "\xc3\xa9";  // é
    struct Case {
        const char* name;
        std::string path;
        std::string text;
    };
    const Case cases[] = {
        {"a UTF-8 letter as its glyph", "caf\xc3\xa9.tis", "Cannot open caf\x82.tis"},
        {"case kept, unlike the list", "Sets/Caf\xc3\xa9.TIS", "Cannot open Sets/Caf\x82.TIS"},
        {"bytes that are not UTF-8 as ?",
         "a\xe9"
         "b.tis",
         "Cannot open a?b.tis"},
        {"a character without a glyph as ?", "\xe2\x82\xac.tis", "Cannot open ?.tis"},
        {"64 characters fit whole", std::string(60, 'x') + ".tis",
         "Cannot open " + std::string(60, 'x') + ".tis"},
        {"a long ASCII path loses its start", manyE + ".tis",
         "Cannot open ..." + std::string(57, 'e') + ".tis"},
        {"a long UTF-8 path is cut by characters", manyAccents + ".tis",
         "Cannot open ..." + std::string(57, '\x82') + ".tis"},
    };
    // The room depends on the toolkit's metrics.
    test_support::PowerOnInGraphics();
    toolkit::GM_open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = tilvane::CannotOpenText(c.path);
        EXPECT_EQ(text, c.text);
        EXPECT_LE(text.size(), 76u);
    }
    dospc::closegraph();
}
GCC12_FALSE_BOUNDS_END

}  // namespace
