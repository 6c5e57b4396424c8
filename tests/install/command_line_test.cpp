// The three programs' command lines as a user types them: --help and
// --version alone, everything else with its old meaning, and the viewer's
// folder and set arguments. Each case names what it checks; a run that
// must stop before graphics mode leaves no screenshot behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/pictures.h"
#include "support/process.h"
#include "support/sets.h"

namespace {

using test_support::Exists;
using test_support::Quote;
using test_support::RunProcess;
using test_support::RunResult;
using test_support::ScratchDir;
using test_support::WriteText;

enum class Out { kExact, kStartsWith };

struct Case {
    const char* name;
    std::string command;  // run in the scratch folder, after the common environment
    std::string input;
    int status;
    std::string out;
    Out out_match;
    std::string err;
    bool reaches_graphics;  // a screenshot at graphics mode's end is written
};

// Nothing the caller's session sets may leak in; every run asks for a
// screenshot, which only a run that opened graphics mode writes.
std::string Environment(const std::string& shot) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u DOSPC_HEADLESS -u DOSPC_SCRIPT "
           "DOSPC_MUTE=1 DOSPC_SCREENSHOT=" +
           shot + " ";
}

// Two pixels of tile 0 as the sheet shows it at the top left corner: no
// title or selector has these two colours side by side.
std::string ExpectSheet() {
    std::string lines;
    for (const int x : {10, 11}) {
        lines += "expect-pixel " + std::to_string(x) + " 10 " +
                 std::to_string(test_support::PatternPixel(0, x, 10)) + "\n";
    }
    return lines;
}

const std::string kBesideTiles = "click 600 30\nwait 300\n";

