// The picture writers against decoders we did not write: netpbm's pcxtoppm
// for the PCX files, libpng's reader for the PNG files.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "export/pcx_writer.h"
#include "export/picture.h"
#include "export/png_writer.h"
#include "support/pictures.h"
#include "support/process.h"
#include "tests/support/gcc12.h"

namespace {

using namespace test_support;
using tileset::PaletteLevels;
using tisexport::EncodePcx;
using tisexport::EncodePng;
using tisexport::kPictureHeight;
using tisexport::kPictureWidth;
using tisexport::Picture;
using tisexport::WidenLevel;

// Levels chosen so that every widened colour differs from every other and a
// swapped channel or index shows.
constexpr PaletteLevels kPalette[16] = {
    {0, 0, 0},   {1, 2, 3},    {63, 32, 0},  {10, 50, 20}, {62, 63, 61}, {31, 32, 33},
    {5, 40, 60}, {48, 48, 48}, {32, 0, 32},  {0, 40, 60},  {16, 63, 32}, {55, 25, 5},
    {3, 6, 12},  {61, 26, 59}, {45, 35, 24}, {63, 63, 63},
};

// Builds the shared fixture on the heap, since the picture carries its 307,200 pixels inside
// itself, too much to put on the stack lightly. Pixels are row-major: (x, y) sits at y * 640 + x,
// so (0, 1) is entry 640. Tests that need special pixels overwrite them before encoding.
std::unique_ptr<Picture> PatternedPicture() {
    auto picture = std::make_unique<Picture>();
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            picture->pixels[y * kPictureWidth + x] = PatternIndex(x, y);
        }
    }
    std::copy(std::begin(kPalette), std::end(kPalette), picture->palette);
    return picture;
}

TEST(WidenLevel, SpreadsSixBitsOverEightAndShiftsBack) {
    struct Case {
        int level;
        int widened;
    };
    // The widened value is the level shifted up two bits, with its top two bits repeated at the
    // bottom. Level 21 (010101) gives 84 + 1 = 85, and 62 gives 248 + 3 = 251, so 0 and 63 reach
    // exactly 0 and 255.
    const Case cases[] = {{0, 0},    {1, 4},    {2, 8},    {21, 85}, {31, 125},
                          {32, 130}, {42, 170}, {62, 251}, {63, 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(WidenLevel(static_cast<uint8_t>(c.level)), c.widened) << "level " << c.level;
    }
    // What the converter does to a header level must give the set's level back.
    for (int level = 0; level <= 63; ++level) {
        // The shift drops the two repeated bits again: 32 widens to 130, and 130 >> 2 is 32.
        EXPECT_EQ(WidenLevel(static_cast<uint8_t>(level)) >> 2, level) << "level " << level;
    }
}

// Decodes run-length codes; false when a run reaches past `count` bytes.
bool DecodeRuns(const std::vector<uint8_t>& code, size_t* at, int count,
                std::vector<uint8_t>* out) {
    // Counts decoded bytes, not codes. The caller keeps `at` between calls, so successive calls
    // walk through one stream, and a count of 0 succeeds without reading.
    int stored = 0;
    while (stored < count) {
        if (*at >= code.size()) return false;
        const uint8_t b = code[(*at)++];
        int n = 1;
        uint8_t value = b;
        // The two top bits mark a run and the low six hold its length: 0xD1 is a run of 17. A bare
        // value of 0xC0 or more would look like a run header, so it has to be written as a run of
        // one.
        if (b >= 0xC0) {
            if (*at >= code.size()) return false;
            n = b & 63;
            value = code[(*at)++];
        }
        stored += n;
        // Tested before the insert, so `out` never grows past `count`. With 63 of 80 bytes stored,
        // a run of 17 fits exactly and one of 18 fails.
        if (stored > count) return false;
        out->insert(out->end(), n, value);
    }
    return true;
}

TEST(PcxRuns, EachCaseCodesAsExpectedAndDecodesBack) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> expected;  // empty: only the length below is checked
        size_t code_bytes;
    };
    // 37 is odd, so the 80 values are all different and no two neighbours form a run. Some lie
    // above 0xBF, such as 6 * 37 = 222, and need a run of one.
    std::vector<uint8_t> mixed;
    for (int i = 0; i < 80; ++i) mixed.push_back(static_cast<uint8_t>(i * 37 % 256));
    // Six bits hold at most 63, which is where the long runs split. 80 zeros become 63 + 17,
    // headers 0xFF and 0xD1. The 64th 0xAA is left alone and, being below 0xC0, stands as itself.
    const Case cases[] = {
        {"lone low byte is itself", {0x3F}, {0x3F}, 1},
        {"lone 0xBF is itself", {0xBF}, {0xBF}, 1},
        {"lone 0xC0 needs a run of one", {0xC0}, {0xC1, 0xC0}, 2},
        {"lone 0xFF needs a run of one", {0xFF}, {0xC1, 0xFF}, 2},
        {"pair is a run of two", {7, 7}, {0xC2, 7}, 2},
        {"run of 63 is one code", std::vector<uint8_t>(63, 0xAA), {0xFF, 0xAA}, 2},
        {"run of 64 is split", std::vector<uint8_t>(64, 0xAA), {0xFF, 0xAA, 0xAA}, 3},
        {"run of 80 zeros", std::vector<uint8_t>(80, 0), {0xFF, 0, 0xD1, 0}, 4},
        {"neighbours differ", {1, 2, 2, 3}, {1, 0xC2, 2, 3}, 4},
        {"mixed bytes", mixed, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> code;
        tisexport::AppendPcxRuns(c.bytes.data(), static_cast<int>(c.bytes.size()), &code);
        // The mixed row gives no expected codes and relies on the round trip below.
        if (!c.expected.empty()) {
            EXPECT_EQ(code, c.expected);
        }
        size_t at = 0;
        std::vector<uint8_t> decoded;
        ASSERT_TRUE(DecodeRuns(code, &at, static_cast<int>(c.bytes.size()), &decoded));
        // Decoding stops once the count is reached, so surplus codes at the end would show only
        // here.
        EXPECT_EQ(at, code.size()) << "codes left over";
        EXPECT_EQ(decoded, c.bytes);
    }
}

