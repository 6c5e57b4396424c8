// Runs tisimport as a whole process in scratch folders, beside slabrix,
// tisexport, netpbm and Pillow: the same sets as the converter, round trips,
// pictures from encoders we did not write, and refusals that leave nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "export/pcx_writer.h"
#include "export/picture.h"
#include "support/pictures.h"
#include "support/process.h"
#include "support/signal_table.h"
#include "tileset/tileset.h"

namespace {

using namespace test_support;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

RunResult Import(const ScratchDir& dir, const std::string& arguments) {
    return RunProcess(dir.path(), std::string(TISIMPORT_PATH) + " " + arguments, "");
}

RunResult Convert(const ScratchDir& dir, const std::string& picture, const std::string& name) {
    return RunProcess(dir.path(),
                      "env DOSPC_HEADLESS=1 " + std::string(SLABRIX_PATH) + " " + picture,
                      name + "\n");
}

RunResult Export(const ScratchDir& dir, const std::string& arguments) {
    return RunProcess(dir.path(), std::string(TISEXPORT_PATH) + " " + arguments, "");
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// --- pictures ---------------------------------------------------------------

std::vector<uint8_t> PcxHeader(uint8_t bits, uint8_t planes, uint16_t bytes_per_line,
                               std::mt19937* random) {
    std::vector<uint8_t> header(128, 0);
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = bits;
    header[8] = 0x7F;  // 639 x 479
    header[9] = 0x02;
    header[10] = 0xDF;
    header[11] = 0x01;
    for (int i = 0; i < 48; ++i) header[16 + i] = static_cast<uint8_t>((*random)());
    header[65] = planes;
    header[66] = static_cast<uint8_t>(bytes_per_line & 0xFF);
    header[67] = static_cast<uint8_t>(bytes_per_line >> 8);
    return header;
}

// 480 lines of 320 bytes as runs of up to 63 that go on across planes and
// lines: a run passing the end of a line is cut there by the decoder.
std::vector<uint8_t> RunsAcrossLines(std::mt19937* random) {
    std::vector<uint8_t> data;
    for (int n = 0; n < 480 * 320 / 40; ++n) {
        data.push_back(static_cast<uint8_t>(0xC0 | (1 + (*random)() % 63)));
        data.push_back(static_cast<uint8_t>((*random)()));
    }
    return data;
}

std::vector<uint8_t> RandomLiterals(size_t count, std::mt19937* random) {
    std::vector<uint8_t> data;
    for (size_t i = 0; i < count; ++i) data.push_back(static_cast<uint8_t>((*random)() % 0xC0));
    return data;
}

std::vector<uint8_t> IndicesOf(std::mt19937* random) {
    std::vector<uint8_t> indices(kWidth * kHeight);
    for (uint8_t& p : indices) p = static_cast<uint8_t>((*random)() % 16);
    return indices;
}

std::array<Rgb8, 16> RandomColours(std::mt19937* random) {
    std::array<Rgb8, 16> colours{};
    std::set<std::array<int, 3>> seen;
    for (int i = 0; i < 16;) {
        const Rgb8 c{static_cast<uint8_t>((*random)()), static_cast<uint8_t>((*random)()),
                     static_cast<uint8_t>((*random)())};
        // Distinct after the cut to 6 bits, so that netpbm keeps them apart too.
        if (seen.insert({c.r >> 2, c.g >> 2, c.b >> 2}).second) colours[i++] = c;
    }
    return colours;
}

// A set file's name field up to its terminator, and its parts read back.
struct SetView {
    std::vector<uint8_t> bytes;
    int ColourAt(int x, int y) const {
        const int k = TileAt(x, y);
        const tileset::TileCorner c = tileset::kTileCorners[k];
        const uint8_t* image =
            bytes.data() + tileset::kHeaderBytes + k * tileset::kTileRecordBytes + 2;
        return tileset::TilePixel(image, x - c.left, y - c.top);
    }
    std::vector<std::array<int, 3>> Palette() const {
        std::vector<std::array<int, 3>> levels;
        std::string text(bytes.begin() + tileset::kPaletteOffset, bytes.end());
        for (size_t at = 0; at < text.size();) {
            std::array<int, 3> l{};
            int used = 0;
            if (std::sscanf(text.c_str() + at, "%d %d %d%n", &l[0], &l[1], &l[2], &used) != 3)
                break;
            levels.push_back(l);
            at = text.find('\n', at) + 1;
        }
        return levels;
    }
};

// Every tile pixel of the set has the picture's colour there, cut to 6 bits.
void ExpectTilesHaveColours(const std::vector<uint8_t>& set, const std::vector<Rgb8>& picture) {
    ASSERT_GE(set.size(), size_t{tileset::kMinFileBytes});
    const SetView view{set};
    const auto palette = view.Palette();
    ASSERT_EQ(palette.size(), 16u);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (TileAt(x, y) < 0) continue;
            const Rgb8 c = picture[y * kWidth + x];
            const std::array<int, 3> expected{c.r >> 2, c.g >> 2, c.b >> 2};
            ASSERT_EQ(palette[view.ColourAt(x, y)], expected) << "(" << x << ", " << y << ")";
        }
    }
}

