// The commands of the README's "Making a tile set" section, run as printed
// in a folder that holds a picture of the 16 colours in its tiles, drawn off
// the palette by a little outside them, and the headless example, run as
// printed where scripts/run.sh leaves the demo.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/pictures.h"
#include "support/process.h"
#include "tileset/tileset.h"

namespace {

using namespace test_support;

// The size of the picture and the row length of its index array. The PPM header below writes the
// same numbers out as text, so the two must change together.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The palette the README's commands use, colour 0 first.
constexpr std::array<Rgb8, 16> kVga = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

// The ```sh blocks of one section, in order.
std::vector<std::string> ShellBlocks(const std::string& readme, const std::string& heading) {
    std::vector<std::string> blocks;
    // The heading has to fill a whole line with a newline before it, so a mention of its words
    // within a sentence does not match.
    const size_t start = readme.find("\n" + heading + "\n");
    if (start == std::string::npos) return blocks;
    // The search starts past the newline before the heading, or it would find the heading itself.
    // With no later section, end is npos and substr takes the rest of the text.
    const size_t end = readme.find("\n## ", start + 1);
    const std::string section = readme.substr(start, end - start);
    for (size_t at = section.find("```sh\n"); at != std::string::npos;
         at = section.find("```sh\n", at)) {
        // Skips the six characters of the opening fence, so that at stands on the first command.
        at += 6;
        const size_t close = section.find("\n```", at);
        if (close == std::string::npos) break;
        // The newline before the closing fence is kept, so the last command of the block ends its
        // line.
        blocks.push_back(section.substr(at, close - at + 1));
        // Steps past the newline and the closing fence, so that fence is not searched again.
        at = close + 4;
    }
    return blocks;
}

std::string Section(const std::string& readme, const std::string& heading) {
    const size_t start = readme.find("\n" + heading + "\n");
    // A missing heading gives an empty section, which the caller notices when it finds no table
    // there.
    if (start == std::string::npos) return "";
    const size_t end = readme.find("\n## ", start + 1);
    return readme.substr(start, end - start);
}

// The numbers of a table cell: "1, 51, 101, … 401" steps by 50 through the gap.
std::vector<int> CellNumbers(const std::string& cell) {
    std::vector<int> numbers;
    bool gap = false;
    size_t at = 0;
    while (at < cell.size()) {
        // The ellipsis is three bytes in UTF-8, so three bytes are compared and skipped.
        if (cell.compare(at, 3, "…") == 0) {
            gap = true;
            at += 3;
        } else if (std::isdigit(static_cast<unsigned char>(cell[at]))) {
            size_t used = 0;
            const int value = std::stoi(cell.substr(at), &used);
            // Fills the gap just before the number that ends it. In "1, 51, 101, … 401" the 401
            // first adds 151 to 351 in steps of 50 and is then added itself, nine numbers in all.
            // The strict comparison keeps 401 from being added twice.
            while (gap && !numbers.empty() && numbers.back() + 50 < value) {
                numbers.push_back(numbers.back() + 50);
            }
            gap = false;
            numbers.push_back(value);
            at += used;
        } else {
            // Commas, spaces and other signs only separate the numbers.
            ++at;
        }
    }
    return numbers;
}

TEST(ReadmeCommands, TileGridTableGivesEveryTilesSpot) {
    const std::string section = Section(ReadText(README_PATH), "## Making a tile set");
    const size_t table = section.find("| tiles | x | y |");
    ASSERT_NE(table, std::string::npos);
    // No real corner is -1, so a tile that the table leaves out fails the comparison at the end.
    std::vector<tileset::TileCorner> corners(tileset::kTileCount, tileset::TileCorner{-1, -1});
    int rows = 0;
    size_t at = section.find('\n', section.find('\n', table) + 1) + 1;  // past the rule
    // The table ends at the first line that does not begin with a bar.
    while (at < section.size() && section[at] == '|') {
        const size_t end = section.find('\n', at);
        const std::string line = section.substr(at, end - at);
        at = end + 1;
        std::vector<std::string> cells;
        // A cell lies between two neighbouring bars. The bar that closes one cell opens the next,
        // and the bar at the end of the line opens none, which ends the loop.
        for (size_t bar = 0;
             (bar = line.find('|', bar)) != std::string::npos && bar + 1 < line.size();) {
            const size_t next = line.find('|', bar + 1);
            cells.push_back(line.substr(bar + 1, next - bar - 1));
            bar = next;
        }
        ASSERT_EQ(cells.size(), 3u) << line;
        const std::vector<int> tiles = CellNumbers(cells[0]);
        const std::vector<int> xs = CellNumbers(cells[1]);
        const std::vector<int> ys = CellNumbers(cells[2]);
        ASSERT_FALSE(tiles.empty()) << line;
        // Only the first and last numbers of the tiles cell count, and they stand for the whole
        // range between them. A row for tiles 9 to 17 must list 17 - 9 + 1 = 9 values of x and a
        // single y that all of them share.
        const int first = tiles.front();
        const int last = tiles.back();
        ASSERT_EQ(static_cast<int>(xs.size()), last - first + 1) << line;
        ASSERT_EQ(ys.size(), 1u) << line;
        for (int k = first; k <= last; ++k) {
            ASSERT_GE(k, 0);
            ASSERT_LT(k, tileset::kTileCount);
            corners[k] = {static_cast<int16_t>(xs[k - first]), static_cast<int16_t>(ys[0])};
        }
        ++rows;
    }
    EXPECT_GT(rows, 0);
    for (int k = 0; k < tileset::kTileCount; ++k) {
        EXPECT_EQ(corners[k].left, tileset::kTileCorners[k].left) << "tile " << k;
        EXPECT_EQ(corners[k].top, tileset::kTileCorners[k].top) << "tile " << k;
    }
}

// Every tile pixel of `set` against the picture's index there.
template <typename Matches>
void ExpectTiles(const std::vector<uint8_t>& set, Matches matches,
                 const std::vector<uint8_t>& indices) {
    for (int k = 0; k < tileset::kTileCount; ++k) {
        // The records follow the header one after another, and the image that TilePixel reads
        // starts two bytes into its record.
        const uint8_t* image =
            set.data() + tileset::kHeaderBytes + k * tileset::kTileRecordBytes + 2;
        const tileset::TileCorner c = tileset::kTileCorners[k];
        for (int y = 0; y < tileset::kTileHeight; ++y) {
            for (int x = 0; x < tileset::kTileWidth; ++x) {
                // The set holds tiles and the picture holds rows of the whole screen, so the
                // tile's corner is added before looking up the index.
                const int picture_index = indices[(c.top + y) * kWidth + c.left + x];
                // matches takes the set's index first and the picture's second. A failure returns
                // from this function only, which is why the callers wrap it in
                // ASSERT_NO_FATAL_FAILURE.
                ASSERT_TRUE(matches(tileset::TilePixel(image, x, y), picture_index))
                    << "tile " << k << " (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(ReadmeCommands, MakingATileSetRunsAsPrinted) {
    const std::vector<std::string> blocks =
        ShellBlocks(ReadText(README_PATH), "## Making a tile set");
    ASSERT_EQ(blocks.size(), 3u) << "the section's command blocks";

    // A picture of palette colours in the tiles; outside them colour 7, each
    // pixel but (0, 0) a little off it, as an editor's smoothing leaves it.
    ScratchDir dir;
    // A fixed seed gives the same picture on every run, so a failure can be repeated.
    std::mt19937 random(2026);
    std::vector<uint8_t> indices(kWidth * kHeight);
    std::string ppm = "P6\n640 480\n255\n";
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool tile = TileAt(x, y) >= 0;
            const int index = tile ? static_cast<int>(random() % 16) : 7;
            indices[y * kWidth + x] = static_cast<uint8_t>(index);
            for (int level : {kVga[index].r, kVga[index].g, kVga[index].b}) {
                // The remainder lies between 0 and 12, so a level moves by -6 to 6: a level of 170
                // becomes 164 to 176. Tile pixels and the pixel at (0, 0) keep their exact colour.
                const int off = tile || (x | y) == 0 ? 0 : static_cast<int>(random() % 13) - 6;
                ppm += static_cast<char>(std::clamp(level + off, 0, 255));
            }
        }
    }
    WriteBytes(dir.File("tiles.ppm"), std::vector<uint8_t>(ppm.begin(), ppm.end()));
    ASSERT_EQ(std::system(("pnmtopng " + Quote(dir.File("tiles.ppm")) + " >" +
                           Quote(dir.File("tiles.png")) + " 2>/dev/null")
                              .c_str()),
              0);
    // The commands are to start from the PNG alone, so the file it was made from goes away.
    std::remove(dir.File("tiles.ppm").c_str());

    // The folders of the built programs come first in the path, so the plain names in the README
    // find them. The shell expands the old path after them, which keeps the system's tools within
    // reach.
    const std::string path =
        "PATH=" + Quote(std::string(SLABRIX_DIR) + ":" + TISEXPORT_DIR + ":" + TISIMPORT_DIR) +
        ":\"$PATH\"; export PATH; ";
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(i + 1) + ":\n" + blocks[i]);
        WriteBytes(dir.File("block.sh"), std::vector<uint8_t>(blocks[i].begin(), blocks[i].end()));
        // The blocks share one folder and run in order, so a later block can use what an earlier
        // one wrote. With -e the shell stops at the first command that fails, and the status shows
        // it. Without the display variables no window can open.
        const RunResult run =
            RunProcess(dir.path(), "unset DISPLAY WAYLAND_DISPLAY; " + path + "sh -e block.sh", "");
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        std::remove(dir.File("block.sh").c_str());
    }

