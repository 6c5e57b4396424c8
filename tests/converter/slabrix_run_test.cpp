// Runs the slabrix program as a whole process, headless, in scratch folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/pictures.h"
#include "support/process.h"
#include "support/signal_table.h"
#include "tileset/tileset.h"

namespace {

using namespace test_support;

const std::string kPrompt = "\n\nPlease enter a name for the tileset (40 characters max):\n";
const std::string kSuccess = "\n\n\nPCX picture successfully transformed!\n\n";
const std::string kUsage = "\n\nUsage:  SLABRIX filename          (.PCX suffix not rquired)\n\n";

std::string Combining(const std::string& name) {
    return "\n\nCombining tiles into file " + name + "...\n";
}

std::string CannotRead(const std::string& reason) {
    return "*** Cannot read this picture (" + reason +
           "): the tiles will not be right. Make it with ppmtopcx -planes=4 ***\n\n";
}

RunResult Convert(const ScratchDir& dir, const std::string& arguments, const std::string& input,
                  const std::string& environment = "DOSPC_HEADLESS=1") {
    return RunProcess(dir.path(), "env " + environment + " " + SLABRIX_PATH + " " + arguments,
                      input);
}

using Picture = std::vector<uint8_t>;  // 640 x 480 colour indices into kDistinctColours

// Writes the picture through netpbm's encoder, an implementation independent
// of ours; without options in the layout the converter reads.
void WritePcxWithNetpbm(const Picture& picture, const std::string& pcx_path,
                        const std::string& options = "") {
    ASSERT_TRUE(EncodeWithNetpbm(picture, kDistinctColours, pcx_path, options));
    const std::vector<uint8_t> pcx = ReadBytes(pcx_path);
    ASSERT_GE(pcx.size(), 128u);
    if (!options.empty()) return;
    ASSERT_EQ(pcx[65], 4) << "netpbm wrote another plane count";
    ASSERT_EQ(pcx[66] | pcx[67] << 8, 80) << "netpbm wrote another line length";
}

Picture PatternedPicture() {
    Picture picture(640 * 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            picture[y * 640 + x] = PatternIndex(x, y);
        }
    }
    return picture;
}

// Converts a picture with `typed` as the set name's line and checks the
// name field's 40 bytes.
void ExpectNameStored(const std::string& typed, const std::string& stored) {
    ScratchDir dir;
    WritePcxWithNetpbm(PatternedPicture(), dir.File("PIC.PCX"));
    const RunResult run = Convert(dir, "PIC", typed);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<uint8_t> file = ReadBytes(dir.File("V01.TIS"));
    ASSERT_GE(file.size(), 40u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 40), stored);
}

Picture RandomPicture() {
    std::mt19937 random(20261215);
    Picture picture(640 * 480);
    for (uint8_t& p : picture) p = static_cast<uint8_t>(random() % 16);
    return picture;
}

struct Level3 {
    int r, g, b;
    bool operator==(const Level3&) const = default;
};

std::vector<Level3> ParsePalette(const std::vector<uint8_t>& file) {
    std::vector<Level3> levels;
    std::string text(file.begin() + tileset::kPaletteOffset, file.end());
    size_t at = 0;
    for (int j = 0; j < 16; ++j) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        Level3 l{};
        if (std::sscanf(text.substr(at, end - at).c_str(), "%d %d %d", &l.r, &l.g, &l.b) != 3)
            break;
        levels.push_back(l);
        at = end + 1;
    }
    return levels;
}