void WritePpm(const std::string& path, const std::vector<Rgb8>& pixels, int width = kWidth,
              int height = kHeight) {
    const std::string header =
        "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    for (const Rgb8& c : pixels) bytes.insert(bytes.end(), {c.r, c.g, c.b});
    WriteBytes(path, bytes);
}

// --- against slabrix --------------------------------------------------------

// The reason slabrix gives in "*** Cannot read this picture (REASON): ...".
std::string SlabrixReason(const std::string& out) {
    const std::string opening = "*** Cannot read this picture (";
    const size_t at = out.find(opening);
    if (at == std::string::npos) return "";
    const size_t end = out.find("): the tiles will not be right", at);
    return out.substr(at + opening.size(), end - at - opening.size());
}

TEST(TisImportRun, EveryPcxPictureGivesTheSetAndStatusOfSlabrix) {
    struct Case {
        std::string name;
        std::vector<uint8_t> picture;
    };
    std::vector<Case> cases;
    std::mt19937 random(33);
    {
        ScratchDir dir;
        ASSERT_EQ(std::system(
                      (std::string(MAKE_SAMPLE_PCX_PATH) + " " + Quote(dir.File("S.PCX"))).c_str()),
                  0);
        cases.push_back({"the sample picture", ReadBytes(dir.File("S.PCX"))});
        ASSERT_TRUE(EncodeWithNetpbm(IndicesOf(&random), RandomColours(&random), dir.File("N.PCX"),
                                     "-planes=4"));
        cases.push_back({"random pixels through netpbm", ReadBytes(dir.File("N.PCX"))});
    }
    const std::vector<uint8_t> good = PcxHeader(1, 4, 80, &random);
    cases.push_back({"runs across planes and lines", Concat(good, RunsAcrossLines(&random))});
    cases.push_back({"random literals", Concat(good, RandomLiterals(480 * 320, &random))});
    cases.push_back(
        {"data ending in line 200", Concat(good, RandomLiterals(199 * 320 + 17, &random))});
    cases.push_back({"header and no data", good});
    cases.push_back(
        {"a run header without its value at the end", Concat(good, {0x12, 0x34, 0xC5})});
    cases.push_back({"127 header bytes", std::vector<uint8_t>(good.begin(), good.begin() + 127)});
    cases.push_back({"one byte 10", {10}});
    cases.push_back({"8 bits, 1 plane, 640 bytes a line",
                     Concat(PcxHeader(8, 1, 640, &random), RandomLiterals(480 * 640, &random))});
    cases.push_back({"255 planes of 65535 bytes",
                     Concat(PcxHeader(1, 255, 65535, &random), RunsAcrossLines(&random))});
    cases.push_back({"4 planes of 0x4000 bytes: the line length wraps to 0",
                     Concat(PcxHeader(1, 4, 0x4000, &random), RandomLiterals(1000, &random))});
    for (const auto& entry : std::filesystem::directory_iterator(PCX_SEEDS_DIR)) {
        const std::vector<uint8_t> bytes = ReadBytes(entry.path().string());
        if (!bytes.empty() && bytes[0] == 10) {
            cases.push_back({"fuzz seed " + entry.path().filename().string(), bytes});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteBytes(dir.File("PIC.PCX"), c.picture);
        const RunResult converted = Convert(dir, "PIC", "Both ways");
        ASSERT_TRUE(converted.status == 0 || converted.status == 1) << Describe(converted);
        const RunResult imported = Import(dir, "--name 'Both ways' PIC.PCX MINE.TIS");
        EXPECT_EQ(imported.status, converted.status) << Describe(imported);
        EXPECT_EQ(imported.out, "");
        if (converted.status == 1) {
            const std::string reason = SlabrixReason(converted.out);
            ASSERT_NE(reason, "") << converted.out;
            EXPECT_EQ(imported.err, "tisimport: PIC.PCX: " + reason + "\n");
        } else {
            EXPECT_EQ(imported.err, "");
        }
        const std::vector<uint8_t> theirs = ReadBytes(dir.File("V01.TIS"));
        ASSERT_GE(theirs.size(), size_t{tileset::kMinFileBytes});
        EXPECT_TRUE(ReadBytes(dir.File("MINE.TIS")) == theirs) << "the sets differ";
    }
}

// --- round trips ------------------------------------------------------------

TEST(TisImportRun, SetsComeBackByteForByteThroughTisexportsPngAndPcx) {
    std::mt19937 random(1212);
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE("set " + std::to_string(n));
        ScratchDir dir;
        std::array<Rgb8, 16> colours = RandomColours(&random);
        if (n == 5) colours[11] = colours[3];  // two colours the same
        // Blocks, so that the pictures have long runs as well as noise.
        std::vector<uint8_t> indices = IndicesOf(&random);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if ((x / 90 + y / 70 + n) % 3 == 0) indices[y * kWidth + x] = (x / 90 + n) % 16;
            }
        }
        // Through tisexport's PCX writer, which keeps the indices where netpbm
        // would merge equal colours; slabrix makes the set.
        auto pcx = std::make_unique<tisexport::Picture>();
        std::copy(indices.begin(), indices.end(), pcx->pixels);
        for (int i = 0; i < 16; ++i) {
            pcx->palette[i] = {static_cast<uint8_t>(colours[i].r >> 2),
                               static_cast<uint8_t>(colours[i].g >> 2),
                               static_cast<uint8_t>(colours[i].b >> 2)};
        }
        WriteBytes(dir.File("PIC.PCX"), tisexport::EncodePcx(pcx.get()));
        std::string name;
        const int length = static_cast<int>(random() % 41);
        for (int i = 0; i < length; ++i) name += static_cast<char>(' ' + random() % 95);
        const RunResult converted = Convert(dir, "PIC", name);
        ASSERT_EQ(converted.status, 0) << Describe(converted);
        const std::vector<uint8_t> set = ReadBytes(dir.File("V01.TIS"));
        ASSERT_GE(set.size(), size_t{tileset::kMinFileBytes});
        for (const char* picture : {"BACK.png", "BACK.pcx"}) {
            SCOPED_TRACE(picture);
            const RunResult exported = Export(dir, std::string("V01.TIS ") + picture);
            ASSERT_EQ(exported.status, 0) << Describe(exported);
            const std::string again = std::string(picture) + ".TIS";
            const RunResult imported =
                Import(dir, "--name " + Quote(name) + " " + picture + " " + again);
            ASSERT_EQ(imported.status, 0) << Describe(imported);
            EXPECT_EQ(imported.err, "");
            EXPECT_TRUE(ReadBytes(dir.File(again)) == set) << "the set did not come back";
        }
    }
}

