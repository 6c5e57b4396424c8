// The tile-set loader on files built byte by byte: what lands in the set,
// in the colour registers and on the screen, and what a short or odd file
// leaves behind.
#include "viewer/loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "tests/support/pc.h"
#include "tests/support/run.h"
#include "tests/support/scratch.h"
#include "tests/support/sets.h"
#include "tileset/tileset.h"

namespace {

using test_support::AppendWord;
using test_support::Bytes;
using test_support::FileBytes;
using test_support::Header;
using test_support::Level3;
using test_support::PaletteText;
using test_support::PatternSet;
using test_support::SetFile;
using test_support::WriteFileOrThrow;

using Image = std::array<uint8_t, tileset::kImageBytes>;

// Each test starts on a freshly powered PC whose tile buffers are the fixture's own array. Load
// writes the bytes to a real file, points TileSetPath at it and runs the loader. The tests then
// compare three results: the buffers, the colour registers and the counters in LastLoad. Nothing
// is reset between two Load calls of one test, and the tests on short, second and vanished files
// depend on that carry-over.
class LoaderTest : public ::testing::Test {
   protected:
    void SetUp() override {
        test_support::PowerOnInGraphics();
        test_support::LendTileBuffers(buffers_.data());
        // Buffers that start scribbled show whether a load wrote them.
        for (auto& buffer : buffers_) std::memset(buffer.bytes, 0xA5, sizeof buffer.bytes);
        // The Q's leave no terminator in the field, so a later string comparison holds only if the
        // loader wrote one itself.
        std::memset(tilvane::TileSet.name, 'Q', sizeof tilvane::TileSet.name);
    }
    // Fixture members are destroyed after TearDown, so buffers_ still exists while it is being
    // taken back.
    void TearDown() override { test_support::TakeBackTileBuffers(); }

    // The loader takes no argument: TileSetPath has to be set before the call. Cases in a loop
    // share the default name, so each one overwrites the file of the case before.
    void Load(const Bytes& bytes, const std::string& name = "SET.TIS") {
        const std::string path = folder_ + "/" + name;
        WriteFileOrThrow(path, bytes);
        tilvane::TileSetPath = path;
        tilvane::LoadTileSet();
    }

    // Copying into an array lets one == compare all 1446 bytes of a tile. k is not checked and
    // must lie in 0 to 43.
    Image Buffer(int k) const {
        Image image;
        std::memcpy(image.data(), buffers_[k].bytes, image.size());
        return image;
    }

    // Reads the level the PC really displays, not the loader's own record of it, and returns it in
    // the type the test palettes use.
    static Level3 Shown(int index) {
        const dospc::Rgb6 rgb = dospc::ShownColour(index);
        return {rgb.red, rgb.green, rgb.blue};
    }