TEST(PcxWriter, HeaderHoldsTheLayoutAndTheWidenedPalette) {
    const auto picture = PatternedPicture();
    const std::vector<uint8_t> pcx = EncodePcx(picture.get());
    // Must stop the test on failure, because the checks below index the header directly.
    ASSERT_GE(pcx.size(), 128u);
    // Words are stored low byte first: 639 is 0x027F, held as 0x7F then 0x02.
    auto word = [&](int at) { return pcx[at] | pcx[at + 1] << 8; };
    EXPECT_EQ(pcx[0], 10);
    EXPECT_EQ(pcx[2], 1) << "run-length encoded";
    EXPECT_EQ(pcx[3], 1) << "one bit per plane";
    EXPECT_EQ(word(4), 0);
    EXPECT_EQ(word(6), 0);
    // The window's corners are inclusive, so a width of 640 ends at 639 and a height of 480 at
    // 479.
    EXPECT_EQ(word(8), 639);
    EXPECT_EQ(word(10), 479);
    EXPECT_EQ(pcx[65], 4);
    // One bit per pixel in each plane: 640 / 8 = 80 bytes a plane line.
    EXPECT_EQ(word(66), 80);
    // Sixteen red, green, blue triples fill bytes 16 to 63, directly before the fields that
    // follow.
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE("colour " + std::to_string(i));
        EXPECT_EQ(pcx[16 + 3 * i], WidenLevel(kPalette[i].red));
        EXPECT_EQ(pcx[17 + 3 * i], WidenLevel(kPalette[i].green));
        EXPECT_EQ(pcx[18 + 3 * i], WidenLevel(kPalette[i].blue));
    }
}