// --- PNG from encoders we did not write -------------------------------------

constexpr char kPillowScript[] = R"(
import sys
from PIL import Image
size = (640, 480)
indices = open('indices.raw', 'rb').read()
palette = open('palette.raw', 'rb').read()
grey = open('grey.raw', 'rb').read()
p = Image.frombytes('P', size, indices)
p.putpalette(palette)
p.save('indexed.png')
rgb = p.convert('RGB')
rgb.save('rgb.png')
rgba = rgb.copy()
rgba.putalpha(Image.frombytes('L', size, bytes((i * 7) % 256 for i in range(640 * 480))))
rgba.save('rgba.png')
g = Image.frombytes('L', size, grey)
g.save('grey.png')
la = g.convert('LA')
la.putalpha(Image.frombytes('L', size, bytes((i * 3) % 256 for i in range(640 * 480))))
la.save('grey-alpha.png')
)";

// The IHDR's bit depth, colour type and interlace method of a PNG file.
std::array<int, 3> PngKind(const std::vector<uint8_t>& png) {
    if (png.size() < 29) return {-1, -1, -1};
    return {png[24], png[25], png[28]};
}

TEST(TisImportRun, PngsFromPillowAndNetpbmGiveEveryTilePixelItsColour) {
    ScratchDir dir;
    std::mt19937 random(4);
    const std::array<Rgb8, 16> colours = RandomColours(&random);
    std::vector<uint8_t> indices = IndicesOf(&random);
    std::vector<Rgb8> picture(kWidth * kHeight);
    std::vector<Rgb8> grey_picture(kWidth * kHeight);
    std::vector<uint8_t> grey(kWidth * kHeight);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        picture[i] = colours[indices[i]];
        grey[i] = static_cast<uint8_t>(indices[i] * 17);
        grey_picture[i] = {grey[i], grey[i], grey[i]};
    }
    std::vector<uint8_t> palette;
    for (const Rgb8& c : colours) palette.insert(palette.end(), {c.r, c.g, c.b});
    WriteBytes(dir.File("indices.raw"), indices);
    WriteBytes(dir.File("palette.raw"), palette);
    WriteBytes(dir.File("grey.raw"), grey);
    WriteText(dir.File("pillow.py"), kPillowScript);
    // Debian's Python, which has Pillow: the first python3 on the PATH may be another.
    const RunResult pillow = RunProcess(dir.path(), "/usr/bin/python3 pillow.py", "");
    ASSERT_EQ(pillow.status, 0) << Describe(pillow);
    WritePpm(dir.File("pic.ppm"), picture);
    const RunResult netpbm = RunProcess(dir.path(),
                                        "pnmtopng -interlace pic.ppm > interlaced.png && "
                                        "pamdepth 65535 pic.ppm | pnmtopng -force > deep.png",
                                        "");
    ASSERT_EQ(netpbm.status, 0) << Describe(netpbm);

    struct Case {
        const char* file;
        std::array<int, 3> kind;  // bit depth, colour type, interlace
        const std::vector<Rgb8>* picture;
    };
    const Case cases[] = {
        {"indexed.png", {4, 3, 0}, &picture},
        {"rgb.png", {8, 2, 0}, &picture},
        {"rgba.png", {8, 6, 0}, &picture},
        {"grey.png", {8, 0, 0}, &grey_picture},
        {"grey-alpha.png", {8, 4, 0}, &grey_picture},
        {"interlaced.png", {4, 3, 1}, &picture},
        {"deep.png", {16, 2, 0}, &picture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> png = ReadBytes(dir.File(c.file));
        // What the encoder made, so each kind is really tried; Pillow may pack fewer bits.
        const std::array<int, 3> kind = PngKind(png);
        EXPECT_EQ(kind[1], c.kind[1]) << "colour type";
        EXPECT_EQ(kind[2], c.kind[2]) << "interlace";
        if (c.kind[0] == 16) {
            EXPECT_EQ(kind[0], 16) << "bit depth";
        }
        const std::string set = std::string(c.file) + ".TIS";
        const RunResult run = Import(dir, std::string(c.file) + " " + set);
        ASSERT_EQ(run.status, 0) << Describe(run);
        EXPECT_EQ(run.err, "");
        ExpectTilesHaveColours(ReadBytes(dir.File(set)), *c.picture);
        const std::string stem = std::string(c.file).substr(0, std::strlen(c.file) - 4);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ReadBytes(dir.File(set)).data())), stem)
            << "the name from the file's";
    }
}