// Checks the whole file layout and that every tile pixel shows the colour of
// the source picture's pixel at the tile's place.
void ExpectTileSetOf(const std::vector<uint8_t>& file, const Picture& picture,
                     const std::vector<uint8_t>& pcx) {
    ASSERT_GE(file.size(), static_cast<size_t>(tileset::kMinFileBytes));
    ASSERT_LE(file.size(), static_cast<size_t>(tileset::kMaxFileBytes));
    for (int i = tileset::kNameBytes; i < tileset::kHeaderBytes; ++i) ASSERT_EQ(file[i], 0);

    // The palette section is exactly the header's levels in the writer's form.
    std::string expected_palette;
    for (int j = 0; j < 16; ++j) {
        char line[32];
        std::snprintf(line, sizeof line, "%d %d %d\n", pcx[16 + 3 * j] >> 2, pcx[17 + 3 * j] >> 2,
                      pcx[18 + 3 * j] >> 2);
        expected_palette += line;
    }
    EXPECT_EQ(std::string(file.begin() + tileset::kPaletteOffset, file.end()), expected_palette);
    const std::vector<Level3> palette = ParsePalette(file);
    ASSERT_EQ(palette.size(), 16u);

    for (int k = 0; k < tileset::kTileCount; ++k) {
        SCOPED_TRACE("tile " + std::to_string(k));
        const uint8_t* record = file.data() + tileset::kHeaderBytes + k * tileset::kTileRecordBytes;
        ASSERT_EQ(record[0] | record[1] << 8, tileset::kImageBytes);
        const uint8_t* image = record + 2;
        ASSERT_EQ(image[0] | image[1] << 8, tileset::kTileWidth - 1);
        ASSERT_EQ(image[2] | image[3] << 8, tileset::kTileHeight - 1);
        const tileset::TileCorner corner = tileset::kTileCorners[k];
        for (int y = 0; y < tileset::kTileHeight; ++y) {
            for (int plane = 0; plane < 4; ++plane) {
                ASSERT_EQ(image[4 + 24 * y + 6 * plane + 5] & 0x0F, 0) << "row " << y;
            }
            for (int x = 0; x < tileset::kTileWidth; ++x) {
                const Rgb8 source =
                    kDistinctColours[picture[(corner.top + y) * 640 + corner.left + x]];
                const Level3 expected{source.r >> 2, source.g >> 2, source.b >> 2};
                const Level3 got = palette[tileset::TilePixel(image, x, y)];
                ASSERT_EQ(got, expected) << "pixel (" << x << ", " << y << ")";
            }
        }
    }
}

struct RoundTripCase {
    const char* name;
    Picture (*make)();
};

TEST(SlabrixRun, RoundTripThroughAnIndependentEncoder) {
    const RoundTripCase cases[] = {{"patterned picture", PatternedPicture},
                                   {"random pixels", RandomPicture}};
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const Picture picture = c.make();
        WritePcxWithNetpbm(picture, dir.File("PIC.PCX"));
        const RunResult run = Convert(dir, "PIC", "Round trip\n");
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.out, kPrompt + Combining("V01.TIS") + kSuccess);
        const std::vector<uint8_t> file = ReadBytes(dir.File("V01.TIS"));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data())), "Round trip");
        ExpectTileSetOf(file, picture, ReadBytes(dir.File("PIC.PCX")));
    }
}

TEST(SlabrixRun, WithoutAnyDisplayItRunsHeadlessAndASecondRunWritesV02) {
    ScratchDir dir;
    const Picture picture = PatternedPicture();
    WritePcxWithNetpbm(picture, dir.File("SAMPLE.PCX"));
    const std::string no_display = "-u DISPLAY -u WAYLAND_DISPLAY -u DOSPC_HEADLESS";
    RunResult first = Convert(dir, "SAMPLE", "My set\n", no_display);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_EQ(first.out, kPrompt + Combining("V01.TIS") + kSuccess);
    EXPECT_EQ(first.err, "");
    RunResult second = Convert(dir, "SAMPLE", "My set\n", no_display);
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_EQ(second.out, kPrompt + Combining("V02.TIS") + kSuccess);
    EXPECT_EQ(ReadBytes(dir.File("V01.TIS")), ReadBytes(dir.File("V02.TIS")));
}

TEST(SlabrixRun, OutputNameTakesTheFirstFreeNumber) {
    struct Case {
        const char* name;
        std::vector<std::string> present;
        std::string expected;
    };
    std::vector<std::string> first_98;
    for (int n = 1; n <= 98; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "V%02d.TIS", n);
        first_98.push_back(name);
    }
    const Case cases[] = {
        {"none present", {}, "V01.TIS"},
        {"gap reused", {"V01.TIS", "V03.TIS", "V04.TIS"}, "V02.TIS"},
        {"lower-case name counts as present", {"v01.tis"}, "V02.TIS"},
        {"V01 to V98 present", first_98, "V99.TIS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WritePcxWithNetpbm(PatternedPicture(), dir.File("PIC.PCX"));
        for (const std::string& name : c.present) WriteBytes(dir.File(name), {'x'});
        const RunResult run = Convert(dir, "PIC", "n\n");
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.out, kPrompt + Combining(c.expected) + kSuccess);
        EXPECT_GE(ReadBytes(dir.File(c.expected)).size(), size_t{tileset::kMinFileBytes});
        for (const std::string& name : c.present) {
            EXPECT_EQ(ReadBytes(dir.File(name)), std::vector<uint8_t>{'x'}) << name << " changed";
        }
    }
}

