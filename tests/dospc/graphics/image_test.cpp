// getimage / putimage / imagesize against the planar image layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dospc/memory/memory.h"
#include "tests/dospc/graphics/screen_fixture.h"

namespace dospc::testing {
namespace {

using Images = VgaScreen;

constexpr uint8_t kGuard = 0xA5;

// Colour index of pixel (x, y) of an image, straight from the layout rule:
// bit n is bit 7 - x mod 8 of byte 4 + row * 4 * slice + (3 - n) * slice + x / 8.
int LayoutPixel(const std::vector<uint8_t>& image, int width, int x, int y) {
    const int slice = (width + 7) / 8;
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        const uint8_t byte = image[4 + y * 4 * slice + (3 - plane) * slice + x / 8];
        colour |= ((byte >> (7 - x % 8)) & 1) << plane;
    }
    return colour;
}

TEST_F(Images, ImagesizeFollowsTheLayout) {
    struct Case {
        int left, top, right, bottom;
        unsigned size;
    };
    const Case cases[] = {
        {296, 5, 339, 64, 1446},             // one tile, 44 x 60
        {0, 0, 0, 0, 1 * 4 * 1 + 6},         // one pixel
        {0, 0, 7, 0, 1 * 4 * 1 + 6},         // eight pixels fit one byte
        {0, 0, 8, 0, 2 * 4 * 1 + 6},         // the ninth needs another
        {0, 0, 639, 479, 80 * 4 * 480 + 6},  // whole screen, no 64 KiB cap
        {339, 64, 296, 5, 1446},             // corners in either order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top) + "," +
                     std::to_string(c.right) + "," + std::to_string(c.bottom));
        EXPECT_EQ(imagesize(c.left, c.top, c.right, c.bottom), c.size);
    }
}

TEST_F(Images, GetimageWritesTheBitFormulaForAnyWidth) {
    Scribble(0, 0, 120, 120);
    for (int width : {1, 7, 8, 9, 44}) {
        for (int height : {1, 3, 60}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            const int left = 13, top = 21;
            const unsigned size = imagesize(left, top, left + width - 1, top + height - 1);
            std::vector<uint8_t> image(size + 8, kGuard);
            getimage(left, top, left + width - 1, top + height - 1, image.data());

            EXPECT_EQ(image[0] | image[1] << 8, width - 1);
            EXPECT_EQ(image[2] | image[3] << 8, height - 1);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    ASSERT_EQ(LayoutPixel(image, width, x, y), Scribbled(left + x, top + y))
                        << x << "," << y;
                }
            }
            // Bits past the last pixel of each slice stay clear.
            const int slice = (width + 7) / 8;
            const uint8_t unused = static_cast<uint8_t>(0xFFu >> (width - 8 * (slice - 1)));
            for (int y = 0; y < height; ++y) {
                for (int plane = 0; plane < 4; ++plane) {
                    EXPECT_EQ(image[4 + y * 4 * slice + plane * slice + slice - 1] & unused, 0);
                }
            }
            EXPECT_EQ(image[size - 2], 0);
            EXPECT_EQ(image[size - 1], 0);
            for (unsigned i = size; i < image.size(); ++i) ASSERT_EQ(image[i], kGuard) << i;
        }
    }
}

TEST_F(Images, NineWideRowBytesWorkedByHand) {
    // Pixel 0 colour 6 (planes 2 and 1), pixel 8 colour 9 (planes 3 and 0).
    putpixel(0, 0, 6);
    putpixel(8, 0, 9);
    std::vector<uint8_t> image(imagesize(0, 0, 8, 0));
    getimage(0, 0, 8, 0, image.data());
    const std::vector<uint8_t> expected = {
        8,    0,    0, 0,  // width - 1, height - 1
        0x00, 0x80,        // plane 3
        0x80, 0x00,        // plane 2
        0x80, 0x00,        // plane 1
        0x00, 0x80,        // plane 0
        0,    0,           // tail
    };
    EXPECT_EQ(image, expected);
}

TEST_F(Images, PutimageCombinesEveryColourWithEachOperation) {
    // Source: 16 x 4 with every colour in every row, shifted per row.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 16; ++x) putpixel(x, y, (x + 5 * y) & 15);
    }
    std::vector<uint8_t> image(imagesize(0, 0, 15, 3));
    getimage(0, 0, 15, 3, image.data());
    auto source = [](int x, int y) { return (x + 5 * y) & 15; };
    auto background = [](int x, int y) { return (3 * x + 7 * y + 1) & 15; };

    struct Case {
        const char* name;
        int op;
        int (*combine)(int screen, int image);
    };
    const Case cases[] = {
        {"copy", COPY_PUT, [](int, int v) { return v; }},
        {"xor", XOR_PUT, [](int s, int v) { return s ^ v; }},
        {"or", OR_PUT, [](int s, int v) { return s | v; }},
        {"and", AND_PUT, [](int s, int v) { return s & v; }},
        {"not", NOT_PUT, [](int, int v) { return 15 - v; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 20; ++x) putpixel(100 + x, 200 + y, background(x, y));
        }
        putimage(101, 201, image.data(), c.op);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 20; ++x) {
                const bool covered = x >= 1 && x <= 16 && y >= 1 && y <= 4;
                const int want =
                    covered ? c.combine(background(x, y), source(x - 1, y - 1)) : background(x, y);
                ASSERT_EQ(At(100 + x, 200 + y), want) << x << "," << y;
            }
        }
    }
}