TEST(CommandLine, EveryArgumentCase) {
    ScratchDir dir;
    // A picture really named --help.PCX, in a folder of its own.
    ASSERT_EQ(mkdir(dir.File("pictures").c_str(), 0755), 0);
    std::vector<uint8_t> pixels(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) pixels[y * 640 + x] = test_support::PatternIndex(x, y);
    ASSERT_TRUE(test_support::EncodeWithNetpbm(pixels, test_support::kDistinctColours,
                                               dir.File("pictures/--help.PCX")));
    // A set in a folder of its own; the scratch folder holds none.
    ASSERT_EQ(mkdir(dir.File("sets").c_str(), 0755), 0);
    test_support::WriteFileOrThrow(
        dir.File("sets/V01.TIS"),
        test_support::FileBytes(test_support::PatternSet("Argument set")));
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.File("fifos").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.File("fifos/F.TIS").c_str(), 0644), 0);
    // A Wayland session's own folder for its sockets, private.
    ASSERT_EQ(mkdir(dir.File("run").c_str(), 0700), 0);
    // The folder's sheet, back to the selector, which lists the same folder:
    // Enter opens its one set again. A run that ends early drops the rest of
    // its script unseen, so each script's last step before Esc is a
    // screenshot that a run with a script must leave.
    const std::string script_end = dir.File("script-end.png");
    const std::string end_and_quit = "screenshot " + script_end + "\nkey Esc\n";
    WriteText(dir.File("sheet-twice.txt"), "wait 300\n" + ExpectSheet() + kBesideTiles +
                                               "key Enter\nwait 300\n" + ExpectSheet() +
                                               kBesideTiles + end_and_quit);
    WriteText(dir.File("open-first.txt"),
              "wait 300\nkey Enter\nwait 300\n" + ExpectSheet() + kBesideTiles + end_and_quit);

    const std::string slabrix = SLABRIX_PATH;
    const std::string tilvane = TILVANE_PATH;
    const std::string tisexport = TISEXPORT_PATH;
    const std::string tisimport = TISIMPORT_PATH;
    const std::string version = TILEKIT_VERSION;
    const std::string no_display =
        "tilvane: no display to open a window on; DOSPC_HEADLESS=1 runs it headless\n";
    const std::string slabrix_usage =
        "\n\nUsage:  SLABRIX filename          (.PCX suffix not rquired)\n\n";

    const Case cases[] = {
        {"slabrix --help", slabrix + " --help", "", 0, "Usage: slabrix PICTURE\n", Out::kStartsWith,
         "", false},
        {"slabrix --version", slabrix + " --version", "", 0, "slabrix " + version + "\n",
         Out::kExact, "", false},
        {"tisexport --help", tisexport + " --help", "", 0,
         "Usage: tisexport SET.TIS PICTURE.png|PICTURE.pcx\n", Out::kStartsWith, "", false},
        {"tisexport --version", tisexport + " --version", "", 0, "tisexport " + version + "\n",
         Out::kExact, "", false},
        {"tisimport --help", tisimport + " --help", "", 0,
         "Usage: tisimport [--name TEXT] PICTURE SET.TIS\n", Out::kStartsWith, "", false},
        {"tisimport --version", tisimport + " --version", "", 0, "tisimport " + version + "\n",
         Out::kExact, "", false},
        {"tisimport --name without a picture", tisimport + " --name X", "", 2, "", Out::kExact,
         "usage: tisimport [--name TEXT] PICTURE SET.TIS\n", false},
        {"tilvane --help", tilvane + " --help", "", 0, "Usage: tilvane [FOLDER | SET.TIS]\n",
         Out::kStartsWith, "", false},
        {"tilvane --version", tilvane + " --version", "", 0, "tilvane " + version + "\n",
         Out::kExact, "", false},
        {"slabrix ./--help converts the picture named so",
         "sh -c " + Quote("cd pictures && exec " + slabrix + " ./--help"), "Help set\n", 0,
         "\n\nPlease enter a name for the tileset (40 characters max):\n", Out::kStartsWith, "",
         true},
        {"slabrix --help with another argument is the old usage", slabrix + " --help x", "", 8,
         slabrix_usage, Out::kExact, "", false},
        {"tisexport --version with other arguments is no version", tisexport + " --version a b", "",
         8, "", Out::kExact,
         "usage: tisexport SET.TIS PICTURE.pcx|PICTURE.png\n"
         "       tisexport --size N [--into-empty] SET.TIS PICTURE\n",
         false},
        {"tisexport --size not a number", tisexport + " --size 12x sets/V01.TIS t.png", "", 8, "",
         Out::kExact,
         "tisexport: --size 12x: not a whole number from 1 to 99999; nothing written\n", false},
        {"tisexport --size 0", tisexport + " --size 0 sets/V01.TIS t.png", "", 8, "", Out::kExact,
         "tisexport: --size 0: not a whole number from 1 to 99999; nothing written\n", false},
        {"tilvane with two arguments", tilvane + " sets sets", "", 8, "", Out::kExact,
         "tilvane: too many arguments: give one folder or one tile set (tilvane --help)\n", false},
        {"tilvane --help with another argument", tilvane + " --help sets", "", 8, "", Out::kExact,
         "tilvane: too many arguments: give one folder or one tile set (tilvane --help)\n", false},
        {"tilvane with an unknown option", tilvane + " -x", "", 8, "", Out::kExact,
         "tilvane: unknown option -x (a file of that name is opened as ./-x)\n", false},
        {"tilvane - is a name, not an option", tilvane + " -", "", 8, "", Out::kExact,
         "tilvane: -: neither a folder nor a readable file (No such file or directory)\n", false},
        {"tilvane with a name that is not there", tilvane + " sets/V02.TIS", "", 8, "", Out::kExact,
         "tilvane: sets/V02.TIS: neither a folder nor a readable file (No such file or "
         "directory)\n",
         false},
        {"tilvane with an empty name", tilvane + " ''", "", 8, "", Out::kExact,
         "tilvane: : neither a folder nor a readable file (No such file or directory)\n", false},
        {"tilvane with a FIFO", tilvane + " fifo", "", 8, "", Out::kExact,
         "tilvane: fifo: neither a folder nor a readable file (not an ordinary file)\n", false},
        {"tilvane with a FIFO named in another case", tilvane + " fifos/f.tis", "", 8, "",
         Out::kExact,
         "tilvane: fifos/f.tis: neither a folder nor a readable file (No such file or "
         "directory)\n",
         false},
        {"tilvane with a folder named in another case", tilvane + " SETS", "", 8, "", Out::kExact,
         "tilvane: SETS: neither a folder nor a readable file (No such file or directory)\n",
         false},
        {"tilvane without a display", tilvane, "", 1, "", Out::kExact, no_display, false},
        {"tilvane FOLDER without a display", tilvane + " sets", "", 1, "", Out::kExact, no_display,
         false},
        {"tilvane with a display named that is not there", "DISPLAY=:4077 " + tilvane, "", 1, "",
         Out::kExact, no_display, false},
        {"tilvane with a Wayland display named that is not there",
         "XDG_RUNTIME_DIR=" + Quote(dir.path()) + " WAYLAND_DISPLAY=no-compositor " + tilvane, "",
         1, "", Out::kExact, no_display, false},
        {"tilvane headless, no script, standard input not a terminal",
         "DOSPC_HEADLESS=1 " + tilvane, "", 3, "", Out::kExact,
         "no input can come: standard input is not a terminal and no script was given "
         "(DOSPC_SCRIPT)\n",
         true},
        {"tilvane FOLDER lists that folder",
         "DOSPC_HEADLESS=1 DOSPC_SCRIPT=open-first.txt " + tilvane + " sets", "", 0, "",
         Out::kExact, "", true},
        {"tilvane FOLDER/ lists that folder",
         "DOSPC_HEADLESS=1 DOSPC_SCRIPT=open-first.txt " + tilvane + " sets/", "", 0, "",
         Out::kExact, "", true},
        {"tilvane SET.TIS shows the sheet, then the selector on its folder",
         "DOSPC_HEADLESS=1 DOSPC_SCRIPT=sheet-twice.txt " + tilvane + " sets/V01.TIS", "", 0, "",
         Out::kExact, "", true},
        {"tilvane SET.TIS named in another case",
         "DOSPC_HEADLESS=1 DOSPC_SCRIPT=sheet-twice.txt " + tilvane + " sets/v01.tis", "", 0, "",
         Out::kExact, "", true},
        {"tilvane SET.TIS by an absolute name",
         "DOSPC_HEADLESS=1 DOSPC_SCRIPT=sheet-twice.txt " + tilvane + " " +
             Quote(dir.File("sets/V01.TIS")),
         "", 0, "", Out::kExact, "", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shot = dir.File("shot" + std::to_string(n++) + ".png");
        std::remove(script_end.c_str());
        const RunResult run = RunProcess(dir.path(), Environment(shot) + c.command, c.input);
        if (c.command.find("DOSPC_SCRIPT=") != std::string::npos) {
            EXPECT_TRUE(Exists(script_end)) << "the run ended before its script did";
        }
        EXPECT_EQ(run.status, c.status) << test_support::Describe(run);
        if (c.out_match == Out::kExact) {
            EXPECT_EQ(run.out, c.out);
        } else {
            EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << run.out;
        }
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(Exists(shot), c.reaches_graphics);
    }
    // The picture named --help.PCX became a set.
    EXPECT_TRUE(Exists(dir.File("pictures/V01.TIS")));
}

}  // namespace