TEST(SlabrixRun, SetNameIsStoredAsTypedInFortyBytes) {
    struct Case {
        const char* name;
        std::string typed;
        std::string stored;  // 40 bytes
    };
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    const Case cases[] = {
        {"empty line", "\n", std::string(40, '\0')},
        {"end of input", "", std::string(40, '\0')},
        {"short name padded with zeros", "My set\n", "My set" + std::string(34, '\0')},
        {"blanks and 8-bit bytes kept", " a\xE9 b \n", " a\xE9 b " + std::string(34, '\0')},
        {"forty characters, no terminator", forty + "\n", forty},
        {"forty-one characters cut to forty", forty + "XYZ\n", forty},
        {"carriage return not stored", "Dos line\r\n", "Dos line" + std::string(32, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNameStored(c.typed, c.stored);
    }
}

TEST(SlabrixRun, PictureNameAlwaysGetsPcxAppended) {
    struct Case {
        const char* name;
        std::string argument;
        std::string picture_file;
        bool found;
    };
    const Case cases[] = {
        {"PIC reads PIC.PCX", "PIC", "PIC.PCX", true},
        {"PIC.PCX reads PIC.PCX.PCX", "PIC.PCX", "PIC.PCX.PCX", true},
        {"PIC.PCX does not read PIC.PCX", "PIC.PCX", "PIC.PCX", false},
        {"lower-case file found", "PIC", "pic.pcx", true},
        {"name with blanks", "'my pic'", "my pic.PCX", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WritePcxWithNetpbm(PatternedPicture(), dir.File(c.picture_file));
        const RunResult run = Convert(dir, c.argument, "n\n");
        if (c.found) {
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            EXPECT_TRUE(Exists(dir.File("V01.TIS")));
        } else {
            EXPECT_EQ(run.status, 8) << run.out << run.err;
            EXPECT_NE(run.out.find("Cannot open picture file PIC.PCX.PCX"), std::string::npos)
                << run.out;
            EXPECT_FALSE(Exists(dir.File("V01.TIS"))) << "no tile set is left behind";
            EXPECT_EQ(run.out.find("successfully"), std::string::npos);
        }
    }
}

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST(SlabrixRun, ErrorStopsPrintTheirTextAndEndWithStatus8) {
    const std::string name45(45, 'p');
    struct Case {
        const char* name;
        std::string arguments;
        std::string expected_out;  // exact, or empty to only check the status
        std::string out_contains;
    };
    const Case cases[] = {
        {"no argument", "", kUsage, ""},
        {"two arguments", "A B", kUsage, ""},
        {"argument too long for the picture name", name45 + "q", "",
         "The picture name is too long: at most 45 bytes, .PCX is added."},
        // The limit is the buffer's: 23 two-byte characters take 46 bytes.
        {"23 characters of 2 bytes each", Repeated("\xC3\xA9", 23), "", "at most 45 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const RunResult run = Convert(dir, c.arguments, "n\n");
        EXPECT_EQ(run.status, 8);
        if (!c.expected_out.empty()) {
            EXPECT_EQ(run.out, c.expected_out);
        }
        if (!c.out_contains.empty()) {
            EXPECT_NE(run.out.find(c.out_contains), std::string::npos) << run.out;
        }
        EXPECT_FALSE(Exists(dir.File("V01.TIS")));
    }
}

TEST(SlabrixRun, LongestPictureNameThatFitsIsAccepted) {
    for (const std::string& name45 : {std::string(45, 'p'), Repeated("\xC3\xA9", 22) + "p"}) {
        SCOPED_TRACE(name45);
        ScratchDir dir;
        WritePcxWithNetpbm(PatternedPicture(), dir.File(name45 + ".PCX"));
        const RunResult run = Convert(dir, name45, "n\n");
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(Exists(dir.File("V01.TIS")));
    }
}

TEST(SlabrixRun, AllNinetyNineNamesInUse) {
    ScratchDir dir;
    for (int n = 1; n <= 99; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "V%02d.TIS", n);
        WriteBytes(dir.File(name), {'x'});
    }
    WritePcxWithNetpbm(PatternedPicture(), dir.File("PIC.PCX"));
    const RunResult run = Convert(dir, "PIC", "n\n");
    EXPECT_EQ(run.status, 8);
    EXPECT_EQ(run.out,
              "\n\nCannot combine tiles because all files V01.TIS to V99.TIS"
              "\nare in use. Please remove an old tile set and try again.\n\n");
    EXPECT_EQ(ReadBytes(dir.File("V01.TIS")), std::vector<uint8_t>{'x'});
}

// Output names taken by things that are not ordinary files: never written
// through, never waited on, nothing that was there changed. A folder or a
// link that leads nowhere is not an ordinary file, so the name looks free,
// but the set is never created through it. Only an exclusive create refuses
// the link: an ordinary one writes through it and creates the link's target.
TEST(SlabrixRun, OutputNamesTakenByOtherThingsAreNeverWrittenThrough) {
    struct Case {
        const char* name;
        void (*make)(const ScratchDir& dir);
        const char* written;  // the set's name, or nullptr when the run must stop
    };
    const Case cases[] = {
        {"a folder V01.TIS", [](const ScratchDir& d) { mkdir(d.File("V01.TIS").c_str(), 0755); },
         nullptr},
        {"a FIFO V01.TIS", [](const ScratchDir& d) { mkfifo(d.File("V01.TIS").c_str(), 0644); },
         nullptr},
        {"a dangling relative link V01.TIS",
         [](const ScratchDir& d) { symlink("elsewhere.bin", d.File("V01.TIS").c_str()); }, nullptr},
        {"a dangling absolute link V01.TIS to a file that would be created",
         [](const ScratchDir& d) {
             symlink(d.File("elsewhere.bin").c_str(), d.File("V01.TIS").c_str());
         },
         nullptr},
        {"a link V01.TIS to another file",
         [](const ScratchDir& d) {
             WriteText(d.File("other"), "another file's bytes");
             symlink("other", d.File("V01.TIS").c_str());
         },
         "V02.TIS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WritePcxWithNetpbm(PatternedPicture(), dir.File("PIC.PCX"));
        c.make(dir);
        const Fingerprint before = FingerprintOf(dir.path());
        const RunResult run = Convert(dir, "PIC", "n\n");
        ASSERT_FALSE(run.timed_out) << Describe(run);
        Fingerprint after = FingerprintOf(dir.path());
        if (c.written == nullptr) {
            EXPECT_EQ(run.status, 8) << Describe(run);
            EXPECT_EQ(run.out, kPrompt + Combining("V01.TIS") +
                                   "*** Problem opening output file -- operation aborted ***\n\n");
        } else {
            EXPECT_EQ(run.status, 0) << Describe(run);
            ExpectTileSetOf(ReadBytes(dir.File(c.written)), PatternedPicture(),
                            ReadBytes(dir.File("PIC.PCX")));
            after.erase(c.written);
        }
        EXPECT_FALSE(EntryExists(dir.File("elsewhere.bin"))) << "written through the link";
        EXPECT_EQ(Differences(before, after), "");
    }
}

// A file-size limit stops the run with a message, and the partial set is
// removed; a set already there stays as it was. In blocks of 512 bytes; a
// whole set needs 125.
TEST(SlabrixRun, FileSizeLimitStopsTheRunWithAMessageAndLeavesNoPartialSet) {
    struct Case {
        int blocks;
        bool set_there_before;  // V01.TIS is taken, so the run writes V02.TIS
        bool fits;
    };
    const Case cases[] = {{40, false, false}, {0, true, false},   {1, true, false},
                          {64, true, false},  {124, true, false}, {125, true, true}};
    for (const Case& c : cases) {
        const std::string set = c.set_there_before ? "V02.TIS" : "V01.TIS";
        SCOPED_TRACE("ulimit -f " + std::to_string(c.blocks) + ", writing " + set);
        ScratchDir dir;
        WritePcxWithNetpbm(PatternedPicture(), dir.File("PIC.PCX"));
        if (c.set_there_before) WriteText(dir.File("V01.TIS"), "a set that is there already");
        const Fingerprint before = FingerprintOf(dir.path());
        const RunResult run =
            RunProcess(dir.path(),
                       "trap '' XFSZ; ulimit -f " + std::to_string(c.blocks) +
                           "; env DOSPC_HEADLESS=1 " + std::string(SLABRIX_PATH) + " PIC",
                       "n\n");
        ASSERT_FALSE(run.timed_out) << Describe(run);
        Fingerprint after = FingerprintOf(dir.path());
        if (c.fits) {
            EXPECT_EQ(run.status, 0) << Describe(run);
            ExpectTileSetOf(ReadBytes(dir.File(set)), PatternedPicture(),
                            ReadBytes(dir.File("PIC.PCX")));
            after.erase(set);
        } else {
            EXPECT_EQ(run.status, 8) << Describe(run);
            EXPECT_NE(run.out.find("*** Problem writing output file " + set), std::string::npos)
                << run.out;
            EXPECT_EQ(run.out.find("successfully"), std::string::npos) << run.out;
            EXPECT_FALSE(Exists(dir.File(set))) << "the partial set is removed";
        }
        EXPECT_EQ(Differences(before, after), "");
    }
}

TEST(SlabrixRun, ShortHeaderIsReportedAndAFullFileStillWritten) {
    struct Case {
        const char* name;
        std::vector<uint8_t> picture;
        std::string palette_start;
        size_t file_size;
        std::string reason;
    };
    std::vector<uint8_t> hundred(100, 0);
    hundred[16] = 255;
    hundred[17] = 4;
    hundred[18] = 3;
    const Case cases[] = {
        // No header at all: every colour gets the levels 0.
        {"empty file",
         {},
         Repeated("0 0 0\n", 16),
         tileset::kMinFileBytes,
         "the header has only 0 of its 128 bytes"},
        {"100-byte header", hundred, "63 1 0\n", tileset::kMinFileBytes + 1,
         "the header has only 100 of its 128 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteBytes(dir.File("PIC.PCX"), c.picture);
        const RunResult run = Convert(dir, "PIC", "n\n");
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_EQ(run.out, kPrompt + Combining("V01.TIS") + "\n\n***** Invalid PCX file!!!\n\n" +
                               kSuccess + CannotRead(c.reason));
        const std::vector<uint8_t> file = ReadBytes(dir.File("V01.TIS"));
        ASSERT_EQ(file.size(), c.file_size);
        const std::string palette(file.begin() + tileset::kPaletteOffset, file.end());
        EXPECT_EQ(palette.substr(0, c.palette_start.size()), c.palette_start);
        for (int k = 0; k < tileset::kTileCount; ++k) {
            const size_t at =
                tileset::kHeaderBytes + static_cast<size_t>(k) * tileset::kTileRecordBytes;
            ASSERT_EQ(file[at] | file[at + 1] << 8, tileset::kImageBytes) << "tile " << k;
        }
        EXPECT_EQ(palette.substr(palette.size() - 6), "0 0 0\n") << "colour 15 is the last line";
    }
}

// Pictures from other programs, or cut short: the set is written as always,
// and one line says why its tiles are not right; the status tells a script.
TEST(SlabrixRun, PicturesItCannotReadAreWrittenButEndWithStatus1) {
    const std::string readable = "1 bit per pixel, 4 planes, 80 bytes per line, 640 x 480";
    struct Case {
        const char* name;
        std::string netpbm_options;  // empty: the picture is built by hand
        std::vector<uint8_t> by_hand;
        std::string reason;
    };
    // A readable header and 17 full lines of literal bytes, then 100 bytes of line 18.
    std::vector<uint8_t> cut(128, 0);
    cut[9] = 639 >> 8;
    cut[8] = 639 & 0xFF;
    cut[11] = 479 >> 8;
    cut[10] = 479 & 0xFF;
    cut[3] = 1;
    cut[65] = 4;
    cut[66] = 80;
    cut.insert(cut.end(), 17 * 320 + 100, 0x2A);
    const Case cases[] = {
        {"8 bits in one plane, as image libraries write",
         "-8bit",
         {},
         "8 bits per pixel, 1 plane, 640 bytes per line, 640 x 480 instead of " + readable},
        {"4 bits packed in one plane",
         "-packed",
         {},
         "4 bits per pixel, 1 plane, 320 bytes per line, 640 x 480 instead of " + readable},
        {"data ends in line 18", "", cut, "the picture data ends early, in line 18 of 480"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        if (c.by_hand.empty()) {
            WritePcxWithNetpbm(PatternedPicture(), dir.File("PIC.PCX"), c.netpbm_options);
        } else {
            WriteBytes(dir.File("PIC.PCX"), c.by_hand);
        }
        const RunResult run = Convert(dir, "PIC", "Kept\n");
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_EQ(run.out, kPrompt + Combining("V01.TIS") + kSuccess + CannotRead(c.reason));
        const std::vector<uint8_t> file = ReadBytes(dir.File("V01.TIS"));
        EXPECT_GE(file.size(), size_t{tileset::kMinFileBytes}) << "the whole set is written";
        EXPECT_EQ(ParsePalette(file).size(), 16u);
    }
}

// The screenshot a run was asked for is taken as graphics mode closes, also
// on the way to an error stop. When it cannot be written, that is said on
// standard error, and the run still cleans up and ends as it would have.
TEST(SlabrixRun, FailingScreenshotNeverHidesTheRunsOwnEnd) {
    const std::string screenshot_failed =
        "DOSPC_SCREENSHOT: /nonexistent/dir/s.png: No such file or directory\n";
    const std::string slabrix = "env DOSPC_HEADLESS=1 DOSPC_SCREENSHOT=/nonexistent/dir/s.png " +
                                std::string(SLABRIX_PATH) + " PIC";
    struct Case {
        const char* name;
        bool picture;
        std::string command;
        int status;
        std::string out_contains;
        bool set_kept;
    };
    const Case cases[] = {
        {"missing picture", false, slabrix, 8, "Cannot open picture file PIC.PCX", false},
        {"write error", true, "trap '' XFSZ; ulimit -f 40; " + slabrix, 8,
         "Problem writing output file V01.TIS", false},
        // A clean end is the one status the failure may change.
        {"converted", true, slabrix, 2, kSuccess, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        if (c.picture) WritePcxWithNetpbm(PatternedPicture(), dir.File("PIC.PCX"));
        const RunResult run = RunProcess(dir.path(), c.command, "n\n");
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_NE(run.out.find(c.out_contains), std::string::npos) << run.out;
        EXPECT_EQ(run.err, screenshot_failed);
        if (c.set_kept) {
            EXPECT_GE(ReadBytes(dir.File("V01.TIS")).size(), size_t{tileset::kMinFileBytes});
        } else {
            EXPECT_FALSE(Exists(dir.File("V01.TIS"))) << "the unfinished set is removed";
        }
    }
}

// Only an ordinary file (or a link to one) is taken as the picture. A FIFO
// would hang the run for ever, and a directory would count as opened. A
// picture name that stands for no ordinary file is never waited on, and the
// set begun for it is removed again.
TEST(SlabrixRun, PictureNameHeldByWhatIsNotAFile) {
    struct Case {
        const char* name;
        void (*make)(const ScratchDir& dir);
        bool converts;  // else "Cannot open picture file"
    };
    const Case cases[] = {
        {"FIFO", [](const ScratchDir& dir) { mkfifo(dir.File("PIC.PCX").c_str(), 0600); }, false},
        {"directory",
         [](const ScratchDir& dir) { std::filesystem::create_directory(dir.File("PIC.PCX")); },
         false},
        {"broken link", [](const ScratchDir& d) { symlink("nowhere", d.File("PIC.PCX").c_str()); },
         false},
        {"link loop", [](const ScratchDir& d) { symlink("PIC.PCX", d.File("PIC.PCX").c_str()); },
         false},
        {"directory beside the picture in lower case",
         [](const ScratchDir& dir) {
             std::filesystem::create_directory(dir.File("PIC.PCX"));
             WritePcxWithNetpbm(PatternedPicture(), dir.File("pic.pcx"));
         },
         true},
        {"FIFO beside the picture in lower case",
         [](const ScratchDir& dir) {
             mkfifo(dir.File("PIC.PCX").c_str(), 0600);
             WritePcxWithNetpbm(PatternedPicture(), dir.File("pic.pcx"));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        c.make(dir);
        const Fingerprint before = FingerprintOf(dir.path());
        // A hang shows as status 124 from timeout, not as a test that never ends.
        const RunResult run = RunProcess(
            dir.path(), "timeout 20 env DOSPC_HEADLESS=1 " + std::string(SLABRIX_PATH) + " PIC",
            "n\n");
        if (c.converts) {
            ASSERT_EQ(run.status, 0) << Describe(run);
            ExpectTileSetOf(ReadBytes(dir.File("V01.TIS")), PatternedPicture(),
                            ReadBytes(dir.File("pic.pcx")));
        } else {
            EXPECT_EQ(run.status, 8) << Describe(run);
            EXPECT_EQ(run.out, kPrompt + Combining("V01.TIS") +
                                   "*** Cannot open picture file PIC.PCX -- operation aborted "
                                   "***\n\n");
            EXPECT_EQ(Differences(before, FingerprintOf(dir.path())), "");
            EXPECT_LT(run.seconds, 10);
        }
    }
}

// Starts the converter on PIC in `dir`, the set name from name.txt.
pid_t SpawnConverter(const ScratchDir& dir) {
    return SpawnAsAShellWould(dir.path(), {SLABRIX_PATH, "PIC"}, "name.txt", {"DOSPC_HEADLESS=1"});
}

struct SignalRunDir {
    ScratchDir dir;
    SignalRunDir() {
        WritePcxWithNetpbm(PatternedPicture(), dir.File("PIC.PCX"));
        WriteBytes(dir.File("name.txt"), {'n', '\n'});
    }
};

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM};

// The converter creates the set before it opens the picture. Holding that
// open stops it, deterministically, before the set's first byte is written.
HeldRun SignalAtThePicturesOpen(int signal_number) {
    const SignalRunDir run;
    return SignalAtAnOpen(
        run.dir.File("PIC.PCX"), false, run.dir.File("V01.TIS"),
        [&run] { return SpawnConverter(run.dir); }, signal_number);
}

// The third write of the set, 8 KB of it on the disk.
HeldRun SignalInsideTheSetsThirdWrite(int signal_number) {
    const SignalRunDir run;
    return SignalInsideAWrite(run.dir.path(), run.dir.File("V01.TIS"), 3, {SLABRIX_PATH, "PIC"},
                              "name.txt", {"DOSPC_HEADLESS=1"}, signal_number);
}

// Every signal whose default ends a program and that can be caught: the
// unfinished set goes, and the run ends as that signal ends a program, so
// the next run takes V01.TIS again. SIGXFSZ, which the converter ignores so
// that a file size limit shows as a write error, lets the run finish.
TEST(SlabrixRun, EndingSignalWhileTheSetIsUnfinishedRemovesIt) {
    ExpectEveryEndingSignalTakesTheOutputAlong({
        {"at the picture's open", &SignalAtThePicturesOpen},
        {"inside the set's third write", &SignalInsideTheSetsThirdWrite},
    });
}

// A signal at any moment after the set appears: what stays is never a part.
// The run may finish the set before the signal lands, or end by it with the
// set complete or removed; a set that stays is the one an uninterrupted run
// writes.
TEST(SlabrixRun, EndingSignalNeverLeavesAPartialSet) {
    SignalRunDir whole;
    const RunResult reference_run = Convert(whole.dir, "PIC", "n\n");
    ASSERT_EQ(reference_run.status, 0) << Describe(reference_run);
    const std::vector<uint8_t> complete = ReadBytes(whole.dir.File("V01.TIS"));
    ASSERT_FALSE(complete.empty());

    for (const int signal_number : kEndingSignals) {
        SCOPED_TRACE(strsignal(signal_number));
        SignalRunDir run;
        for (int attempt = 0; attempt < 5; ++attempt) {
            SCOPED_TRACE("attempt " + std::to_string(attempt));
            std::filesystem::remove(run.dir.File("V01.TIS"));
            const int watch = inotify_init1(IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            ASSERT_GE(inotify_add_watch(watch, run.dir.path().c_str(), IN_CREATE), 0);
            const pid_t pid = SpawnConverter(run.dir);
            ASSERT_GT(pid, 0);
            pollfd ready{watch, POLLIN, 0};
            ASSERT_EQ(poll(&ready, 1, 60'000), 1) << "no file was created";
            kill(pid, signal_number);
            close(watch);
            int wait_status = 0;
            ASSERT_EQ(waitpid(pid, &wait_status, 0), pid);
            if (WIFEXITED(wait_status)) {
                ASSERT_EQ(WEXITSTATUS(wait_status), 0) << "the run failed by itself";
            } else {
                ASSERT_TRUE(WIFSIGNALED(wait_status));
                EXPECT_EQ(WTERMSIG(wait_status), signal_number);
            }
            if (EntryExists(run.dir.File("V01.TIS"))) {
                EXPECT_EQ(ReadBytes(run.dir.File("V01.TIS")), complete) << "a partial set stays";
            } else {
                EXPECT_TRUE(WIFSIGNALED(wait_status)) << "a finished run removed its set";
            }
        }
    }
}

// The index the encoder gave a colour in the PCX header's palette.
int PcxIndexOf(const std::vector<uint8_t>& pcx, Rgb8 colour) {
    for (int i = 0; i < 16; ++i) {
        if (pcx[16 + 3 * i] == colour.r && pcx[17 + 3 * i] == colour.g &&
            pcx[18 + 3 * i] == colour.b) {
            return i;
        }
    }
    return -1;
}

TEST(SlabrixRun, EveryTileSpotIsBlankedOnTheLastScreen) {
    ScratchDir dir;
    WritePcxWithNetpbm(PatternedPicture(), dir.File("PIC.PCX"));
    const RunResult run = Convert(dir, "PIC", "n\n", "DOSPC_HEADLESS=1 DOSPC_SCREENSHOT=last.png");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const PngImage screen = ReadPng(dir.File("last.png"));
    ASSERT_EQ(screen.width, 640);
    ASSERT_EQ(screen.height, 480);
    for (int k = 0; k < tileset::kTileCount; ++k) {
        SCOPED_TRACE("tile " + std::to_string(k));
        const tileset::TileCorner c = tileset::kTileCorners[k];
        // The blanked block is 49 x 63, a little more than the tile.
        for (int y = c.top; y <= std::min(c.top + 62, 479); ++y) {
            for (int x = c.left; x <= std::min(c.left + 48, 639); ++x) {
                ASSERT_EQ(screen.indices[y * 640 + x], 15) << "(" << x << ", " << y << ")";
            }
        }
    }
    // The label and preview area is erased too; just outside the blanked
    // blocks the picture's own pixels stay.
    EXPECT_EQ(screen.indices[300 * 640 + 600], 15);
    const Picture picture = PatternedPicture();
    const std::vector<uint8_t> pcx = ReadBytes(dir.File("PIC.PCX"));
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{50, 10}, std::pair{10, 64}}) {
        SCOPED_TRACE("(" + std::to_string(x) + ", " + std::to_string(y) + ")");
        EXPECT_EQ(screen.indices[y * 640 + x],
                  PcxIndexOf(pcx, kDistinctColours[picture[y * 640 + x]]));
    }
}

// A set name typed in a UTF-8 terminal, or piped from a UTF-8 file, is
// stored in code page 437, the DOS format's own; other lines as typed.
TEST(SlabrixRun, UTF8SetNamesAreStoredInCodePage437) {
    struct Case {
        const char* name;
        std::string typed;
        std::string stored;  // 40 bytes
    };
    std::string manyE;  // 45 times \u00e9, 90 bytes
    for (int i = 0; i < 45; ++i) manyE += "\xc3\xa9";
    const Case cases[] = {
        {"letters mapped to their code page 437 bytes", "Caf\xc3\xa9 \xc3\xbc\n",
         "Caf\x82 \x81" + std::string(34, '\0')},
        {"a box-drawing character and a Greek letter", "\xe2\x95\x94\xce\xb1\n",
         "\xc9\xe0" + std::string(38, '\0')},
        {"a character code page 437 lacks as ?", "5 \xe2\x82\xac!\n",
         "5 ?!" + std::string(36, '\0')},
        {"forty characters kept of forty-five, not forty bytes", manyE + "\n",
         std::string(40, '\x82')},
        {"a UTF-8 letter beside a Latin-1 byte: kept byte for byte", "\xc3\xa9\xe9\n",
         "\xc3\xa9\xe9" + std::string(37, '\0')},
        {"a line that is not UTF-8 cut at 40 bytes", "\xe9" + std::string(45, 'x') + "\n",
         "\xe9" + std::string(39, 'x')},
        {"a UTF-8 line with a carriage return", "\xc3\xa9t\xc3\xa9\r\n",
         "\x82t\x82" + std::string(37, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNameStored(c.typed, c.stored);
    }
}

// libpng is opened only for a screenshot: a copy that cannot be loaded (here
// a file of text found first on the library path) fails the screenshot with
// the loader's reason, and the conversion itself still ends complete.
TEST(SlabrixRun, ScreenshotWithoutAUsablePngLibrarySaysWhyAndTheSetIsStillWritten) {
    ScratchDir dir;
    WritePcxWithNetpbm(PatternedPicture(), dir.File("PIC.PCX"));
    std::filesystem::create_directory(dir.File("libs"));
    WriteBytes(dir.File("libs/libpng16.so.16"), {'n', 'o', 't', ' ', 'E', 'L', 'F', '\n'});
    const RunResult run =
        Convert(dir, "PIC", "n\n",
                "DOSPC_HEADLESS=1 DOSPC_SCREENSHOT=last.png LD_LIBRARY_PATH=" + dir.File("libs"));
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_NE(run.err.find("DOSPC_SCREENSHOT: last.png: no PNG library to write it with: "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("libpng16.so.16"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("last.png")));
    // The set is written whole: header, 44 tiles and the 16 palette lines.
    const std::vector<uint8_t> set = ReadBytes(dir.File("V01.TIS"));
    constexpr size_t kPaletteAt = 96 + 44 * 1448;
    ASSERT_GT(set.size(), kPaletteAt);
    EXPECT_EQ(std::count(set.begin() + kPaletteAt, set.end(), '\n'), 16);
}

}  // namespace
