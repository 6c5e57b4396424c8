// Runs tisexport as a whole process, headless, in scratch folders, together
// with the converter and netpbm's encoder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "export/pcx_writer.h"
#include "export/picture.h"
#include "export/png_writer.h"
#include "support/headless.h"
#include "support/pictures.h"
#include "support/process.h"
#include "support/run.h"
#include "support/signal_table.h"
#include "tileset/tileset.h"
#include "viewer/loader.h"

namespace {

using namespace test_support;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

RunResult Export(const ScratchDir& dir, const std::string& arguments) {
    return RunProcess(dir.path(), std::string(TISEXPORT_PATH) + " " + arguments, "");
}

RunResult Convert(const ScratchDir& dir, const std::string& picture, const std::string& set_name) {
    return RunProcess(dir.path(),
                      "env DOSPC_HEADLESS=1 " + std::string(SLABRIX_PATH) + " " + picture,
                      set_name + "\n");
}

// A picture as colour indices with the 8-bit colours they stand for.
struct SourcePicture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight);
    std::array<Rgb8, 16> colours{};
};

// Through netpbm's encoder, which picks its own palette order.
void WriteWithNetpbm(const SourcePicture& picture, const std::string& pcx_path) {
    ASSERT_TRUE(EncodeWithNetpbm(picture.pixels, picture.colours, pcx_path, "-planes=4"));
    const std::vector<uint8_t> pcx = ReadBytes(pcx_path);
    ASSERT_GE(pcx.size(), 128u);
    ASSERT_EQ(pcx[65], 4) << "netpbm wrote another plane count";
}

// Through our encoder: the indices stay as they are, even when two
// colours are the same.
void WriteWithOurEncoder(const SourcePicture& picture, const std::string& pcx_path) {
    auto out = std::make_unique<tisexport::Picture>();
    std::copy(picture.pixels.begin(), picture.pixels.end(), out->pixels);
    for (int i = 0; i < 16; ++i) {
        const Rgb8 c = picture.colours[i];
        out->palette[i] = {static_cast<uint8_t>(c.r >> 2), static_cast<uint8_t>(c.g >> 2),
                           static_cast<uint8_t>(c.b >> 2)};
    }
    WriteBytes(pcx_path, tisexport::EncodePcx(out.get()));
}

// Sixteen different colours, so that netpbm keeps sixteen palette entries.
std::array<Rgb8, 16> RandomColours(std::mt19937* random) {
    std::array<Rgb8, 16> colours{};
    for (int i = 0; i < 16; ++i) {
        bool repeated = true;
        while (repeated) {
            colours[i] = {static_cast<uint8_t>((*random)()), static_cast<uint8_t>((*random)()),
                          static_cast<uint8_t>((*random)())};
            repeated = false;
            for (int j = 0; j < i; ++j) repeated = repeated || colours[j] == colours[i];
        }
    }
    return colours;
}

// Noise, or blocks and stripes of random sizes that make long runs.
SourcePicture RandomPicture(std::mt19937* random) {
    SourcePicture picture;
    picture.colours = RandomColours(random);
    if ((*random)() % 2 == 0) {
        for (uint8_t& p : picture.pixels) p = static_cast<uint8_t>((*random)() % 16);
    } else {
        for (int block = 0; block < 200; ++block) {
            const int left = static_cast<int>((*random)() % kWidth);
            const int top = static_cast<int>((*random)() % kHeight);
            const int right = std::min(kWidth - 1, left + static_cast<int>((*random)() % 300));
            const int bottom = std::min(kHeight - 1, top + static_cast<int>((*random)() % 100));
            const uint8_t colour = static_cast<uint8_t>((*random)() % 16);
            for (int y = top; y <= bottom; ++y) {
                for (int x = left; x <= right; ++x) picture.pixels[y * kWidth + x] = colour;
            }
        }
    }
    return picture;
}

std::string RandomSetName(std::mt19937* random) {
    std::string name;
    const int length = static_cast<int>((*random)() % 41);
    for (int i = 0; i < length; ++i) {
        char c = '\n';
        while (c == '\n' || c == '\r' || c == '\0') c = static_cast<char>((*random)() % 256);
        name += c;
    }
    return name;
}