TEST(TisImportRun, ThreeHundredColoursGiveASetOfSixteenStatus1AndTheLine) {
    ScratchDir dir;
    std::mt19937 random(300);
    std::vector<Rgb8> shades;
    for (int i = 0; i < 300; ++i) {
        shades.push_back({static_cast<uint8_t>(4 * (i % 20)), static_cast<uint8_t>(4 * (i / 20)),
                          static_cast<uint8_t>(128 + 4 * (i % 7))});
    }
    std::vector<Rgb8> picture(kWidth * kHeight, shades[0]);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (TileAt(x, y) >= 0) picture[y * kWidth + x] = shades[(x * 3 + y * 7) % 300];
        }
    }
    WritePpm(dir.File("many.ppm"), picture);
    ASSERT_EQ(RunProcess(dir.path(), "pnmtopng many.ppm > many.png", "").status, 0);
    const RunResult run = Import(dir, "many.png MANY.TIS");
    EXPECT_EQ(run.status, 1) << Describe(run);
    EXPECT_EQ(run.err, "tisimport: many.png: 300 colours in the tiles, reduced to 16\n");
    const std::vector<uint8_t> set = ReadBytes(dir.File("MANY.TIS"));
    ASSERT_GE(set.size(), size_t{tileset::kMinFileBytes});
    const SetView view{set};
    std::set<int> used;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (TileAt(x, y) >= 0) used.insert(view.ColourAt(x, y));
        }
    }
    EXPECT_EQ(used.size(), 16u);
    const auto palette = view.Palette();
    ASSERT_EQ(palette.size(), 16u);
    const std::set<std::array<int, 3>> distinct(palette.begin(), palette.end());
    EXPECT_EQ(distinct.size(), 16u);
    // The same picture, the same set.
    ASSERT_EQ(Import(dir, "many.png AGAIN.TIS").status, 1);
    EXPECT_EQ(ReadBytes(dir.File("AGAIN.TIS")), set);
}

