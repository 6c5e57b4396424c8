// Thumbnails: the size that fits, the mean colour of each block, and the PNG
// read back by libpng.
#include "export/thumbnail.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using tisexport::EncodeThumbnailPng;
using tisexport::Picture;
using tisexport::ScaleToFit;
using tisexport::Thumbnail;

TEST(Thumbnail, FitsTheSizeAskedForInThePicturesShape) {
    struct Case {
        int size, width, height;
    };
    constexpr Case kCases[] = {
        {128, 128, 96},  {256, 256, 192}, {1, 1, 1},        {3, 3, 2},
        {639, 639, 479}, {640, 640, 480}, {1000, 640, 480},
    };
    auto picture = std::make_unique<Picture>();
    for (const Case& c : kCases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        const Thumbnail thumbnail = ScaleToFit(picture.get(), c.size);
        EXPECT_EQ(thumbnail.width, c.width);
        EXPECT_EQ(thumbnail.height, c.height);
        EXPECT_EQ(thumbnail.rgb.size(), size_t(c.width) * c.height * 3);
    }
}

// Left half red, right half blue, except a band of alternating red and black
// columns at the top: each thumbnail pixel is the mean of its block.
std::unique_ptr<Picture> Halves() {
    auto picture = std::make_unique<Picture>();
    picture->palette[1] = {63, 0, 0};
    picture->palette[2] = {0, 0, 63};
    picture->palette[3] = {0, 0, 0};
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            uint8_t index = x < 320 ? 1 : 2;
            if (y < 160) index = x % 2 == 0 ? 1 : 3;
            picture->pixels[y * 640 + x] = index;
        }
    }
    return picture;
}

TEST(Thumbnail, EachPixelIsTheMeanColourOfItsBlock) {
    const auto picture = Halves();
    // 4 x 3: blocks of 160 x 160 pixels.
    const Thumbnail thumbnail = ScaleToFit(picture.get(), 4);
    ASSERT_EQ(thumbnail.width, 4);
    ASSERT_EQ(thumbnail.height, 3);
    struct Expected {
        int x, y;
        uint8_t r, g, b;
    };
    constexpr Expected kPixels[] = {
        {0, 0, 128, 0, 0}, {3, 0, 128, 0, 0},  // half red, half black: 127.5 rounds up
        {0, 1, 255, 0, 0}, {1, 2, 255, 0, 0},  // left: red
        {2, 1, 0, 0, 255}, {3, 2, 0, 0, 255},  // right: blue
    };
    for (const Expected& e : kPixels) {
        SCOPED_TRACE("pixel " + std::to_string(e.x) + ", " + std::to_string(e.y));
        const uint8_t* rgb = &thumbnail.rgb[(size_t(e.y) * thumbnail.width + e.x) * 3];
        EXPECT_EQ(rgb[0], e.r);
        EXPECT_EQ(rgb[1], e.g);
        EXPECT_EQ(rgb[2], e.b);
    }
}

TEST(Thumbnail, ThePngHoldsThePixels) {
    const auto picture = Halves();
    const Thumbnail thumbnail = ScaleToFit(picture.get(), 64);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(EncodeThumbnailPng(&thumbnail, &bytes, &error)) << error;

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 48u);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> read(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr), 0);
    EXPECT_EQ(read, thumbnail.rgb);
}

}  // namespace
