// Paths typed in the options menu's prompt, and the dialog's screens with
// little expanded memory, driven by keys on the headless screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "scratch_dir.h"
#include "screen_fixture.h"
#include "toolkit/core/input.h"
#include "toolkit/filesel/selectfile.h"

namespace {

using filesel_test::SameScreen;
using filesel_test::ScratchDir;
using filesel_test::Screen;
using filesel_test::Snapshot;

// The screen at the last poll: the dialog as the key that ends it finds it.
Screen lastPolled;
void CaptureLastPoll() {
    lastPolled = Snapshot();
}

class TypedPathTest : public filesel_test::ScreenTest {
   protected:
    // Runs the dialog as the viewer does on path, with the script, from a
    // scribbled screen; the screen and the stack must come back as they were.
    void Run(const std::vector<std::string>& script, const std::string& path,
             uint32_t emsKb = 4096) {
        PowerOn(script, emsKb);
        Scribble();
        toolkit::PostPollHook = CaptureLastPoll;
        path_ = path;
        const Screen before = Snapshot();
        try {
            toolkit::SelectFile("Select file:", "", 80, 180, &filespec_, &path_, "", 0, 0, 1, 1, 1,
                                &list_, &chosen_, &ticks_);
        } catch (const filesel_test::ExitCalled& exit) {
            toolkit::PostPollHook = nullptr;
            ADD_FAILURE() << "the run stopped with status " << exit.status
                          << " (3: the script was used up while the dialog still waited)";
            return;
        }
        toolkit::PostPollHook = nullptr;
        EXPECT_TRUE(SameScreen(before, Snapshot()));
        EXPECT_EQ(toolkit::SaveDepth, 1);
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

    std::string filespec_ = "*.tis";
    std::string path_;
    toolkit::FileList list_;
    int16_t chosen_ = 99;
    int16_t ticks_ = 99;
};

// Alt+O, "Path" (P moves the bar, Enter takes it), the text typed over the
// old path and Enter.
std::vector<std::string> TypePath(const std::string& typed) {
    return {"key Alt+O", "key P", "key Enter", "type " + typed, "key Enter"};
}

std::vector<std::string> Then(std::vector<std::string> first,
                              const std::vector<std::string>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

TEST_F(TypedPathTest, TypedPathsOpenTheirFolders) {
    ScratchDir dir;
    dir.AddSet("a.tis", "Home set");
    dir.AddSet("v01.tis", "Prefixed set");
    std::filesystem::create_directory(dir / "sets");
    dir.AddSet("sets/V01.TIS", "Set in sets");
    std::filesystem::create_directory(dir / "caf\xc3\xa9");
    dir.AddSet("caf\xc3\xa9/V07.TIS", "Set in the caf\x82");
    // A folder 200 characters long, its '/' included.
    std::string deep = dir.Folder();
    while (deep.size() < 200) {
        const std::size_t room = 200 - deep.size() - 1;
        deep += std::string(room < 60 ? room : 60, 'p') + "/";
        std::filesystem::create_directory(deep);
    }
    ASSERT_EQ(deep.size(), 200u);
    dir.AddSet(deep.substr(dir.Folder().size()) + "V02.TIS", "Deep set");

    struct Case {
        const char* name;
        std::vector<std::string> script;
        std::string path;  // as the dialog leaves it
        std::vector<std::string> names;
        int16_t ticks;
    };
    const Case cases[] = {
        {"a path of 200 characters", Then(TypePath(deep), {"key Enter"}), deep, {"V02.TIS"}, 1},
        {"a folder typed without its '/'",
         Then(TypePath(dir / "sets"), {"key Enter"}),
         dir / "sets/",
         {"V01.TIS"},
         1},
        {"a prefix that is no folder keeps its DOS meaning",
         Then(TypePath(dir / "v0"), {"key Enter"}),
         dir / "v0",
         {"v01.tis"},
         1},
        {"a letter from code page 437 opens the folder by its UTF-8 name",
         Then(TypePath(dir / "caf\xc3\xa9/"), {"key Enter"}),
         dir / "caf\xc3\xa9/",
         {"V07.TIS"},
         1},
        {"Esc after \" not valid\" goes on with the last pattern that matched",
         Then(TypePath(dir / "none/"), {"key Enter", "key Esc", "key Enter"}),
         dir.Folder(),
         {"a.tis", "v01.tis"},
         1},
        // The pattern that matched last is the one of the list on show,
        // so Enter there opens the set from the folder listed.
        {"Esc after \" not valid\" goes on with the folder listed, not the first",
         Then(Then(TypePath(dir / "sets/"), TypePath(dir / "none/")),
              {"key Enter", "key Esc", "key Enter"}),
         dir / "sets/",
         {"V01.TIS"},
         1},
        {"Esc after two \" not valid\" as well",
         Then(TypePath(dir / "none/"), {"key Enter", "key P", "key Enter", "type " + dir / "nor/",
                                        "key Enter", "key Enter", "key Esc", "key Esc"}),
         dir.Folder(),
         {"a.tis", "v01.tis"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toolkit::FreeFileList(&list_);
        Run(c.script, dir.Folder());
        EXPECT_EQ(path_, c.path);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(ticks_, c.ticks);
        toolkit::GM_close();
    }
}

// The dialog with a scroll bar, a bar moved by keys and the options menu
// opened and closed by keys, as the key that ends it finds it.
TEST_F(TypedPathTest, LittleExpandedMemoryGivesTheScreensOfPlenty) {
    ScratchDir dir;
    for (int i = 0; i < 12; ++i) dir.AddSet("s" + std::to_string(10 + i) + ".tis", "Set");
    struct Case {
        const char* name;
        std::vector<std::string> script;
    };
    const Case cases[] = {
        {"after the options menu", {"key Down", "key Alt+O", "key Esc", "key Esc"}},
        {"a bar moved after the options menu",
         {"key Down", "key Alt+O", "key Esc", "key Down", "key Esc"}},
        {"after the sort sub-menus",
         {"key Alt+O", "key S", "key Enter", "key Enter", "key Enter", "key Esc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Screen> shown;
        for (const uint32_t kb : {4096u, 64u, 16u}) {
            SCOPED_TRACE(std::to_string(kb) + " KB");
            toolkit::FreeFileList(&list_);
            Run(c.script, dir.Folder(), kb);
            EXPECT_EQ(ticks_, 0);
            shown.push_back(lastPolled);
            toolkit::GM_close();
        }
        EXPECT_TRUE(SameScreen(shown[0], shown[1])) << "64 KB";
        EXPECT_TRUE(SameScreen(shown[0], shown[2])) << "16 KB";
    }
}

TEST_F(TypedPathTest, PatternMessagesShowTheListsGlyphsCutByCharacters) {
    PowerOn();
    std::string accents;  // 80 times \u00e9
    for (int i = 0; i < 80; ++i) accents += "\xc3\xa9";
    struct Case {
        const char* name;
        std::string pattern;
        std::string message;
    };
    const Case cases[] = {
        {"a UTF-8 letter as its glyph", "caf\xc3\xa9/*.tis", "caf\x82/*.tis not valid"},
        {"case kept", "Caf\xc3\xa9/*.TIS", "Caf\x82/*.TIS not valid"},
        {"bytes that are not UTF-8 as ?", "x\xe9/*.tis", "x?/*.tis not valid"},
        {"66 characters and the reason fill the box", std::string(66, 'a'),
         std::string(66, 'a') + " not valid"},
        {"a longer pattern loses its start", std::string(67, 'a'),
         "..." + std::string(63, 'a') + " not valid"},
        {"a long UTF-8 pattern is cut by characters", accents + "/*.tis",
         "..." + std::string(57, '\x82') + "/*.tis not valid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = toolkit::PatternMessageText(c.pattern, " not valid");
        EXPECT_EQ(message, c.message);
        EXPECT_LE(message.size(), 76u) << "what the message box shows on the screen";
    }
}

}  // namespace