// PIC.PCX -> V01.TIS -> BACK.PCX -> V02.TIS, the same set name typed both times.
void ExpectRoundTrip(const ScratchDir& dir, const std::string& set_name) {
    const RunResult first = Convert(dir, "PIC", set_name);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const RunResult exported = Export(dir, "V01.TIS BACK.PCX");
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    const RunResult second = Convert(dir, "BACK", set_name);
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    const std::vector<uint8_t> original = ReadBytes(dir.File("V01.TIS"));
    const std::vector<uint8_t> again = ReadBytes(dir.File("V02.TIS"));
    ASSERT_GE(original.size(), size_t{tileset::kMinFileBytes});
    ASSERT_EQ(original.size(), again.size());
    for (size_t i = 0; i < original.size(); ++i) {
        ASSERT_EQ(original[i], again[i]) << "first difference at byte " << i;
    }
}

TEST(TisExportRun, RandomPicturesComeBackByteForByte) {
    std::mt19937 random(20261215);
    for (int n = 0; n < 24; ++n) {
        const bool netpbm = n % 2 == 0;
        SCOPED_TRACE("picture " + std::to_string(n) + (netpbm ? " (netpbm)" : " (our encoder)"));
        ScratchDir dir;
        const SourcePicture picture = RandomPicture(&random);
        if (netpbm) {
            WriteWithNetpbm(picture, dir.File("PIC.PCX"));
        } else {
            WriteWithOurEncoder(picture, dir.File("PIC.PCX"));
        }
        ExpectRoundTrip(dir, RandomSetName(&random));
    }
}

TEST(TisExportRun, SamplePictureComesBackByteForByte) {
    ScratchDir dir;
    const std::string command =
        std::string(MAKE_SAMPLE_PCX_PATH) + " " + Quote(dir.File("PIC.PCX"));
    ASSERT_EQ(std::system(command.c_str()), 0);
    ExpectRoundTrip(dir, "Sample tiles");
}

TEST(TisExportRun, ColoursThatDifferOnlyInTheirLowBitsComeBack) {
    struct Case {
        const char* name;
        Rgb8 (*colour)(int index);
        bool netpbm;
    };
    const Case cases[] = {
        // Below the 6 bits the converter keeps: the set gets repeated colours.
        {"8-bit levels one to three apart",
         [](int i) {
             return Rgb8{uint8_t(128 + i % 4), uint8_t(64 + i / 4), 200};
         },
         true},
        // Neighbouring 6-bit levels: widening must not round any onto the next.
        {"6-bit levels one apart",
         [](int i) {
             return Rgb8{uint8_t(4 * (24 + i)), uint8_t(4 * (63 - i)), uint8_t(4 * i + 3)};
         },
         true},
        {"all sixteen the same colour, indices kept",
         [](int) {
             return Rgb8{100, 101, 102};
         },
         false},
    };
    std::mt19937 random(15);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        SourcePicture picture;
        for (int i = 0; i < 16; ++i) picture.colours[i] = c.colour(i);
        for (uint8_t& p : picture.pixels) p = static_cast<uint8_t>(random() % 16);
        if (c.netpbm) {
            WriteWithNetpbm(picture, dir.File("PIC.PCX"));
        } else {
            WriteWithOurEncoder(picture, dir.File("PIC.PCX"));
        }
        ExpectRoundTrip(dir, "Low bits");
    }
}

// A set the converter wrote from a random picture, as bytes.
std::vector<uint8_t> ConvertedSet(uint32_t seed) {
    ScratchDir dir;
    std::mt19937 random(seed);
    SourcePicture picture = RandomPicture(&random);
    WriteWithOurEncoder(picture, dir.File("PIC.PCX"));
    const RunResult run = Convert(dir, "PIC", "A set");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return ReadBytes(dir.File("V01.TIS"));
}

// What the viewer's loader makes of the file: tile images and the colours
// the screen shows, in a headless emulated PC of this process.
struct ViewerResult {
    std::vector<tileset::TileImage> tiles = std::vector<tileset::TileImage>(tileset::kTileCount);
    std::array<dospc::Rgb6, 16> colours{};
};

