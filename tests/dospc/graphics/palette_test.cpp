// Palette binding, background colour, screen generation and PNG screenshots.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/dospc/graphics/screen_fixture.h"
#include "tests/support/scratch.h"

namespace dospc {

// Both operators stand in namespace dospc, outside the unnamed namespace, so that lookup by
// argument type finds them when EXPECT_EQ compares two Rgb6 values and prints them on a mismatch.
bool operator==(const Rgb6& a, const Rgb6& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
std::ostream& operator<<(std::ostream& out, const Rgb6& c) {
    // Widening to int makes a level print as a number; a byte-sized level would otherwise go out
    // as a character.
    return out << "(" << int{c.red} << "," << int{c.green} << "," << int{c.blue} << ")";
}

namespace testing {
namespace {

using Palette = VgaScreen;

// The table is indexed by colour index and gives levels from 0 to 63, where 21 is a third and 42
// two thirds of full. Brown breaks the pattern of the dark colours: its green is 21, not 42.
constexpr std::array<Rgb6, 16> kEgaColours = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},  // brown: register 20
    {42, 42, 42},
    {21, 21, 21},  // dark grey: register 56
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

TEST_F(Palette, DefaultsAreTheSixteenEgaColours) {
    for (int index = 0; index < 16; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(ShownColour(index), kEgaColours[index]);
    }
}

// A colour is found in two steps: the index selects a register, and the register holds the levels.
// setpalette changes the first step, setrgbpalette the second, and the test moves them
// independently.
TEST_F(Palette, SetpaletteBindsAnIndexToARegister) {
    // The register gets its levels before any index is bound to it, so the later binding has to
    // pick up what is already stored there.
    setrgbpalette(200, 1, 2, 3);
    setpalette(BROWN, 200);
    EXPECT_EQ(ShownColour(BROWN), (Rgb6{1, 2, 3}));
    for (int index = 0; index < 16; ++index) {
        if (index != BROWN) {
            EXPECT_EQ(ShownColour(index), kEgaColours[index]) << index;
        }
    }

    // Binding brown to register 6 shows that register's EGA default (2/3
    // red and green) until the register itself is set.
    setpalette(BROWN, 6);
    EXPECT_EQ(ShownColour(BROWN), (Rgb6{42, 42, 0}));
    // Brown is already bound to register 6, so the new levels must show without another call to
    // setpalette.
    setrgbpalette(6, 10, 20, 30);
    EXPECT_EQ(ShownColour(BROWN), (Rgb6{10, 20, 30}));
    // Register 20 still holds brown; nothing bound to it shows it any more.
    setpalette(DARKGRAY, 20);
    EXPECT_EQ(ShownColour(DARKGRAY), (Rgb6{42, 21, 0}));
}

TEST_F(Palette, RgbLevelsAreMaskedToSixBits) {
    // WHITE is 15, so this is register 63. Of each level the low six bits remain: 74 becomes 10,
    // 255 becomes 63, and 63 stays as it is.
    setrgbpalette(WHITE + 48, 64 + 10, 255, 63);  // register 63 holds white
    EXPECT_EQ(ShownColour(WHITE), (Rgb6{10, 63, 63}));
}

TEST_F(Palette, BackgroundShowsIndexZeroInAnotherIndexsColour) {
    putpixel(5, 5, 0);
    setbkcolor(CYAN);
    EXPECT_EQ(getbkcolor(), CYAN);
    EXPECT_EQ(ShownColour(0), kEgaColours[CYAN]);
    EXPECT_EQ(ShownColour(CYAN), kEgaColours[CYAN]);
    EXPECT_EQ(At(5, 5), 0);     // the pixels keep their index
    // The register changes after setbkcolor was called. Index 0 must follow it, so the background
    // has to be looked up through cyan's register, not kept as a copy of the colour cyan had at
    // the time.
    setrgbpalette(3, 7, 8, 9);  // cyan's register
    EXPECT_EQ(ShownColour(0), (Rgb6{7, 8, 9}));
    setbkcolor(BLACK);
    EXPECT_EQ(ShownColour(0), kEgaColours[BLACK]);
}

TEST_F(Palette, InitgraphRestoresTheDefaultPalette) {
    // The three calls alter three separate pieces of state, a register's levels, an index's
    // binding and the background, and initgraph has to reset them all.
    setrgbpalette(1, 63, 63, 63);
    setpalette(2, 40);
    setbkcolor(RED);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    EXPECT_EQ(getbkcolor(), 0);
    for (int index = 0; index < 16; ++index) EXPECT_EQ(ShownColour(index), kEgaColours[index]);
}

TEST_F(Palette, GenerationRisesOnEveryVisibleChange) {
    struct Case {
        const char* name;
        void (*change)();
    };
    // The cases share one screen and run in this order. setpalette binds index 4 to register 9,
    // which makes the setrgbpalette case after it change a register that is on show.
    const Case cases[] = {
        {"putpixel", [] { putpixel(1, 1, 3); }},
        {"line", [] { line(0, 0, 5, 5); }},
        {"bar", [] { bar(0, 0, 5, 5); }},
        {"putimage",
         [] {
             static uint8_t image[10] = {0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0};
             putimage(3, 3, image, COPY_PUT);
         }},
        {"cleardevice", [] { cleardevice(); }},
        {"setpalette", [] { setpalette(4, 9); }},
        {"setrgbpalette", [] { setrgbpalette(9, 1, 1, 1); }},
        {"setbkcolor", [] { setbkcolor(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is read anew for each case, and the check asks just for a rise, so a call
        // may advance it by more than one.
        const uint64_t before = ScreenGeneration();
        c.change();
        EXPECT_GT(ScreenGeneration(), before);
    }
}

// ---- Screenshots ------------------------------------------------------------

struct PngRead {
    // No PNG colour type is -1, so a header that was not read cannot pass for an indexed image.
    int colour_type = -1;
    int bit_depth = 0;
    std::vector<std::array<uint8_t, 3>> palette;
    std::vector<uint8_t> indices;  // one byte per pixel
    uint32_t width = 0, height = 0;
};

// Reads an indexed PNG with libpng, unpacking sub-byte pixels to bytes.
bool ReadPng(const std::string& path, PngRead* out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, and the png_error call below takes the same way.
    // The file and both structs are set before this point and not reassigned afterwards, so the
    // cleanup can rely on them. After a failure `out` may be partly filled.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->colour_type = png_get_color_type(png, info);
    out->bit_depth = png_get_bit_depth(png, info);  // as stored, before unpacking
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) != 0) {
        for (int i = 0; i < count; ++i) {
            out->palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
        }
    }
    // Unpacking changes the row size that libpng reports, but not before png_read_update_info has
    // run. At 4 bits a pixel, a row of 640 pixels grows from 320 bytes to 640.
    png_set_packing(png);
    png_read_update_info(png, info);
    // The buffer below reserves `width` bytes for a row. Any other row size, such as that of an
    // RGB image, would make png_read_row write past its row, so it is turned into a read error.
    if (png_get_rowbytes(png, info) != out->width) png_error(png, "not one byte a pixel");
    out->indices.resize(size_t{out->width} * out->height);
    for (uint32_t y = 0; y < out->height; ++y) {
        png_read_row(png, out->indices.data() + size_t{y} * out->width, nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

class Screenshot : public VgaScreen {
   protected:
    // The screen is opened before the scratch directory is made, and TearDown releases the two in
    // reverse order.
    void SetUp() override {
        VgaScreen::SetUp();
        scratch_ = std::make_unique<test_support::ScratchDir>("dospc_gfx");
        dir_ = scratch_->path();
    }
    void TearDown() override {
        scratch_.reset();
        VgaScreen::TearDown();
    }
    std::unique_ptr<test_support::ScratchDir> scratch_;
    std::filesystem::path dir_;
};

TEST_F(Screenshot, IndexedPngHoldsIndicesAndShownColours) {
    Scribble(0, 0, kScreenWidth - 1, kScreenHeight - 1);
    // Levels 0, 1, 21, 42, 62, 63 scale to 0, 4, 85, 170, 251, 255.
    setrgbpalette(63, 1, 21, 62);  // white's register
    // By default light red, index 12, shows register 60. Binding it to register 12 makes the
    // levels set on the next line the ones it shows.
    setpalette(LIGHTRED, LIGHTRED);
    setrgbpalette(LIGHTRED, 63, 0, 42);
    setbkcolor(BLUE);  // index 0 shown as blue (0, 0, 42)

    const std::string path = (dir_ / "shot.png").string();
    std::string error;
    ASSERT_TRUE(SaveScreenshot(path.c_str(), &error)) << error;

    PngRead png;
    ASSERT_TRUE(ReadPng(path, &png));
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bit_depth, 4);  // 16 colours: two pixels a byte
    ASSERT_EQ(png.width, static_cast<uint32_t>(kScreenWidth));
    ASSERT_EQ(png.height, static_cast<uint32_t>(kScreenHeight));
    ASSERT_EQ(png.palette.size(), 16u);
    // Three entries differ from the defaults: 0 repeats blue because of the background, 12 is (63,
    // 0, 42) widened to (255, 0, 170), and 15 is (1, 21, 62) widened to (4, 85, 251).
    const std::array<uint8_t, 3> expected[16] = {
        {0, 0, 170},   {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
        {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
        {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
        {255, 0, 170}, {255, 85, 255}, {255, 255, 85}, {4, 85, 251},
    };
    for (int i = 0; i < 16; ++i) EXPECT_EQ(png.palette[i], expected[i]) << i;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            // Entries 0 and 1 have the same colour here, so comparing indices catches a writer
            // that merges them. ASSERT stops at the first wrong pixel instead of reporting up to
            // 307,200.
            ASSERT_EQ(png.indices[y * kScreenWidth + x], Scribbled(x, y)) << x << "," << y;
        }
    }
}

TEST_F(Screenshot, UnwritablePathFailsWithAMessage) {
    // The directory `missing` is not created, so the file cannot be opened for writing.
    const std::string path = (dir_ / "missing" / "shot.png").string();
    std::string error;
    EXPECT_FALSE(SaveScreenshot(path.c_str(), &error));
    EXPECT_NE(error.find("shot.png"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(SaveScreenshot(path.c_str()));  // no message slot: still just false
}

TEST_F(Screenshot, ScreenKeepsItsPictureAfterClosegraph) {
    putpixel(10, 10, YELLOW);
    closegraph();
    const std::string path = (dir_ / "after.png").string();
    ASSERT_TRUE(SaveScreenshot(path.c_str()));
    PngRead png;
    ASSERT_TRUE(ReadPng(path, &png));
    EXPECT_EQ(png.indices[10 * kScreenWidth + 10], YELLOW);
}

}  // namespace
}  // namespace testing
}  // namespace dospc
