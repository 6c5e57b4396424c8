#include "run_support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>

namespace viewer_run {

using testing_support::Quote;
using testing_support::ReadBytes;
using testing_support::RunIn;
using testing_support::WriteBytes;

namespace {

Picture Make(const std::array<Rgb8, 16>& colours, uint8_t (*pixel)(int x, int y)) {
    Picture picture{colours, std::vector<uint8_t>(640 * 480)};
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) picture.pixels[y * 640 + x] = pixel(x, y);
    }
    return picture;
}

}  // namespace

Picture FirstPicture() {
    // Levels differ in their top six bits, so no two colours meet in the set.
    constexpr std::array<Rgb8, 16> colours = {{
        {0, 0, 0},
        {3, 4, 252},
        {255, 128, 64},
        {16, 200, 40},
        {252, 255, 3},
        {100, 20, 180},
        {40, 60, 80},
        {200, 200, 200},
        {128, 0, 128},
        {0, 160, 240},
        {64, 255, 128},
        {220, 100, 20},
        {12, 24, 48},
        {244, 104, 236},
        {180, 140, 96},
        {255, 255, 255},
    }};
    return Make(colours, [](int x, int y) {
        return static_cast<uint8_t>((x / 3 + y / 5 + (x * y) % 7) % 16);
    });
}

Picture SecondPicture() {
    constexpr std::array<Rgb8, 16> colours = {{
        {252, 252, 252},
        {8, 248, 120},
        {240, 16, 16},
        {20, 40, 200},
        {120, 120, 0},
        {0, 96, 96},
        {160, 60, 220},
        {88, 88, 88},
        {252, 180, 200},
        {36, 16, 4},
        {200, 252, 60},
        {60, 200, 252},
        {140, 76, 28},
        {24, 120, 60},
        {232, 232, 120},
        {4, 8, 12},
    }};
    return Make(colours, [](int x, int y) {
        return static_cast<uint8_t>(((x * 5 + y * 3) / 7 + (x / 11) * (y / 13)) % 16);
    });
}

Rgb8 AsShown(Rgb8 colour) {
    auto level = [](uint8_t c8) { return static_cast<uint8_t>(((c8 >> 2) * 255 + 31) / 63); };
    return {level(colour.r), level(colour.g), level(colour.b)};
}

std::string MakeSet(const ScratchDir& dir, const Picture& picture, const std::string& stem,
                    const std::string& set_name) {
    std::vector<uint8_t> ppm;
    const std::string header = "P6\n640 480\n255\n";
    ppm.insert(ppm.end(), header.begin(), header.end());
    for (uint8_t index : picture.pixels) {
        const Rgb8 c = picture.colours[index];
        ppm.insert(ppm.end(), {c.r, c.g, c.b});
    }
    const std::string ppm_path = dir.File(stem + ".ppm");
    WriteBytes(ppm_path, ppm);
    const std::string encode = std::string(PPMTOPCX_PATH) + " " + Quote(ppm_path) + " >" +
                               Quote(dir.File(stem + ".PCX")) + " 2>/dev/null";
    EXPECT_EQ(std::system(encode.c_str()), 0);
    std::remove(ppm_path.c_str());

    const RunResult run =
        RunIn(dir.path(), std::string("env DOSPC_HEADLESS=1 ") + SLABRIX_PATH + " " + stem,
              set_name + "\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string marker = "Combining tiles into file ";
    const size_t at = run.out.find(marker);
    if (at == std::string::npos) return "";
    return run.out.substr(at + marker.size(), 7);
}

RunResult View(const ScratchDir& dir, const std::string& script, const std::string& environment) {
    WriteBytes(dir.File("script.txt"), std::vector<uint8_t>(script.begin(), script.end()));
    return RunIn(dir.path(),
                 "env DOSPC_HEADLESS=1 DOSPC_SCRIPT=script.txt DOSPC_SCREENSHOT=last.png " +
                     environment + " " + TILVANE_PATH,
                 "");
}

Screenshot ReadScreenshot(const std::string& path) {
    Screenshot shot;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return shot;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_set_packing(png);
        const int width = static_cast<int>(png_get_image_width(png, info));
        const int height = static_cast<int>(png_get_image_height(png, info));
        png_colorp plte = nullptr;
        int entries = 0;
        if (png_get_PLTE(png, info, &plte, &entries) != 0) {
            for (int i = 0; i < entries && i < 16; ++i) {
                shot.palette[i] = {plte[i].red, plte[i].green, plte[i].blue};
            }
        }
        png_read_update_info(png, info);
        if (width == 640 && height == 480) {
            shot.indices.resize(640 * 480);
            std::vector<png_bytep> rows(480);
            for (int y = 0; y < 480; ++y) rows[y] = shot.indices.data() + y * 640;
            png_read_image(png, rows.data());
            shot.ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return shot;
}

}  // namespace viewer_run