    // tisimport's set: every tile pixel in its colour, the colours in the
    // order of their first pixels.
    const std::vector<uint8_t> imported = ReadBytes(dir.File("V01.TIS"));
    ASSERT_GE(imported.size(), size_t{tileset::kMinFileBytes});
    // The title is read as a C string from the first byte of the file, so it ends at the first
    // zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(imported.data())), "My tiles");
    std::vector<std::string> levels;
    std::string line;
    for (size_t i = tileset::kPaletteOffset; i < imported.size(); ++i) {
        // The palette is text from its offset to the end of the file, one colour per line. A line
        // counts only once its newline is read, so a last line cut short would leave 15 and fail
        // the check below.
        if (imported[i] != '\n') {
            line += static_cast<char>(imported[i]);
        } else {
            levels.push_back(line);
            line.clear();
        }
    }
    ASSERT_EQ(levels.size(), 16u);
    ASSERT_NO_FATAL_FAILURE(ExpectTiles(
        imported,
        [&](int index, int picture_index) {
            // The set may number its colours in another order than the picture, so the colours are
            // compared instead of the indices. The palette text holds 6-bit levels, hence the
            // shift by two: 170 becomes 42, 85 becomes 21 and 255 becomes 63.
            const Rgb8 c = kVga[picture_index];
            return levels[index] == std::to_string(c.r >> 2) + " " + std::to_string(c.g >> 2) +
                                        " " + std::to_string(c.b >> 2);
        },
        indices));