ViewerResult LoadAsTheViewerDoes(const std::string& path) {
    ViewerResult result;
    test_support::PcOptions options;
    options.mute = true;
    dospc::PowerOnWith(test_support::HeadlessConfig(options), "export test");
    dospc::registerbgidriver(&dospc::EGAVGA_driver);
    test_support::OpenVga();
    // The buffers start zero, as the exporter's do.
    test_support::LendTileBuffers(result.tiles.data());
    tilvane::TileSetPath = path;
    tilvane::LoadTileSet();
    EXPECT_TRUE(tilvane::LastLoad.opened);
    for (int j = 0; j < 16; ++j) result.colours[j] = dospc::ShownColour(j);
    test_support::TakeBackTileBuffers();
    return result;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> WithLength(std::vector<uint8_t> bytes, int tile, uint16_t length) {
    const size_t at = tileset::kHeaderBytes + tile * tileset::kTileRecordBytes;
    bytes[at] = length & 0xFF;
    bytes[at + 1] = length >> 8;
    return bytes;
}

// A file whose start is not a set's gives no picture and so no thumbnail;
// one cut after its first tile is a set, however short.
TEST(TisExportRun, AFileThatIsNotATileSetIsRefused) {
    const std::vector<uint8_t> set = ConvertedSet(13);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(tisexport::EncodePng(std::make_unique<tisexport::Picture>().get(), &png, &error))
        << error;
    std::vector<uint8_t> other_size = set;
    other_size[tileset::kHeaderBytes + 2] = 31;  // 32 pixels wide
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"5 bytes of text", {'h', 'e', 'l', 'l', 'o'}},
        {"a PNG", png},
        {"a set cut inside its first tile", Cut(set, tileset::kCheckedBytes - 1)},
        {"a first tile with other size words", other_size},
        {"a first tile with another length word", WithLength(set, 0, 1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteBytes(dir.File("fake.tis"), c.bytes);
        for (const char* arguments :
             {"fake.tis OUT.png", "--size 128 --into-empty fake.tis OUT.png"}) {
            SCOPED_TRACE(arguments);
            const RunResult run = Export(dir, arguments);
            EXPECT_EQ(run.status, 8);
            EXPECT_EQ(run.err, "tisexport: fake.tis: not a tile set\n");
            EXPECT_FALSE(EntryExists(dir.File("OUT.png")));
        }
    }
}

TEST(TisExportRun, PngHoldsTheTilesAndColoursTheViewersLoaderReads) {
    const std::vector<uint8_t> set = ConvertedSet(42);
    ASSERT_GE(set.size(), size_t{tileset::kMinFileBytes});
    const size_t tile10 = tileset::kHeaderBytes + 10 * tileset::kTileRecordBytes;
    struct Case {
        const char* name;
        std::string file_name;
        std::vector<uint8_t> bytes;
        int status;
        std::vector<std::string> told;  // each on standard error
    };
    const Case cases[] = {
        {"whole set", "V01.TIS", set, 0, {}},
        {"name with a blank", "my set.tis", set, 0, {}},
        {"cut right after tile 0",
         "V01.TIS",
         Cut(set, tileset::kCheckedBytes),
         1,
         {"V01.TIS: ", "ends before tile 1: 43 of 44 tiles unread",
          "palette is cut short: 0 of 16 colours"}},
        {"cut between tiles 4 and 5",
         "V01.TIS",
         Cut(set, tileset::kHeaderBytes + 5 * tileset::kTileRecordBytes),
         1,
         {"ends before tile 5: 39 of 44 tiles unread", "0 of 16 colours"}},
        {"cut inside tile 10",
         "V01.TIS",
         Cut(set, tile10 + 2 + 700),
         1,
         {"tile 10 is cut short", "ends before tile 11: 33 of 44", "0 of 16 colours"}},
        {"cut inside the palette",
         "V01.TIS",
         Cut(set, tileset::kPaletteOffset + 20),
         1,
         {"palette is cut short"}},
        {"odd length word",
         "V01.TIS",
         WithLength(set, 43, 1000),
         1,
         {"1 tile record has a length other than 1446 bytes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteBytes(dir.File(c.file_name), c.bytes);
        const RunResult run = Export(dir, Quote(c.file_name) + " OUT.png");
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.told.empty()) {
            EXPECT_EQ(run.err, "");
        }
        for (const std::string& text : c.told) {
            EXPECT_NE(run.err.find(text), std::string::npos) << "missing \"" << text << "\" in\n"
                                                             << run.err;
        }
        const PngImage png = ReadPng(dir.File("OUT.png"));
        ASSERT_EQ(png.width, kWidth);
        ASSERT_EQ(png.height, kHeight);
        EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);

        const ViewerResult viewer = LoadAsTheViewerDoes(dir.File(c.file_name));
        ASSERT_EQ(png.palette.size(), 16u);
        for (int j = 0; j < 16; ++j) {
            const dospc::Rgb6 level = viewer.colours[j];
            const Rgb8 widened{tisexport::WidenLevel(level.red), tisexport::WidenLevel(level.green),
                               tisexport::WidenLevel(level.blue)};
            EXPECT_EQ(png.palette[j], widened) << "colour " << j;
        }
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int k = TileAt(x, y);
                const tileset::TileCorner corner =
                    k >= 0 ? tileset::kTileCorners[k] : tileset::TileCorner{0, 0};
                const int expected = k < 0 ? 0
                                           : tileset::TilePixel(viewer.tiles[k].bytes,
                                                                x - corner.left, y - corner.top);
                ASSERT_EQ(png.indices[y * kWidth + x], expected)
                    << "(" << x << ", " << y << "), tile " << k;
            }
        }
    }
}