    // dir_ must stay declared before folder_: members are initialised in order of declaration, and
    // folder_ copies the path from dir_.
    const test_support::ScratchDir dir_{"loader"};
    const std::string folder_ = dir_.path();
    std::array<tileset::TileImage, tileset::kTileCount> buffers_{};
};

// What a buffer holds when no load has touched it; the value must match the fill in SetUp and in
// the length test.
Image Scribbled() {
    Image image;
    image.fill(0xA5);
    return image;
}

TEST_F(LoaderTest, AWholeFileFillsTheSetTheColoursAndClearsTheScreen) {
    // Painting the full 640 x 480 screen in colour 9 first means that the zeros found later can
    // only come from the load.
    dospc::setfillstyle(dospc::SOLID_FILL, 9);
    dospc::bar(0, 0, 639, 479);
    const SetFile set = PatternSet("Dragons of the East");
    Load(FileBytes(set));

    EXPECT_STREQ(tilvane::TileSet.name, "Dragons of the East");
    for (int k = 0; k < tileset::kTileCount; ++k) {
        ASSERT_EQ(Buffer(k), set.images[k]) << "tile " << k;
    }
    // The levels are checked in two places, the registers that colour the screen and the copy kept
    // in LastLoad, since one could be right without the other.
    for (int j = 0; j < 16; ++j) {
        EXPECT_EQ(Shown(j), set.palette[j]) << "colour " << j;
        const tilvane::PaletteLevels& kept = tilvane::LastLoad.palette[j];
        EXPECT_EQ((Level3{kept.red, kept.green, kept.blue}), set.palette[j]) << "colour " << j;
    }
    const uint8_t* screen = dospc::ScreenPixels();
    // Pixels are stored row by row, one byte each: index 1290 is x = 1290 % 640 = 10, y = 1290 /
    // 640 = 2.
    for (int i = 0; i < dospc::kScreenWidth * dospc::kScreenHeight; ++i) {
        ASSERT_EQ(screen[i], 0) << "pixel " << i % 640 << ", " << i / 640;
    }
    EXPECT_EQ(tilvane::LastLoad.opened, 1);
    EXPECT_EQ(tilvane::LastLoad.tilesMissing, 0);
    EXPECT_EQ(tilvane::LastLoad.tilesCut, 0);
    EXPECT_EQ(tilvane::LastLoad.tilesOddLength, 0);
    EXPECT_EQ(tilvane::LastLoad.coloursRead, 16);
}

TEST_F(LoaderTest, TheNameFieldIsAlwaysTerminatedAndTheReservedBytesIgnored) {
    struct Case {
        const char* label;
        std::string name;
        uint8_t reserved;
        std::string expected;
    };
    // A name of 40 characters fills the field in the file and leaves no room for a terminator, so
    // the loader has to add it in the byte after. The 8-bit characters must come through
    // unconverted.
    const Case cases[] = {
        {"40 characters", std::string(40, 'N'), 0, std::string(40, 'N')},
        {"40 characters, reserved bytes set", "0123456789012345678901234567890123456789", 0xFF,
         "0123456789012345678901234567890123456789"},
        {"empty", "", 0x41, ""},
        {"8-bit characters", "\x80\xE9t\xE9", 0x01, "\x80\xE9t\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetFile set = PatternSet(c.name);
        set.reserved.assign(tileset::kReservedBytes, c.reserved);
        Load(FileBytes(set));
        EXPECT_EQ(std::string(tilvane::TileSet.name), c.expected);
        // Tile 0 comes out right only if the reserved bytes were skipped by their exact number;
        // the last tile and colour show that nothing slipped further on.
        EXPECT_EQ(Buffer(0), set.images[0]);
        EXPECT_EQ(Buffer(43), set.images[43]);
        EXPECT_EQ(Shown(15), set.palette[15]);
    }
}

// Length words other than 1446: what is stored, what is dropped, and where
// the next record is taken from.
TEST_F(LoaderTest, LengthWordsBoundWhatIsStored) {
    // length and body_bytes are separate because a negative word has no body: the next record then
    // starts directly after the word. stored is capped at 1446, so a length of 1500 consumes 1500
    // bytes and drops the last 54.
    struct Case {
        const char* label;
        int length;      // the word written for tile 1
        int body_bytes;  // bytes that follow it in the file
        int stored;      // bytes of tile 1 that take the file's values
    };
    const Case cases[] = {
        {"exactly 1446", 1446, 1446, 1446},
        {"longer: the extra bytes are read and dropped", 1500, 1500, 1446},
        {"shorter: the rest of the buffer is kept", 100, 100, 100},
        {"one byte past the buffer is read and dropped", 1447, 1447, 1446},
        {"the largest length", 32767, 32767, 1446},
        {"one byte", 1, 1, 1},
        {"zero reads nothing", 0, 0, 0},
        {"negative reads nothing", -5, 0, 0},
        {"-1 inside the file is no end of file", -1, 0, 0},
        {"0x8000 is negative too", 0x8000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The previous case left its bytes in tile 1; without a new fill they would show up in the
        // part that a short record must leave alone.
        for (auto& buffer : buffers_) std::memset(buffer.bytes, 0xA5, sizeof buffer.bytes);
        const SetFile set = PatternSet("Lengths");
        Bytes bytes = Header(set);
        AppendWord(&bytes, tileset::kImageBytes);
        bytes.insert(bytes.end(), set.images[0].begin(), set.images[0].end());
        AppendWord(&bytes, c.length);
        Bytes body(c.body_bytes);
        // Values wrap at 256: byte 36 is 253 and byte 37 is 260 - 256 = 4.
        for (int i = 0; i < c.body_bytes; ++i) body[i] = static_cast<uint8_t>(i * 7 + 1);
        bytes.insert(bytes.end(), body.begin(), body.end());
        for (int k = 2; k < tileset::kTileCount; ++k) {
            AppendWord(&bytes, tileset::kImageBytes);
            bytes.insert(bytes.end(), set.images[k].begin(), set.images[k].end());
        }
        const std::string palette = PaletteText(set.palette);
        bytes.insert(bytes.end(), palette.begin(), palette.end());
        Load(bytes);

        // With a length of 100, bytes 0 to 99 come from the file and bytes 100 to 1445 stay 0xA5;
        // with zero or a negative length the whole tile stays scribbled.
        Image expected = Scribbled();
        std::copy_n(body.begin(), c.stored, expected.begin());
        EXPECT_EQ(Buffer(1), expected);
        EXPECT_EQ(Buffer(0), set.images[0]);
        // Tile 2 directly follows the odd record, so consuming one byte too many or too few would
        // spoil it.
        EXPECT_EQ(Buffer(2), set.images[2]);
        EXPECT_EQ(Buffer(43), set.images[43]);
        EXPECT_EQ(Shown(7), set.palette[7]);
        // Zero and negative lengths count as odd but not as missing, because their length word was
        // there to read.
        EXPECT_EQ(tilvane::LastLoad.tilesOddLength, c.length == 1446 ? 0 : 1);
        EXPECT_EQ(tilvane::LastLoad.tilesMissing, 0);
        EXPECT_EQ(tilvane::LastLoad.coloursRead, 16);
    }
}

// A file cut short: bytes past the end are stored as 255, tiles whose length
// word is missing keep what they held, and colours that cannot be parsed
// keep the previous colour's levels, black for colour 0. A file cut before
// the end of its first tile is no set at all: nothing of it is read.
TEST_F(LoaderTest, AShortFileKeepsWhatItCannotReplace) {
    struct Case {
        const char* label;
        size_t size;
        int cut_tile;  // the tile whose image runs past the end, -1: none
        // Tiles from this one on keep the first set's picture. The cases that are no set at all
        // leave the loop before this field is used.
        int first_missing_tile;
        int colours_read;
    };
    // Offset of tile 5's image: the header, five whole records, then the two bytes of its own
    // length word. A file ending 700 bytes later leaves 746 bytes of the image to be filled with
    // 255.
    const int tile5_body = tileset::kHeaderBytes + 5 * tileset::kTileRecordBytes + 2;
    const Case cases[] = {
        {"255 bytes: inside tile 0, no set", 255, -1, 0, 0},
        {"only the header, no set", tileset::kHeaderBytes, -1, 0, 0},
        {"inside the name field, no set", 10, -1, 0, 0},
        {"one byte short of tile 0's end, no set", tileset::kCheckedBytes - 1, -1, 0, 0},
        {"tile 0 and nothing after it", tileset::kCheckedBytes, -1, 1, 0},
        {"the first 700 bytes of tile 5", static_cast<size_t>(tile5_body + 700), 5, 6, 0},
        {"one byte of tile 9's length word", tileset::kHeaderBytes + 9 * 1448 + 1, -1, 9, 0},
        {"all tiles, no palette", static_cast<size_t>(tileset::kPaletteOffset), -1, 44, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A first set fills the buffers and the colours; the short one follows.
        const SetFile first = PatternSet("First set", 11);
        // This load must come first: it gives the buffers, name and colours known contents, so
        // that whatever the short file fails to replace can be recognised.
        Load(FileBytes(first), "FIRST.TIS");
        SetFile second = PatternSet("Second set");
        second.palette = test_support::DistinctPalette(17);
        Bytes bytes = FileBytes(second);
        bytes.resize(c.size);
        Load(bytes);

        // Below this size the file opens but is refused, so opened and notTileSet are both 1 and
        // the first set survives entirely, colours included. One byte more than the largest
        // refused case is accepted.
        if (c.size < static_cast<size_t>(tileset::kCheckedBytes)) {
            EXPECT_EQ(tilvane::LastLoad.opened, 1);
            EXPECT_EQ(tilvane::LastLoad.notTileSet, 1);
            EXPECT_STREQ(tilvane::TileSet.name, "First set");
            for (int k = 0; k < tileset::kTileCount; ++k) {
                ASSERT_EQ(Buffer(k), first.images[k]) << "tile " << k;
            }
            for (int j = 0; j < 16; ++j) EXPECT_EQ(Shown(j), first.palette[j]) << "colour " << j;
            continue;
        }
        EXPECT_EQ(tilvane::LastLoad.notTileSet, 0);
        std::string expected_name = "Second set";
        // Padding to 40 bytes makes the comparison cover the zeros after the name too, not just
        // its 10 letters.
        expected_name.resize(tileset::kNameBytes, '\0');
        for (size_t i = c.size; i < tileset::kNameBytes; ++i) expected_name[i] = '\xFF';
        EXPECT_EQ(std::string(tilvane::TileSet.name, tileset::kNameBytes), expected_name);
        EXPECT_EQ(tilvane::TileSet.name[tileset::kNameBytes], '\0');
        for (int k = 0; k < tileset::kTileCount; ++k) {
            SCOPED_TRACE("tile " + std::to_string(k));
            // The cut tile has to be tested first: tile 5 is also below first_missing_tile, 6, and
            // would otherwise be expected whole.
            if (k == c.cut_tile) {
                const size_t start = tileset::kHeaderBytes + k * tileset::kTileRecordBytes + 2;
                Image expected;
                expected.fill(0xFF);
                // Only the bytes before the end of the file are copied over the 255s, for tile 5
                // c.size - start = 700.
                std::memcpy(expected.data(), second.images[k].data(), c.size - start);
                ASSERT_EQ(Buffer(k), expected);
            } else if (k < c.first_missing_tile) {
                ASSERT_EQ(Buffer(k), second.images[k]);
            } else {
                ASSERT_EQ(Buffer(k), first.images[k]);
            }
        }
        // No case here reaches the palette. Colour 0 therefore falls back to black and the others
        // inherit it; the first set's colours do not stay, unlike after a refused file.
        for (int j = 0; j < 16; ++j) EXPECT_EQ(Shown(j), (Level3{0, 0, 0})) << "colour " << j;
        // A cut tile is not also missing: the cut in tile 5 gives 44 - 6 = 38 missing and 1 cut,
        // while half a length word for tile 9 gives 44 - 9 = 35 missing and none cut.
        EXPECT_EQ(tilvane::LastLoad.tilesMissing, tileset::kTileCount - c.first_missing_tile);
        EXPECT_EQ(tilvane::LastLoad.tilesCut, c.cut_tile >= 0 ? 1 : 0);
        EXPECT_EQ(tilvane::LastLoad.coloursRead, c.colours_read);
    }
}

TEST_F(LoaderTest, PaletteLinesAreReadAsThreeNumbersAndAFailureSticks) {
    struct Case {
        const char* label;
        std::string text;
        std::array<Level3, 16> expected;
        int colours_read;
    };
    // Builds the 16 expected colours from the leading ones by repeating the last. With {1, 2, 3},
    // {4, 5, 6}, {7, 5, 6}, colours 2 to 15 are all {7, 5, 6}; an empty list gives black
    // throughout.
    auto from = [](std::vector<Level3> head) {
        std::array<Level3, 16> levels{};
        Level3 last{0, 0, 0};
        for (int j = 0; j < 16; ++j) {
            if (j < static_cast<int>(head.size())) last = head[j];
            levels[j] = last;
        }
        return levels;
    };
    const std::array<Level3, 16> distinct = test_support::DistinctPalette();
    std::string spaced;
    for (const Level3& l : distinct) {
        spaced += "  " + std::to_string(l.red) + "\t" + std::to_string(l.green) + "   " +
                  std::to_string(l.blue) + "\r\n";
    }
    // In "7 x 9" the 7 is taken, green fails and keeps 5, and blue keeps 6 although a 9 follows;
    // the next line is not read either, and the incomplete colour is not counted, hence 2. Masking
    // to six bits turns 64 into 0, and 127 and -1 into 63.
    const Case cases[] = {
        {"the writer's form", PaletteText(distinct), distinct, 16},
        {"any white space around the numbers", spaced, distinct, 16},
        {"first line not a number: black throughout", "x 1 2\n3 4 5\n", from({}), 0},
        {"a level that fails keeps the previous colour's", "1 2 3\n4 5 6\n7 x 9\n10 11 12\n",
         from({{1, 2, 3}, {4, 5, 6}, {7, 5, 6}}), 2},
        {"the palette ends inside line 3", "1 2 3\n4 5 6\n7 8",
         from({{1, 2, 3}, {4, 5, 6}, {7, 8, 6}}), 2},
        {"levels keep their low six bits", "64 127 -1\n", from({{0, 63, 63}}), 1},
        {"a huge number does no harm", "99999999999999999999 1 2\n", from({{63, 1, 2}}), 1},
        {"signs are read", "+5 -0 +63\n", from({{5, 0, 63}}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const SetFile set = PatternSet("Palettes");
        Bytes bytes = FileBytes(set);
        // Everything up to the palette stays as written, and the case's text takes the place of
        // the palette.
        bytes.resize(tileset::kPaletteOffset);
        bytes.insert(bytes.end(), c.text.begin(), c.text.end());
        Load(bytes);
        for (int j = 0; j < 16; ++j) EXPECT_EQ(Shown(j), c.expected[j]) << "colour " << j;
        EXPECT_EQ(tilvane::LastLoad.coloursRead, c.colours_read);
    }
}

TEST_F(LoaderTest, ASecondFileReplacesEverything) {
    const SetFile first = PatternSet("The first set has a long name here!!", 5);
    Load(FileBytes(first), "V01.TIS");
    SetFile second = PatternSet("Second");
    second.palette = test_support::DistinctPalette(30);
    Load(FileBytes(second), "V02.TIS");
    EXPECT_EQ(std::string(tilvane::TileSet.name), "Second");
    // "Second" and its terminator take bytes 0 to 6; bytes 7 to 39 must be zero, or letters of the
    // longer first name would still be there.
    EXPECT_EQ(std::string(tilvane::TileSet.name + 7, 33), std::string(33, '\0'));
    for (int k = 0; k < tileset::kTileCount; ++k) ASSERT_EQ(Buffer(k), second.images[k]) << k;
    for (int j = 0; j < 16; ++j) EXPECT_EQ(Shown(j), second.palette[j]) << "colour " << j;
}

TEST_F(LoaderTest, AFileThatCannotBeOpenedChangesNothing) {
    const SetFile first = PatternSet("Kept");
    Load(FileBytes(first));
    // Drawn after the first load, since a load that succeeds clears the screen. The pixel at (15,
    // 15) still being 9 shows that the failed one did not.
    dospc::setfillstyle(dospc::SOLID_FILL, 9);
    dospc::bar(10, 10, 20, 20);
    // No file of this name was written, so the open fails, and it must do so before the name,
    // tiles, colours or screen are touched.
    tilvane::TileSetPath = folder_ + "/GONE.TIS";
    tilvane::LoadTileSet();
    EXPECT_EQ(tilvane::LastLoad.opened, 0);
    EXPECT_STREQ(tilvane::TileSet.name, "Kept");
    EXPECT_EQ(Buffer(3), first.images[3]);
    EXPECT_EQ(dospc::getpixel(15, 15), 9u);
    for (int j = 0; j < 16; ++j) EXPECT_EQ(Shown(j), first.palette[j]) << "colour " << j;
}

TEST_F(LoaderTest, PathsAreTakenWholeBlanksIncluded) {
    const SetFile set = PatternSet("Blanks");
    // Blanks stand in both the folder and the file name, so a path cut at the first blank would
    // fail to open in either place.
    const std::string folder = folder_ + "/my tiles";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/v01 copy.tis";
    WriteFileOrThrow(path, FileBytes(set));
    tilvane::TileSetPath = path;
    tilvane::LoadTileSet();
    EXPECT_EQ(tilvane::LastLoad.opened, 1);
    EXPECT_STREQ(tilvane::TileSet.name, "Blanks");
}

}  // namespace