// --- refusals ---------------------------------------------------------------

TEST(TisImportRun, RefusalsSayWhyAndLeaveEverythingAsItWas) {
    ScratchDir source;
    std::vector<Rgb8> wide(641 * 480, Rgb8{1, 2, 3});
    WritePpm(source.File("wide.ppm"), wide, 641, 480);
    ASSERT_EQ(RunProcess(source.path(), "pnmtopng wide.ppm > wide.png", "").status, 0);
    std::vector<Rgb8> plain(kWidth * kHeight, Rgb8{10, 20, 30});
    WritePpm(source.File("ok.ppm"), plain);
    ASSERT_EQ(RunProcess(source.path(), "pnmtopng ok.ppm > ok.png", "").status, 0);
    const std::vector<uint8_t> png = ReadBytes(source.File("ok.png"));

    enum class Setup { kNone, kExisting, kDangling, kFolder, kFifo };
    struct Case {
        const char* name;
        std::string arguments;
        Setup setup;
        int status;
        std::string told;  // all of standard error
    };
    const std::string usage = "usage: tisimport [--name TEXT] PICTURE SET.TIS\n";
    const Case cases[] = {
        {"641 x 480 PNG", "wide.png OUT.TIS", Setup::kNone, 8,
         "tisimport: wide.png: 641 x 480 pixels, not 640 x 480; nothing written\n"},
        {"a text file", "notes.txt OUT.TIS", Setup::kNone, 8,
         "tisimport: notes.txt: neither a PNG nor a PCX picture; nothing written\n"},
        {"an empty file", "empty.pcx OUT.TIS", Setup::kNone, 8,
         "tisimport: empty.pcx: neither a PNG nor a PCX picture; nothing written\n"},
        {"100 zero bytes", "zeros.pcx OUT.TIS", Setup::kNone, 8,
         "tisimport: zeros.pcx: neither a PNG nor a PCX picture; nothing written\n"},
        {"a PNG cut short", "cut.png OUT.TIS", Setup::kNone, 8,
         "tisimport: cut.png: not a PNG picture libpng can read ("},
        {"a missing picture", "gone.png OUT.TIS", Setup::kNone, 8,
         "tisimport: gone.png: cannot be opened (No such file or directory); nothing written\n"},
        {"a folder as the picture", "sub OUT.TIS", Setup::kNone, 8,
         "tisimport: sub: is a folder, not a picture; nothing written\n"},
        {"a FIFO as the picture", "fifo OUT.TIS", Setup::kNone, 8,
         "tisimport: fifo: is not an ordinary file; nothing written\n"},
        {"an existing output", "ok.png OUT.TIS", Setup::kExisting, 8,
         "tisimport: OUT.TIS: already exists; it is never overwritten\n"},
        {"a dangling link as output", "ok.png OUT.TIS", Setup::kDangling, 8,
         "tisimport: OUT.TIS: already exists; it is never overwritten\n"},
        {"a folder as output", "ok.png OUT.TIS", Setup::kFolder, 8,
         "tisimport: OUT.TIS: already exists; it is never overwritten\n"},
        {"a FIFO as output", "ok.png OUT.TIS", Setup::kFifo, 8,
         "tisimport: OUT.TIS: already exists; it is never overwritten\n"},
        {"output in a missing folder", "ok.png nowhere/OUT.TIS", Setup::kNone, 8,
         "tisimport: nowhere/OUT.TIS: cannot be created (No such file or directory); nothing "
         "written\n"},
        {"no argument", "", Setup::kNone, 2, usage},
        {"one argument", "ok.png", Setup::kNone, 2, usage},
        {"three arguments", "ok.png A.TIS B.TIS", Setup::kNone, 2, usage},
        {"--name without its text", "--name", Setup::kNone, 2, usage},
        {"--name after the picture", "ok.png --name X OUT.TIS", Setup::kNone, 2, usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteBytes(dir.File("wide.png"), ReadBytes(source.File("wide.png")));
        WriteBytes(dir.File("ok.png"), png);
        WriteBytes(dir.File("cut.png"),
                   std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2));
        WriteText(dir.File("notes.txt"), "640 x 480, honestly\n");
        WriteBytes(dir.File("empty.pcx"), {});
        WriteBytes(dir.File("zeros.pcx"), std::vector<uint8_t>(100, 0));
        std::filesystem::create_directory(dir.File("sub"));
        ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
        switch (c.setup) {
            case Setup::kNone:
                break;
            case Setup::kExisting:
                WriteText(dir.File("OUT.TIS"), "an older set");
                break;
            case Setup::kDangling:
                ASSERT_EQ(symlink("missing.tis", dir.File("OUT.TIS").c_str()), 0);
                break;
            case Setup::kFolder:
                std::filesystem::create_directory(dir.File("OUT.TIS"));
                break;
            case Setup::kFifo:
                ASSERT_EQ(mkfifo(dir.File("OUT.TIS").c_str(), 0600), 0);
                break;
        }
        const Fingerprint before = FingerprintOf(dir.path());
        const RunResult run = Import(dir, c.arguments);
        EXPECT_EQ(run.status, c.status) << Describe(run);
        EXPECT_EQ(run.err.substr(0, c.told.size()), c.told);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Differences(before, FingerprintOf(dir.path())), "");
        EXPECT_FALSE(EntryExists(dir.File("missing.tis"))) << "the link's target was created";
    }
}

