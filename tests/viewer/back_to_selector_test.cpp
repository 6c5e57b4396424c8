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
#include "set_bytes.h"
#include "tests/support/gcc12.h"
#include "toolkit/core/graphics.h"
#include "toolkit/core/input.h"
#include "viewer/loader.h"
#include "viewer/sheet.h"
#include "viewer/tilvane.h"

namespace {

// Every pixel as the screen shows it: its colour's 6-bit levels.
using Shown = std::vector<dospc::Rgb6>;

Shown ShownScreen() {
    const uint8_t* pixels = dospc::ScreenPixels();
    Shown shown;
    shown.reserve(dospc::kScreenWidth * dospc::kScreenHeight);
    for (int i = 0; i < dospc::kScreenWidth * dospc::kScreenHeight; ++i) {
        shown.push_back(dospc::ShownColour(pixels[i]));
    }
    return shown;
}

bool Same(const dospc::Rgb6& a, const dospc::Rgb6& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Where two screens first differ; "none" when they are the same.
std::string FirstDifference(const Shown& a, const Shown& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (!Same(a[i], b[i])) {
            return "pixel (" + std::to_string(i % dospc::kScreenWidth) + ", " +
                   std::to_string(i / dospc::kScreenWidth) + ") was " + std::to_string(a[i].red) +
                   "/" + std::to_string(a[i].green) + "/" + std::to_string(a[i].blue) + ", is " +
                   std::to_string(b[i].red) + "/" + std::to_string(b[i].green) + "/" +
                   std::to_string(b[i].blue);
        }
    }
    return a.size() == b.size() ? "none" : "sizes differ";
}

class BackToSelectorTest : public ::testing::Test {
   protected:
    void SetUp() override {
        std::freopen("/dev/null", "r", stdin);
        home_ = std::filesystem::current_path();
        folder_ = viewer_testing::ScratchFolder("back_to_selector");
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        if (dospc::GraphicsActive()) dospc::closegraph();
        std::filesystem::current_path(home_);
        std::filesystem::remove_all(folder_);
        for (tileset::TileImage* tile : tilvane::TileSet.tiles) dospc::farfree(tile);
        tilvane::TileSet = {};
    }

    // Runs the program with the script, the hook set once the toolkit is open.
    void Run(const std::string& script, int16_t (*hook)()) {
        viewer_testing::WriteFile(folder_ + "/script.txt",
                                  viewer_testing::Bytes(script.begin(), script.end()));
        dospc::MachineConfig config;
        config.screen = dospc::ScreenSetting::kHeadless;
        config.script_path = folder_ + "/script.txt";
        dospc::PowerOnWith(config, "tilvane");
        dospc::SetExitInterceptor(viewer_testing::ThrowOnExit);
        tilvane::StartTilvane();
        toolkit::PrePollHook = hook;
        EXPECT_EQ(tilvane::RunMainLoop(), 0);
    }

    std::filesystem::path home_;
    std::string folder_;
};

// The selector as its first poll finds it, before a set was loaded and after.
Shown beforeASet;
Shown afterASet;
int16_t CaptureSelectors() {
    if (tilvane::Files.count == 0) return 0;
    Shown& capture = tilvane::LastLoad.opened == 0 ? beforeASet : afterASet;
    if (capture.empty()) capture = ShownScreen();
    return 0;
}

TEST_F(BackToSelectorTest, TheSelectorAfterASetLooksAsItDidBeforeIt) {
    struct Case {
        const char* name;
        viewer_testing::Level3 colour;  // every colour of the set
    };
    const Case cases[] = {
        {"an all-black set", {0, 0, 0}},
        {"an all-white set", {63, 63, 63}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer_testing::SetFile set = viewer_testing::PatternSet("Dark");
        set.palette.fill(c.colour);
        viewer_testing::WriteFile("V01.TIS", viewer_testing::FileBytes(set));
        beforeASet.clear();
        afterASet.clear();
        Run("wait 200\nkey Enter\nwait 300\nclick 600 30\nwait 300\nkey Esc\n", CaptureSelectors);
        EXPECT_STREQ(tilvane::TileSet.name, "Dark");
        ASSERT_FALSE(beforeASet.empty());
        ASSERT_FALSE(afterASet.empty());
        EXPECT_EQ(FirstDifference(beforeASet, afterASet), "none");
        for (tileset::TileImage* tile : tilvane::TileSet.tiles) dospc::farfree(tile);
        tilvane::TileSet = {};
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
    viewer_testing::PowerOnInGraphics();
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