std::vector<std::string> FolderListing(const ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TisExportRun, AnExistingOutputIsNeverOverwritten) {
    const std::vector<uint8_t> set = ConvertedSet(7);
    enum class Kind { kFile, kDanglingLink, kLinkToFile, kFolder };
    struct Case {
        const char* name;
        std::string output;
        Kind kind;
    };
    const Case cases[] = {
        {"file, PCX", "OUT.pcx", Kind::kFile},
        {"file, PNG", "OUT.png", Kind::kFile},
        {"dangling link, PCX", "OUT.pcx", Kind::kDanglingLink},
        {"dangling link, PNG", "OUT.PNG", Kind::kDanglingLink},
        {"link to a file", "OUT.png", Kind::kLinkToFile},
        {"folder", "OUT.pcx", Kind::kFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteBytes(dir.File("V01.TIS"), set);
        switch (c.kind) {
            case Kind::kFile:
                WriteBytes(dir.File(c.output), {'k', 'e', 'e', 'p'});
                break;
            case Kind::kDanglingLink:
                ASSERT_EQ(symlink("missing", dir.File(c.output).c_str()), 0);
                break;
            case Kind::kLinkToFile:
                WriteBytes(dir.File("target"), {'k', 'e', 'e', 'p'});
                ASSERT_EQ(symlink("target", dir.File(c.output).c_str()), 0);
                break;
            case Kind::kFolder:
                std::filesystem::create_directory(dir.File(c.output));
                break;
        }
        const std::vector<std::string> before = FolderListing(dir);
        const RunResult run = Export(dir, "V01.TIS " + c.output);
        EXPECT_EQ(run.status, 8);
        EXPECT_NE(run.err.find(c.output + ": already exists"), std::string::npos) << run.err;
        EXPECT_EQ(FolderListing(dir), before);
        switch (c.kind) {
            case Kind::kFile:
                EXPECT_EQ(ReadBytes(dir.File(c.output)),
                          (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
                break;
            case Kind::kDanglingLink:
                EXPECT_FALSE(Exists(dir.File("missing"))) << "the link's target was created";
                break;
            case Kind::kLinkToFile:
                EXPECT_EQ(ReadBytes(dir.File("target")),
                          (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
                break;
            case Kind::kFolder:
                EXPECT_TRUE(std::filesystem::is_empty(dir.File(c.output)));
                break;
        }
    }
}

// tumbler makes the thumbnail's file itself, empty, and reads it back from
// the same file: --into-empty writes into such a file and nothing else.
TEST(TisExportRun, IntoEmptyWritesOnlyIntoAnEmptyFileOfOurOwn) {
    const std::vector<uint8_t> set = ConvertedSet(11);
    enum class Kind {
        kEmpty,
        kNew,
        kNonEmpty,
        kLinkToEmpty,
        kHardLink,
        kFifo,
        kReadFifo,
        kOtherUser,
        kFolder
    };
    struct Case {
        const char* name;
        Kind kind;
        bool written;
    };
    const Case cases[] = {
        {"an empty file of our own, as tumbler makes it", Kind::kEmpty, true},
        {"a name that does not exist yet, as GNOME passes it", Kind::kNew, true},
        {"a file that is not empty", Kind::kNonEmpty, false},
        {"a symbolic link to an empty file", Kind::kLinkToEmpty, false},
        {"an empty file with a second hard link", Kind::kHardLink, false},
        {"a FIFO nobody reads", Kind::kFifo, false},
        {"a FIFO someone reads", Kind::kReadFifo, false},
        {"another user's empty file", Kind::kOtherUser, false},
        {"a folder", Kind::kFolder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteBytes(dir.File("V01.TIS"), set);
        const std::string out = dir.File("out.png");
        int reader = -1;  // a FIFO's reader, which must not see a writer
        switch (c.kind) {
            case Kind::kEmpty:
                WriteBytes(out, {});
                ASSERT_EQ(chmod(out.c_str(), 0600), 0);
                break;
            case Kind::kNew:
                break;
            case Kind::kNonEmpty:
                WriteBytes(out, {'k', 'e', 'e', 'p'});
                break;
            case Kind::kLinkToEmpty:
                WriteBytes(dir.File("target"), {});
                ASSERT_EQ(symlink("target", out.c_str()), 0);
                break;
            case Kind::kHardLink:
                WriteBytes(out, {});
                ASSERT_EQ(link(out.c_str(), dir.File("second").c_str()), 0);
                break;
            case Kind::kFifo:
                ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);
                break;
            case Kind::kReadFifo:
                ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);
                reader = open(out.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                ASSERT_GE(reader, 0);
                break;
            case Kind::kOtherUser:
                // Only root can give a file away; root's writes pass every
                // permission, so only the owner check refuses it.
                if (geteuid() != 0) {
                    std::printf("skipped \"%s\": not root\n", c.name);
                    continue;
                }
                WriteBytes(out, {});
                ASSERT_EQ(chown(out.c_str(), 65534, 65534), 0);
                break;
            case Kind::kFolder:
                std::filesystem::create_directory(out);
                break;
        }
        struct stat before_info {};
        const bool existed = lstat(out.c_str(), &before_info) == 0;
        const Fingerprint before = FingerprintOf(dir.path());
        const RunResult run = RunProcess(
            dir.path(), std::string(TISEXPORT_PATH) + " --size 128 --into-empty V01.TIS out.png",
            "", std::chrono::seconds(30));
        ASSERT_FALSE(run.timed_out) << Describe(run);
        if (c.written) {
            ASSERT_EQ(run.status, 0) << Describe(run);
            const std::vector<uint8_t> png = ReadBytes(out);
            ASSERT_GE(png.size(), 24u);
            EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
            // The header's width and height, big-endian.
            const auto word = [&](int at) {
                return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
            };
            EXPECT_EQ(word(16), 128);
            EXPECT_EQ(word(20), 96);
            struct stat after_info {};
            ASSERT_EQ(lstat(out.c_str(), &after_info), 0);
            if (existed) {
                EXPECT_EQ(after_info.st_ino, before_info.st_ino) << "the file was replaced";
            }
        } else {
            EXPECT_EQ(run.status, 8) << Describe(run);
            EXPECT_NE(run.err.find("out.png: "), std::string::npos) << run.err;
            EXPECT_EQ(Differences(before, FingerprintOf(dir.path())), "");
            struct stat after_info {};
            ASSERT_EQ(lstat(out.c_str(), &after_info), 0);
            EXPECT_EQ(after_info.st_ino, before_info.st_ino);
            EXPECT_EQ(after_info.st_uid, before_info.st_uid);
        }
        if (reader >= 0) {
            // A writer that came and went leaves the reader a hang-up.
            pollfd seen{.fd = reader, .events = POLLIN, .revents = 0};
            EXPECT_EQ(poll(&seen, 1, 0), 0) << "the FIFO was opened: revents " << seen.revents;
            close(reader);
        }
    }
}

// Without the option an empty file is as taken as any other.
TEST(TisExportRun, AnEmptyOutputIsKeptWithoutIntoEmpty) {
    ScratchDir dir;
    WriteBytes(dir.File("V01.TIS"), ConvertedSet(12));
    WriteBytes(dir.File("out.png"), {});
    const RunResult run = Export(dir, "--size 128 V01.TIS out.png");
    EXPECT_EQ(run.status, 8);
    EXPECT_NE(run.err.find("out.png: already exists"), std::string::npos) << run.err;
    EXPECT_TRUE(ReadBytes(dir.File("out.png")).empty());
}

TEST(TisExportRun, StopsThatWriteNothingEndWithStatus8) {
    const std::vector<uint8_t> set = ConvertedSet(8);
    struct Case {
        const char* name;
        std::string arguments;
        std::string told;
    };
    const Case cases[] = {
        {"no argument", "", "usage: tisexport SET.TIS PICTURE.pcx|PICTURE.png\n"},
        {"one argument", "V01.TIS", "usage: tisexport"},
        {"three arguments", "V01.TIS A.png B.png", "usage: tisexport"},
        {"--into-empty twice", "--into-empty --into-empty V01.TIS OUT.png", "usage: tisexport"},
        // The option counts only with two more arguments.
        {"--into-empty without two more arguments", "--into-empty V01.TIS",
         "V01.TIS: unknown picture type"},
        {"BMP suffix", "V01.TIS OUT.bmp", "OUT.bmp: unknown picture type"},
        {"no suffix", "V01.TIS OUT", "OUT: unknown picture type"},
        {"suffix not at the end", "V01.TIS OUT.png.txt", "OUT.png.txt: unknown picture type"},
        {"suffix without its dot", "V01.TIS OUTpng", "OUTpng: unknown picture type"},
        {"missing set", "V09.TIS OUT.png", "V09.TIS: cannot be opened (No such file or directory)"},
        {"folder for a set", ". OUT.pcx", ".: is a folder"},
        {"FIFO for a set", "fifo OUT.png", "fifo: is not an ordinary file"},
        {"link loop for a set", "loop OUT.png",
         "loop: cannot be opened (Too many levels of symbolic links)"},
        // Found in another case only as a FIFO: skipped, never opened.
        {"FIFO for a set in another case", "FIFO OUT.png",
         "FIFO: cannot be opened (No such file or directory)"},
        {"output in a missing folder", "V01.TIS nowhere/OUT.pcx",
         "nowhere/OUT.pcx: cannot be created (No such file or directory)"},
        {"thumbnail size one past the largest", "--size 100000 V01.TIS OUT.png",
         "--size 100000: not a whole number from 1 to 99999"},
        // 2^32 + 1, which a 32-bit count would take for 1.
        {"thumbnail size past a 32-bit count", "--size 4294967297 V01.TIS OUT.png",
         "--size 4294967297: not a whole number from 1 to 99999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteBytes(dir.File("V01.TIS"), set);
        ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
        ASSERT_EQ(symlink("loop", dir.File("loop").c_str()), 0);
        const RunResult run = Export(dir, c.arguments);
        EXPECT_EQ(run.status, 8);
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(FolderListing(dir), (std::vector<std::string>{"V01.TIS", "fifo", "loop"}));
    }
}

// Sets come from DOS, where names have one case: a name that nothing has
// exactly opens the first ordinary file that has it in another case.
TEST(TisExportRun, SetIsFoundInAnyCase) {
    const std::vector<uint8_t> set = ConvertedSet(9);
    ScratchDir dir;
    WriteBytes(dir.File("V01.TIS"), set);
    std::filesystem::create_directory(dir.File("sub"));
    WriteBytes(dir.File("sub/Tiles.Tis"), set);
    ASSERT_EQ(Export(dir, "V01.TIS exact.png").status, 0);
    const std::vector<uint8_t> exact = ReadBytes(dir.File("exact.png"));
    for (const char* name : {"v01.tis", "V01.tis", "sub/TILES.TIS", "./sub/tiles.tis"}) {
        SCOPED_TRACE(name);
        const RunResult run = Export(dir, std::string(name) + " other.png");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadBytes(dir.File("other.png")), exact);
        std::filesystem::remove(dir.File("other.png"));
    }
    // The folder part is taken as given.
    const RunResult run = Export(dir, "SUB/tiles.tis other.png");
    EXPECT_EQ(run.status, 8);
    EXPECT_NE(run.err.find("SUB/tiles.tis: cannot be opened (No such file or directory)"),
              std::string::npos)
        << run.err;
}

TEST(TisExportRun, SuffixIsMatchedWithoutRegardToCase) {
    const std::vector<uint8_t> set = ConvertedSet(9);
    struct Case {
        std::string output;
        bool png;
    };
    const Case cases[] = {{"a.pcx", false}, {"b.PCX", false}, {"c.PcX", false},
                          {"d.png", true},  {"e.PNG", true},  {"f.pNg", true}};
    ScratchDir dir;
    WriteBytes(dir.File("V01.TIS"), set);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const RunResult run = Export(dir, "V01.TIS " + c.output);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<uint8_t> bytes = ReadBytes(dir.File(c.output));
        ASSERT_GE(bytes.size(), 8u);
        if (c.png) {
            EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
        } else {
            EXPECT_EQ(bytes[0], 10);
            EXPECT_EQ(bytes[65], 4);
        }
    }
}

// File managers name a thumbnail as they like: with --size the output is a
// PNG fitting the size, whatever its name says.
TEST(TisExportRun, ThumbnailIsAPngWhateverItsName) {
    ScratchDir dir;
    WriteBytes(dir.File("V01.TIS"), ConvertedSet(9));
    for (const char* output : {"thumb", "thumb.pcx", "thumb.tmp", "THUMB.PNG"}) {
        SCOPED_TRACE(output);
        const RunResult run = Export(dir, std::string("--size 16 V01.TIS ") + output);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<uint8_t> bytes = ReadBytes(dir.File(output));
        ASSERT_GE(bytes.size(), 24u);
        EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
        // The size in the first chunk, IHDR, big-endian.
        const auto word = [&](size_t at) {
            return bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
        };
        EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
        EXPECT_EQ(word(16), 16);
        EXPECT_EQ(word(20), 12);
    }
}

TEST(TisExportRun, WriteErrorIsReportedAndThePartialPictureRemoved) {
    ScratchDir dir;
    WriteBytes(dir.File("V01.TIS"), ConvertedSet(10));
    // A few KiB: less than either picture needs.
    for (const char* output : {"OUT.pcx", "OUT.png"}) {
        SCOPED_TRACE(output);
        const RunResult run = RunProcess(
            dir.path(),
            std::string("trap '' XFSZ; ulimit -f 2; ") + TISEXPORT_PATH + " V01.TIS " + output, "");
        EXPECT_EQ(run.status, 8) << run.err;
        EXPECT_NE(run.err.find(std::string(output) + ": cannot be written (File too large)"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(Exists(dir.File(output)));
    }
}

// The thumbnailer's file is its own: a picture that did not fit is cut back
// to nothing, and the file stays for the thumbnailer to find empty.
TEST(TisExportRun, WriteErrorIntoAnEmptyFileCutsItBackToNothing) {
    ScratchDir dir;
    WriteBytes(dir.File("V01.TIS"), ConvertedSet(10));
    WriteBytes(dir.File("OUT.png"), {});
    const RunResult run = RunProcess(dir.path(),
                                     std::string("trap '' XFSZ; ulimit -f 2; ") + TISEXPORT_PATH +
                                         " --into-empty V01.TIS OUT.png",
                                     "");
    EXPECT_EQ(run.status, 8) << run.err;
    EXPECT_NE(run.err.find("OUT.png: cannot be written (File too large)"), std::string::npos)
        << run.err;
    ASSERT_TRUE(Exists(dir.File("OUT.png")));
    EXPECT_TRUE(ReadBytes(dir.File("OUT.png")).empty());
}

// A file system may report a failed write only when the file is closed:
// the picture is then no more whole than after a failed write.
TEST(TisExportRun, WriteErrorAtCloseIsReportedAndThePictureUndone) {
    struct Case {
        const char* name;
        const char* options;
        bool stays_empty;  // else removed
    };
    const Case cases[] = {
        {"a new file", "", false},
        {"an empty file of our own", "--into-empty", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteBytes(dir.File("V01.TIS"), ConvertedSet(10));
        if (c.stays_empty) WriteBytes(dir.File("OUT.png"), {});
        const RunResult run = RunProcess(
            dir.path(),
            std::string("ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=") +
                LATE_WRITE_ERROR_PATH + " " + TISEXPORT_PATH + " " + c.options + " V01.TIS OUT.png",
            "");
        EXPECT_EQ(run.status, 8) << run.err;
        EXPECT_NE(run.err.find("OUT.png: cannot be written (Input/output error)"),
                  std::string::npos)
            << run.err;
        if (c.stays_empty) {
            ASSERT_TRUE(Exists(dir.File("OUT.png")));
            EXPECT_EQ(ReadBytes(dir.File("OUT.png")).size(), 0u);
        } else {
            EXPECT_FALSE(Exists(dir.File("OUT.png")));
        }
    }
}

// A set to export, and a folder of its own for the picture, out/OUT.png;
// for --into-empty, the empty file a thumbnailer makes there first.
struct SignalRun {
    ScratchDir dir;
    std::vector<std::string> command;
    SignalRun(const std::vector<uint8_t>& set, bool into_empty) {
        WriteBytes(dir.File("V01.TIS"), set);
        std::filesystem::create_directory(dir.File("out"));
        if (into_empty) {
            WriteBytes(dir.File("out/OUT.png"), {});
            command = {TISEXPORT_PATH, "--size", "128", "--into-empty", "V01.TIS", "out/OUT.png"};
        } else {
            command = {TISEXPORT_PATH, "V01.TIS", "out/OUT.png"};
        }
    }
};

// Held at its open of the picture's file, where the signals wait until the
// file is marked as unfinished (created, or opened and found empty and
// ours), or inside the picture's one write.
std::vector<SignalHold> PictureHolds(const std::vector<uint8_t>& set, bool into_empty) {
    return {
        {"at the picture's open",
         [set, into_empty](int signal_number) {
             const SignalRun run(set, into_empty);
             return SignalAtAnOpen(
                 run.dir.File("out"), true, run.dir.File("out/OUT.png"),
                 [&run] { return SpawnAsAShellWould(run.dir.path(), run.command); }, signal_number);
         }},
        {"inside the picture's write",
         [set, into_empty](int signal_number) {
             const SignalRun run(set, into_empty);
             return SignalInsideAWrite(run.dir.path(), run.dir.File("out/OUT.png"), 1, run.command,
                                       "", {}, signal_number);
         }},
    };
}

// A picture a signal interrupts would pass for a whole one: it goes with
// the run, which ends as that signal ends a program.
TEST(TisExportRun, AnEndingSignalWhileThePictureIsWrittenRemovesIt) {
    ExpectEveryEndingSignalTakesTheOutputAlong(PictureHolds(ConvertedSet(10), false));
}

// The thumbnailer's file is its own, and it reads the thumbnail back from
// it: a run a signal ends leaves it there, cut back to nothing.
TEST(TisExportRun, AnEndingSignalWhileWritingIntoAnEmptyFileCutsItBackToNothing) {
    ExpectEveryEndingSignalTakesTheOutputAlong(PictureHolds(ConvertedSet(10), true),
                                               LeftBehind::kEmptyFile);
}

}  // namespace