TEST(TisImportRun, AReadOnlyFolderGetsNothingWritten) {
    ScratchDir dir;
    WritePpm(dir.File("ok.ppm"), std::vector<Rgb8>(kWidth * kHeight, Rgb8{10, 20, 30}));
    ASSERT_EQ(RunProcess(dir.path(), "pnmtopng ok.ppm > ok.png", "").status, 0);
    const std::string command =
        AsUnprivileged(std::string(TISIMPORT_PATH) + " ok.png OUT.TIS", TISIMPORT_PATH);
    if (command.empty()) GTEST_SKIP() << "no way to run without root's rights here";
    chmod(dir.path().c_str(), 0555);
    const Fingerprint before = FingerprintOf(dir.path());
    const RunResult run = RunProcess(dir.path(), command, "");
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(run.status, 8) << Describe(run);
    EXPECT_EQ(run.err,
              "tisimport: OUT.TIS: cannot be created (Permission denied); nothing written\n");
    EXPECT_EQ(Differences(before, FingerprintOf(dir.path())), "");
}

// --- write failures and signals ---------------------------------------------

// A picture the set of which is about 64 KB.
void WritePlainPng(const ScratchDir& dir) {
    WritePpm(dir.File("ok.ppm"), std::vector<Rgb8>(kWidth * kHeight, Rgb8{10, 20, 30}));
    ASSERT_EQ(RunProcess(dir.path(), "pnmtopng ok.ppm > ok.png", "").status, 0);
}

