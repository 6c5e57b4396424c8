// The real tilvane, headless under a script, in hostile folders: thousands
// of files with odd names, files it may not read, entries that are not
// ordinary files, a file that goes between the scan and the load, and
// tile-set files that are empty, cut short, lie in their length words or
// are a gigabyte of nothing. Each run ends within seconds with the viewer's
// documented outcome or a clear message, and the folder is left as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "hostile_support.h"
#include "tileset/tileset.h"

namespace hostile {
namespace {

// Open the first entry of the list, keep a picture, leave the sheet with a
// press beside the tiles (or close a message box), end with Esc.
std::string OpenFirst(const std::string& shot) {
    return "wait 200\nkey Enter\nwait 300\nscreenshot " + shot +
           "\nclick 600 30\nwait 200\nkey Esc\n";
}

struct View {
    ScratchDir shots;  // scripts and screenshots, outside the folder looked at
    RunResult run;
    std::string Shot(const std::string& name) const { return shots.File(name); }
};

void RunViewer(View* view, const std::string& dir, const std::string& script,
               bool unprivileged = false, const std::function<void(int)>& while_running = {}) {
    const std::string script_path = view->shots.File("script.txt");
    WriteText(script_path, script);
    std::string command =
        "exec env DOSPC_HEADLESS=1 DOSPC_SCRIPT=" + Quote(script_path) + " " + TILVANE_PATH;
    if (unprivileged) {
        chmod(view->shots.path().c_str(), 0777);
        chmod(script_path.c_str(), 0644);
        command = AsUnprivileged(command, TILVANE_PATH);
    }
    view->run = RunProcess(dir, command, "", std::chrono::seconds(30), while_running);
}

bool SamePalette(const std::vector<Rgb6>& found, const std::vector<Rgb6>& expected) {
    if (found.size() < expected.size()) return false;
    for (size_t j = 0; j < expected.size(); ++j) {
        if (found[j].r != expected[j].r || found[j].g != expected[j].g ||
            found[j].b != expected[j].b)
            return false;
    }
    return true;
}

std::vector<Rgb6> SetPalette() {
    std::vector<Rgb6> palette;
    for (int j = 0; j < 16; ++j) palette.push_back(SetColour(j));
    return palette;
}

// The VGA's start-up colours, which the selector is drawn in.
std::vector<Rgb6> StartPalette() {
    return {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
            {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
            {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
}

std::vector<Rgb6> Black() {
    return std::vector<Rgb6>(16, Rgb6{0, 0, 0});
}

std::string PaletteText(const std::vector<Rgb6>& palette) {
    std::string text;
    for (const Rgb6& c : palette) {
        text += std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + " ";
    }
    return text;
}

void WriteSparse(const std::string& path, off_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

// Each odd file is picked after a whole set was shown, so that the tiles
// it leaves unread keep that set's images. The palette the sheet shows then
// tells how far the loader got: the file's own colours when the rest of the
// file stayed in step with the length words, all black when the palette
// section was never reached. A file that is no set is never read: the
// selector comes back, in its own colours, with a message box.
TEST(TilvaneHostile, OddTileSetFilesLoadAtOnceWithTheDocumentedResult) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;  // empty with sparse_bytes: a sparse file
        off_t sparse_bytes;
        std::vector<Rgb6> palette;
    };
    const std::vector<uint8_t> whole = TileSetBytes("Hostile");
    const Case cases[] = {
        {"0 bytes, no set", {}, 0, StartPalette()},
        {"1 byte, no set", {'H'}, 0, StartPalette()},
        {"cut inside tile 0, no set",
         std::vector<uint8_t>(whole.begin(), whole.begin() + tileset::kCheckedBytes - 1), 0,
         StartPalette()},
        {"cut right after tile 0",
         std::vector<uint8_t>(whole.begin(), whole.begin() + tileset::kCheckedBytes), 0, Black()},
        {"cut inside tile 10",
         std::vector<uint8_t>(whole.begin(), whole.begin() + tileset::kHeaderBytes +
                                                 10 * tileset::kTileRecordBytes + 700),
         0, Black()},
        {"cut inside the palette", std::vector<uint8_t>(whole.begin(), whole.end() - 20), 0, {}},
        {"length word 0", TileSetBytes("Hostile", 0), 0, SetPalette()},
        {"length word -1", TileSetBytes("Hostile", -1), 0, SetPalette()},
        {"length word 1447", TileSetBytes("Hostile", 1447), 0, SetPalette()},
        {"length word 32767", TileSetBytes("Hostile", 32767), 0, SetPalette()},
        {"1 GiB of zeros, sparse, no set", {}, off_t{1} << 30, StartPalette()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteBytes(dir.File("a-whole.tis"), TileSetBytes("Whole"));
        if (c.sparse_bytes > 0) {
            WriteSparse(dir.File("b-odd.tis"), c.sparse_bytes);
        } else {
            WriteBytes(dir.File("b-odd.tis"), c.bytes);
        }
        const Fingerprint before = FingerprintOf(dir.path());
        View view;
        RunViewer(&view, dir.path(),
                  "wait 200\nkey Enter\nwait 300\nclick 600 30\nwait 200\nkey Down\n" +
                      OpenFirst(view.Shot("sheet.png")));
        ASSERT_FALSE(view.run.timed_out) << Describe(view.run);
        EXPECT_EQ(view.run.status, 0) << Describe(view.run);
        EXPECT_LT(view.run.seconds, 10);
        const std::vector<Rgb6> shown = ScreenshotPalette6(view.Shot("sheet.png"));
        ASSERT_EQ(shown.size(), 16u) << "no picture of the sheet";
        if (!c.palette.empty()) {
            EXPECT_TRUE(SamePalette(shown, c.palette)) << PaletteText(shown);
        } else {
            // Only the last colours were cut: the first ones are the file's.
            const std::vector<Rgb6> set = SetPalette();
            EXPECT_TRUE(SamePalette(std::vector<Rgb6>(shown.begin(), shown.begin() + 10),
                                    std::vector<Rgb6>(set.begin(), set.begin() + 10)))
                << PaletteText(shown);
        }
        EXPECT_EQ(Differences(before, FingerprintOf(dir.path())), "");
    }
}

// The first set of a run finds only the empty pictures the buffers start
// with; a tile whose size words claim the whole screen must not make the
// sheet read past its 1446 bytes.
TEST(TilvaneHostile, AShortOrLyingFileAsTheFirstSetOfTheRun) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<Rgb6> palette;
    };
    std::vector<uint8_t> whole_screen = TileSetBytes("Lies");
    const size_t tile1 = tileset::kHeaderBytes + tileset::kTileRecordBytes + 2;
    whole_screen[tile1] = 0x7F;  // 640 x 480
    whole_screen[tile1 + 1] = 0x02;
    whole_screen[tile1 + 2] = 0xDF;
    whole_screen[tile1 + 3] = 0x01;
    std::vector<uint8_t> tile0_only = TileSetBytes("Short");
    tile0_only.resize(tileset::kCheckedBytes);
    const Case cases[] = {
        {"0 bytes, no set", {}, StartPalette()},
        {"name only, no set", std::vector<uint8_t>(40, 'N'), StartPalette()},
        {"tile 0 alone", tile0_only, Black()},
        {"tile 1 claims 640 x 480 pixels", whole_screen, SetPalette()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteBytes(dir.File("first.tis"), c.bytes);
        View view;
        RunViewer(&view, dir.path(), OpenFirst(view.Shot("sheet.png")));
        ASSERT_FALSE(view.run.timed_out) << Describe(view.run);
        EXPECT_EQ(view.run.status, 0) << Describe(view.run);
        const std::vector<Rgb6> shown = ScreenshotPalette6(view.Shot("sheet.png"));
        EXPECT_TRUE(SamePalette(shown, c.palette)) << PaletteText(shown);
    }
}

// Things named like tile sets that are not ordinary files are never listed,
// so never opened: the first entry is the one real set.
TEST(TilvaneHostile, EntriesThatAreNotOrdinaryFilesAreNeverListed) {
    ScratchDir dir;
    ASSERT_EQ(mkfifo(dir.File("a-fifo.tis").c_str(), 0644), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string sock_path = dir.File("b-socket.tis");
    ASSERT_LT(sock_path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, sock_path.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(symlink("nowhere.tis", dir.File("c-broken.tis").c_str()), 0);
    ASSERT_EQ(symlink("d-loop.tis", dir.File("d-loop.tis").c_str()), 0);
    ASSERT_EQ(symlink("f-loop.tis", dir.File("e-loop.tis").c_str()), 0);
    ASSERT_EQ(symlink("e-loop.tis", dir.File("f-loop.tis").c_str()), 0);
    ASSERT_EQ(mkdir(dir.File("g-folder.tis").c_str(), 0755), 0);
    WriteBytes(dir.File("z-real.tis"), TileSetBytes("The real one"));
    const Fingerprint before = FingerprintOf(dir.path());

    View view;
    RunViewer(&view, dir.path(), OpenFirst(view.Shot("sheet.png")));
    close(sock);
    ASSERT_FALSE(view.run.timed_out) << Describe(view.run);
    EXPECT_EQ(view.run.status, 0) << Describe(view.run);
    const std::vector<Rgb6> shown = ScreenshotPalette6(view.Shot("sheet.png"));
    EXPECT_TRUE(SamePalette(shown, SetPalette())) << PaletteText(shown);
    EXPECT_EQ(Differences(before, FingerprintOf(dir.path())), "");
}

std::string OddName(int i) {
    const std::string number = std::to_string(i);
    switch (i % 4) {
        case 0:
            return "set " + number + " with  blanks.tis";
        case 1:
            return "quote's \"" + number + "\".tis";
        case 2:
            return "\xff\xfe" + number + "\xc3(.tis";  // not UTF-8
        default:
            return std::string(200 - number.size() - 4, 'l') + number + ".tis";
    }
}

TEST(TilvaneHostile, FiveThousandFilesAreTooManyForTheListAndTheRunEndsWithAMessage) {
    ScratchDir dir;
    for (int i = 0; i < 5000; ++i)
        WriteText(dir.File(OddName(i)), "Set number " + std::to_string(i));
    const Fingerprint before = FingerprintOf(dir.path());
    View view;
    RunViewer(&view, dir.path(),
              "wait 200\nscreenshot " + view.Shot("message.png") + "\nkey Enter\nwait 200\n");
    ASSERT_FALSE(view.run.timed_out) << Describe(view.run);
    EXPECT_EQ(view.run.status, 0) << Describe(view.run);
    EXPECT_TRUE(EntryExists(view.Shot("message.png")));
    EXPECT_LT(view.run.seconds, 15);
    EXPECT_EQ(Differences(before, FingerprintOf(dir.path())), "");
}

// Every name holds something odd and every file is a whole set, so
// whichever entry comes first must load with the set's own colours.
TEST(TilvaneHostile, FiveHundredOddNamesAreListedAndTheFirstOneLoads) {
    ScratchDir dir;
    for (int i = 0; i < 500; ++i)
        WriteBytes(dir.File(OddName(i)), TileSetBytes("Set " + std::to_string(i)));
    const Fingerprint before = FingerprintOf(dir.path());
    View view;
    RunViewer(&view, dir.path(), OpenFirst(view.Shot("sheet.png")));
    ASSERT_FALSE(view.run.timed_out) << Describe(view.run);
    EXPECT_EQ(view.run.status, 0) << Describe(view.run);
    EXPECT_LT(view.run.seconds, 15);
    const std::vector<Rgb6> shown = ScreenshotPalette6(view.Shot("sheet.png"));
    EXPECT_TRUE(SamePalette(shown, SetPalette())) << PaletteText(shown);
    EXPECT_EQ(Differences(before, FingerprintOf(dir.path())), "");
}

// A file the user may not read is listed (the directory says it is there)
// but cannot be opened: a message, then the dialog again, where the next
// entry loads.
TEST(TilvaneHostile, AFileWithoutReadPermissionGivesAMessageAndTheNextOneStillLoads) {
    ScratchDir dir;
    chmod(dir.path().c_str(), 0755);
    WriteBytes(dir.File("a-locked.tis"), TileSetBytes("Locked away"));
    chmod(dir.File("a-locked.tis").c_str(), 0);
    WriteBytes(dir.File("z-real.tis"), TileSetBytes("The real one"));
    const Fingerprint before = FingerprintOf(dir.path());
    View view;
    const std::string script = "wait 200\nkey Enter\nwait 300\nscreenshot " +
                               view.Shot("message.png") +
                               "\nkey Enter\nwait 300\nkey Down\nkey Enter\nwait 300\nscreenshot " +
                               view.Shot("sheet.png") + "\nclick 600 30\nwait 200\nkey Esc\n";
    if (AsUnprivileged("true", TILVANE_PATH).empty())
        GTEST_SKIP() << "no way to run without root's rights here";
    RunViewer(&view, dir.path(), script, true);
    ASSERT_FALSE(view.run.timed_out) << Describe(view.run);
    EXPECT_EQ(view.run.status, 0) << Describe(view.run);
    const std::vector<Rgb6> message = ScreenshotPalette6(view.Shot("message.png"));
    ASSERT_EQ(message.size(), 16u) << "no picture of the message";
    EXPECT_FALSE(SamePalette(message, SetPalette())) << "the locked file was read";
    const std::vector<Rgb6> sheet = ScreenshotPalette6(view.Shot("sheet.png"));
    EXPECT_TRUE(SamePalette(sheet, SetPalette())) << PaletteText(sheet);
    EXPECT_EQ(Differences(before, FingerprintOf(dir.path())), "");
}

// True while the process is held in opening a FIFO nobody reads.
bool WaitsInOpen(int pid) {
    std::string syscall;
    std::ifstream(std::string("/proc/") + std::to_string(pid) + "/syscall") >> syscall;
    std::string wchan;
    std::ifstream(std::string("/proc/") + std::to_string(pid) + "/wchan") >> wchan;
    return syscall == "257" || wchan.find("fifo") != std::string::npos;
}

// The file goes while the dialog lists it: a screenshot into a FIFO holds
// the viewer in opening it until the test has removed the file and reads.
TEST(TilvaneHostile, AFileRemovedBetweenTheScanAndTheLoadGivesAMessage) {
    ScratchDir dir;
    WriteBytes(dir.File("a-gone.tis"), TileSetBytes("Soon gone"));
    WriteBytes(dir.File("z-stays.tis"), TileSetBytes("Stays", 0));
    View view;
    const std::string fifo = view.Shot("listed.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string script = "wait 200\nscreenshot " + fifo +
                               "\nkey Enter\nwait 300\nscreenshot " + view.Shot("after.png") +
                               "\nkey Enter\nwait 300\nkey Esc\n";
    bool removed = false;
    const auto remove_when_listed = [&](int pid) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(25);
        while (!WaitsInOpen(pid)) {
            if (std::chrono::steady_clock::now() > end || kill(pid, 0) != 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        removed = unlink(dir.File("a-gone.tis").c_str()) == 0;
        std::ifstream picture(fifo, std::ios::binary);  // the viewer goes on once it is read
        std::string ignored((std::istreambuf_iterator<char>(picture)),
                            std::istreambuf_iterator<char>());
    };
    RunViewer(&view, dir.path(), script, false, remove_when_listed);
    ASSERT_TRUE(removed);
    ASSERT_FALSE(view.run.timed_out) << Describe(view.run);
    EXPECT_EQ(view.run.status, 0) << Describe(view.run);
    const std::vector<Rgb6> after = ScreenshotPalette6(view.Shot("after.png"));
    ASSERT_EQ(after.size(), 16u) << "no picture after the pick";
    EXPECT_FALSE(SamePalette(after, SetPalette())) << "the removed file was loaded";
    EXPECT_EQ(ReadBytes(dir.File("z-stays.tis")), TileSetBytes("Stays", 0));
}

}  // namespace
}  // namespace hostile