    // slabrix's set from the netpbm PCX: the palette's order, the picture's indices.
    const std::vector<uint8_t> set = ReadBytes(dir.File("V02.TIS"));
    ASSERT_GE(set.size(), size_t{tileset::kMinFileBytes});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(set.data())), "My tiles");
    std::string palette;
    for (const Rgb8& c : kVga) {
        palette += std::to_string(c.r >> 2) + " " + std::to_string(c.g >> 2) + " " +
                   std::to_string(c.b >> 2) + "\n";
    }
    // The text must match to the last byte of the file, so nothing may follow the sixteenth
    // colour.
    EXPECT_EQ(std::string(set.begin() + tileset::kPaletteOffset, set.end()), palette);
    ASSERT_NO_FATAL_FAILURE(ExpectTiles(
        set, [](int index, int picture_index) { return index == picture_index; }, indices));

    const PngImage back = ReadPng(dir.File("V02.png"));
    ASSERT_EQ(back.width, kWidth);
    ASSERT_EQ(back.height, kHeight);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        // A tile set holds no pixels from outside its tiles, so the picture made from it has 0
        // there and not the 7 of the source picture.
        const int expected = TileAt(i % kWidth, i / kWidth) < 0 ? 0 : indices[i];
        ASSERT_EQ(back.indices[i], expected) << "(" << i % kWidth << ", " << i / kWidth << ")";
    }

    // Byte equality covers title, tiles and palette at once, so the round trips may not lose or
    // reorder anything.
    EXPECT_EQ(ReadBytes(dir.File("V03.TIS")), set) << "the PCX round trip";
    EXPECT_EQ(ReadBytes(dir.File("AGAIN.TIS")), imported) << "the PNG round trip";
}

// The example runs in demo/ as scripts/run.sh leaves it: the demo set made
// from the sample picture, the pointer, and the viewer in build-run/viewer/.
TEST(ReadmeCommands, HeadlessExampleRunsAsPrinted) {
    const std::vector<std::string> blocks =
        ShellBlocks(ReadText(README_PATH), "## Headless and scripted runs");
    ASSERT_EQ(blocks.size(), 1u) << "the section's command blocks";

    ScratchDir dir;
    const std::string demo = dir.File("demo");
    const std::string viewer = dir.File("build-run/viewer");
    std::filesystem::create_directories(demo);
    std::filesystem::create_directories(viewer);
    // The viewer is linked under the folder that stands beside demo, so a relative path from demo
    // to it works as it does after the script.
    std::filesystem::create_symlink(TILVANE_PATH, viewer + "/tilvane");
    std::filesystem::copy_file(LARROW_PATH, demo + "/Larrow.CUR");
    // Makes the sample picture and then the set from it. The && passes a failure of either step on
    // to the status, so a broken setup is not mistaken for a broken example.
    const RunResult made = RunProcess(demo,
                                      std::string(MAKE_SAMPLE_PCX_PATH) +
                                          " SAMPLE.PCX && DOSPC_HEADLESS=1 " + SLABRIX_PATH +
                                          " SAMPLE >/dev/null",
                                      "Sample tiles\n");
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    ASSERT_TRUE(Exists(demo + "/V01.TIS"));

    WriteBytes(dir.File("block.sh"), std::vector<uint8_t>(blocks[0].begin(), blocks[0].end()));
    const RunResult run =
        RunProcess(demo, "unset DISPLAY WAYLAND_DISPLAY; sh -e ../block.sh", "");
    EXPECT_EQ(run.status, 0) << "99: the pixel the example checks is another colour\n"
                             << Describe(run);
    // A warning on the error stream fails the test even when the status is 0.
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(Exists(demo + "/sheet.png"));
    EXPECT_TRUE(Exists(demo + "/last.png"));
}

}  // namespace