TEST(TisImportRun, AFullDiskOrAFileSizeLimitLeavesNothingBehind) {
    ScratchDir dir;
    ASSERT_NO_FATAL_FAILURE(WritePlainPng(dir));
    std::filesystem::create_directory(dir.File("small"));
    const std::string program = TISIMPORT_PATH;
    struct Case {
        const char* name;
        std::string command;  // lists the folder after the run
        std::string told;
    };
    const Case cases[] = {
        {"ulimit -f 40",
         "sh -c 'trap \"\" XFSZ; ulimit -f 40; " + program +
             " ok.png small/OUT.TIS; echo status $?; ls -A small'",
         "tisimport: small/OUT.TIS: cannot be written (File too large); nothing written\n"},
        // A folder of its own in a mount namespace of its own: gone with the run.
        {"a 48 KiB tmpfs",
         "unshare -rm sh -c 'mount -t tmpfs -o size=48k tmpfs small || exit 99; " + program +
             " ok.png small/OUT.TIS; echo status $?; ls -A small'",
         "tisimport: small/OUT.TIS: cannot be written (No space left on device); nothing "
         "written\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = RunProcess(dir.path(), c.command, "");
        // The last case: a skip leaves out no other.
        if (run.status == 99 || (run.status != 0 && run.out.empty())) {
            GTEST_SKIP() << "a tmpfs cannot be mounted here: " << Describe(run);
        }
        EXPECT_EQ(run.out, "status 8\n") << "the folder holds more than nothing";
        EXPECT_EQ(run.err, c.told);
        EXPECT_FALSE(EntryExists(dir.File("small/OUT.TIS")));
    }
}

// A picture to import and a folder of its own for the set, out/OUT.TIS.
struct SignalRunDir {
    ScratchDir dir;
    SignalRunDir() {
        WritePlainPng(dir);
        std::filesystem::create_directory(dir.File("out"));
    }
};

// tisimport creates the set with the signals held. Holding that creation
// stops it, deterministically, once the set exists and before it is
// written: the signal waits until the set is marked as unfinished.
HeldRun SignalAtTheSetsCreation(int signal_number) {
    const SignalRunDir run;
    return SignalAtAnOpen(
        run.dir.File("out"), true, run.dir.File("out/OUT.TIS"),
        [&run] {
            return SpawnAsAShellWould(run.dir.path(), {TISIMPORT_PATH, "ok.png", "out/OUT.TIS"});
        },
        signal_number);
}

// The set's one write, with the whole set passed to it.
HeldRun SignalInsideTheSetsWrite(int signal_number) {
    const SignalRunDir run;
    return SignalInsideAWrite(run.dir.path(), run.dir.File("out/OUT.TIS"), 1,
                              {TISIMPORT_PATH, "ok.png", "out/OUT.TIS"}, "", {}, signal_number);
}

TEST(TisImportRun, AnEndingSignalWhileTheSetIsWrittenRemovesIt) {
    ExpectEveryEndingSignalTakesTheOutputAlong({
        {"at the set's creation", &SignalAtTheSetsCreation},
        {"inside the set's write", &SignalInsideTheSetsWrite},
    });
}

}  // namespace