TEST_F(Images, CapturedAreaRoundTrips) {
    Scribble(0, 0, 60, 70);
    std::vector<uint8_t> image(imagesize(3, 4, 46, 63));
    getimage(3, 4, 46, 63, image.data());

    putimage(3, 4, image.data(), XOR_PUT);  // XOR over itself
    for (int y = 4; y <= 63; ++y) {
        for (int x = 3; x <= 46; ++x) ASSERT_EQ(At(x, y), 0) << x << "," << y;
    }
    cleardevice();
    putimage(3, 4, image.data(), COPY_PUT);
    for (int y = 0; y <= 70; ++y) {
        for (int x = 0; x <= 60; ++x) {
            const bool covered = x >= 3 && x <= 46 && y >= 4 && y <= 63;
            ASSERT_EQ(At(x, y), covered ? Scribbled(x, y) : 0) << x << "," << y;
        }
    }
}

TEST_F(Images, GetimageReadsOffScreenPixelsAsZero) {
    setfillstyle(SOLID_FILL, WHITE);
    bar(0, 0, 10, 10);
    std::vector<uint8_t> image(imagesize(-3, -2, 4, 1));
    getimage(-3, -2, 4, 1, image.data());
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool on_screen = x >= 3 && y >= 2;
            EXPECT_EQ(LayoutPixel(image, 8, x, y), on_screen ? WHITE : 0) << x << "," << y;
        }
    }
}

TEST_F(Images, ImagesUseViewportCoordinatesAndClip) {
    Scribble(0, 0, 40, 40);
    std::vector<uint8_t> image(imagesize(0, 0, 9, 9));
    setviewport(20, 30, 200, 200, 1);
    getimage(-10, -10, -1, -1, image.data());  // absolute (10, 20) to (19, 29)
    EXPECT_EQ(LayoutPixel(image, 10, 0, 0), Scribbled(10, 20));
    EXPECT_EQ(LayoutPixel(image, 10, 9, 9), Scribbled(19, 29));

    setviewport(0, 0, getmaxx(), getmaxy(), 1);
    cleardevice();
    setviewport(300, 300, 304, 304, 1);
    putimage(-3, 2, image.data(), COPY_PUT);  // covers absolute 297..306, 302..311
    for (int y = 295; y <= 315; ++y) {
        for (int x = 295; x <= 310; ++x) {
            const bool visible = x >= 300 && x <= 304 && y >= 302 && y <= 304;
            const int want = visible ? Scribbled(10 + x - 297, 20 + y - 302) : 0;
            ASSERT_EQ(At(x, y), want) << x << "," << y;
        }
    }
}

// An image at a far address near the top of the 1 MiB: getimage keeps the
// bytes that fit, putimage draws the rows that lie wholly inside memory.
TEST_F(Images, FarImagesNearTheTopOfMemoryStayInside) {
    MemoryReset();
    Scribble(0, 0, 40, 40);
    const int width = 16, height = 4;  // 8 bytes a row: 4 + 4 * 8 + 2 = 38 bytes
    std::vector<uint8_t> whole(imagesize(0, 0, width - 1, height - 1));
    getimage(5, 6, 5 + width - 1, 6 + height - 1, whole.data());

    struct Case {
        uint16_t offset;  // in segment 0xF000; memory ends 0x10000 - offset bytes on
        int rows_drawn;
    };
    const Case cases[] = {
        {0xFFFE, 0},  // not even the header fits
        {0xFFF0, 1},  // header and one row of 8 bytes, and 4 bytes of the next
        {0xFFE4, 3},  // three rows, not the tail
        {0xFFDA, 4},  // all 38 bytes, to the last one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset));
        const std::size_t room = 0x10000u - c.offset;
        uint8_t* far = MK_FP(0xF000, c.offset);
        ASSERT_EQ(BytesUpToMemoryEnd(far), room);
        std::fill(far, far + room, kGuard);
        getimage(5, 6, 5 + width - 1, 6 + height - 1, far);
        EXPECT_TRUE(std::equal(far, far + std::min(room, whole.size()), whole.begin()));
        EXPECT_EQ(PeekByte(0, 0), 0) << "nothing wrapped round to the start of memory";

        setfillstyle(SOLID_FILL, WHITE);
        bar(100, 100, 100 + width - 1, 100 + height + 1);
        putimage(100, 100, far, COPY_PUT);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int expected = y < c.rows_drawn ? Scribbled(5 + x, 6 + y) : WHITE;
                ASSERT_EQ(At(100 + x, 100 + y), expected) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace dospc::testing