TEST(PcxWriter, NoRunCrossesALineOrAPlane) {
    // Every line the same colour: a writer that ran on across the line end
    // would join them.
    struct Case {
        const char* name;
        uint8_t colour;
    };
    // Bit p of the colour fills plane p. Colour 5 is binary 0101, so planes 0 and 2 are all 0xFF
    // and planes 1 and 3 all zero. Colours 15 and 0 make neighbouring planes equal, which is where
    // a run would most easily be carried over.
    const Case cases[] = {
        {"colour 15 (all plane bytes 0xFF)", 15}, {"colour 0", 0}, {"colour 5", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = PatternedPicture();
        std::fill(std::begin(picture->pixels), std::end(picture->pixels), c.colour);
        const std::vector<uint8_t> pcx = EncodePcx(picture.get());
        // The codes start right after the 128-byte header, and `at` then moves on through all 480
        // * 4 plane lines.
        size_t at = 128;
        for (int y = 0; y < kPictureHeight; ++y) {
            for (int plane = 0; plane < 4; ++plane) {
                std::vector<uint8_t> bytes;
                // Asking for exactly 80 bytes is what catches a crossing run: two joined runs of
                // 63 make 126, which passes 80, and DecodeRuns returns false.
                ASSERT_TRUE(DecodeRuns(pcx, &at, 80, &bytes)) << "line " << y << " plane " << plane;
                const uint8_t expected = (c.colour >> plane & 1) ? 0xFF : 0x00;
                ASSERT_EQ(bytes, std::vector<uint8_t>(80, expected)) << "line " << y;
            }
        }
        EXPECT_EQ(at, pcx.size()) << "bytes after the last line";
    }
}

// Brings a 6-bit palette entry to the 8-bit form that the outside decoders report, so the two can
// be compared whole.
Rgb8 Widened(PaletteLevels colour) {
    return {WidenLevel(colour.red), WidenLevel(colour.green), WidenLevel(colour.blue)};
}

GCC12_FALSE_BOUNDS_BEGIN  // std::string's operator+ below: see gcc12.h
TEST(PcxWriter, NetpbmDecodesEveryPixel) {
    ScratchDir dir;
    const auto picture = PatternedPicture();
    // Pixels just inside and outside the byte and line edges.
    picture->pixels[0] = 15;
    picture->pixels[7] = 1;
    picture->pixels[8] = 2;
    picture->pixels[639] = 3;
    picture->pixels[640] = 4;
    picture->pixels[480 * 640 - 1] = 9;
    WriteBytes(dir.File("pic.pcx"), EncodePcx(picture.get()));
    const std::string command = std::string(PCXTOPPM_PATH) + " " + Quote(dir.File("pic.pcx")) +
                                " >" + Quote(dir.File("pic.ppm")) + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<uint8_t> ppm = ReadBytes(dir.File("pic.ppm"));
    const std::string header = "P6\n640 480\n255\n";
    // 15 header bytes and 921,600 colour bytes. An exact size here keeps the header comparison and
    // the pixel loop within the buffer.
    ASSERT_EQ(ppm.size(), header.size() + 640 * 480 * 3);
    ASSERT_EQ(std::string(ppm.begin(), ppm.begin() + header.size()), header);
    for (int i = 0; i < 640 * 480; ++i) {
        const uint8_t* p = ppm.data() + header.size() + 3 * i;
        const Rgb8 expected = Widened(kPalette[picture->pixels[i]]);
        // Asserted rather than expected, so a wrong picture reports its first bad pixel and not up
        // to 307,200 of them.
        ASSERT_EQ((Rgb8{p[0], p[1], p[2]}), expected)
            << "pixel (" << i % 640 << ", " << i / 640 << ")";
    }
}
GCC12_FALSE_BOUNDS_END

TEST(PngWriter, IndexedPictureWithTheWidenedPalette) {
    const auto picture = PatternedPicture();
    picture->pixels[0] = 15;
    picture->pixels[1] = 1;
    picture->pixels[639] = 3;
    picture->pixels[640] = 4;
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(picture.get(), &png, &error)) << error;
    const PngImage read = DecodePng(png);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, 480);
    EXPECT_EQ(read.colour_type, PNG_COLOR_TYPE_PALETTE);
    // The exact count matters twice: the palette must have no spare entries, and the loop below
    // indexes all 16.
    ASSERT_EQ(read.palette.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(read.palette[i], Widened(kPalette[i])) << "colour " << i;
    }
    ASSERT_EQ(read.indices.size(), 640u * 480u);
    // Compares indices, not colours, so pixels must keep their palette numbers and not merely look
    // right.
    for (int i = 0; i < 640 * 480; ++i) {
        ASSERT_EQ(read.indices[i], picture->pixels[i])
            << "pixel (" << i % 640 << ", " << i / 640 << ")";
    }
}

}  // namespace
