#include "converter/pcx.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dospc/graphics/graphics.h"

namespace {

using slabrix::kLineBufferBytes;

void SetLineLayout(uint8_t planes, uint16_t bytes_per_line) {
    slabrix::PcxHeader.bytes[65] = planes;
    slabrix::PcxHeader.bytes[66] = bytes_per_line & 0xFF;
    slabrix::PcxHeader.bytes[67] = bytes_per_line >> 8;
}

// An in-memory file holding `data`.
struct MemoryFile {
    explicit MemoryFile(std::vector<uint8_t> data) : bytes(std::move(data)) {
        file = fmemopen(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "rb");
        if (bytes.empty()) file = std::tmpfile();
    }
    ~MemoryFile() { std::fclose(file); }
    std::vector<uint8_t> bytes;
    std::FILE* file = nullptr;
};

constexpr uint8_t kUntouched = 0xEE;
constexpr int kGuardBytes = 64;

struct DecodeCase {
    const char* name;
    uint8_t planes;
    uint16_t bytes_per_line;
    std::vector<uint8_t> data;
    std::vector<uint8_t> expected_start;  // buffer bytes from offset 0
    int untouched_from;                   // first buffer byte left as it was
    long bytes_consumed;
};

std::vector<uint8_t> Literals(int n, uint8_t first) {
    std::vector<uint8_t> out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>((first + i) % 0xC0));
    return out;
}

std::vector<DecodeCase> DecodeCases() {
    std::vector<DecodeCase> cases;
    cases.push_back({"run of one stores a value of 192 or more", 1, 3, {0xC1, 0xC5, 0x01, 0x02},
                     {0xC5, 0x01, 0x02}, 3, 4});
    cases.push_back({"run header 192 consumes its value and stores nothing", 1, 2,
                     {0xC0, 0x77, 0x05, 0x06}, {0x05, 0x06}, 2, 4});
    cases.push_back({"run passing the line length is stored whole", 1, 3, {0xC5, 0x09, 0x42},
                     {9, 9, 9, 9, 9}, 5, 2});
    cases.push_back({"data ending early leaves the rest of the line", 1, 4, {0x01, 0x02},
                     {0x01, 0x02}, 2, 2});
    cases.push_back({"end of file after a run header stores nothing", 1, 4, {0x01, 0xC3},
                     {0x01}, 1, 2});
    cases.push_back({"line length product wraps to zero at 16 bits", 4, 0x4000, {0x01, 0x02},
                     {}, 0, 0});
    {
        // 300 literal bytes, then a 63-byte run: only 30 fit before the buffer ends.
        std::vector<uint8_t> data = Literals(300, 0);
        data.push_back(0xC0 | 63);
        data.push_back(0x11);
        std::vector<uint8_t> expected = Literals(300, 0);
        expected.insert(expected.end(), 30, 0x11);
        cases.push_back({"run crossing the end of the buffer is cut there", 4, 80, data, expected,
                         kLineBufferBytes, 302});
    }
    return cases;
}

TEST(DecodePcxLine, RunsLiteralsAndEnds) {
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        SetLineLayout(c.planes, c.bytes_per_line);
        MemoryFile input(c.data);
        std::vector<uint8_t> buffer(kLineBufferBytes + kGuardBytes, kUntouched);
        slabrix::DecodePcxLine(input.file, buffer.data());
        for (size_t i = 0; i < c.expected_start.size(); ++i) {
            ASSERT_EQ(buffer[i], c.expected_start[i]) << "at buffer offset " << i;
        }
        for (size_t i = c.untouched_from; i < buffer.size(); ++i) {
            ASSERT_EQ(buffer[i], kUntouched) << "written at buffer offset " << i;
        }
        EXPECT_EQ(std::ftell(input.file), c.bytes_consumed);
    }
}

TEST(DecodePcxLine, NextLineStartsAtTheBufferStartAfterAnOverlongRun) {
    SetLineLayout(1, 2);
    MemoryFile input({0xC4, 0x33, 0x07, 0x08});
    std::vector<uint8_t> buffer(kLineBufferBytes, kUntouched);
    slabrix::DecodePcxLine(input.file, buffer.data());
    slabrix::DecodePcxLine(input.file, buffer.data());
    EXPECT_EQ(buffer[0], 0x07);
    EXPECT_EQ(buffer[1], 0x08);
    EXPECT_EQ(buffer[2], 0x33) << "the excess of the first line is not carried over";
    EXPECT_EQ(buffer[3], 0x33);
}

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dospc::registerbgidriver(&dospc::EGAVGA_driver);
        int driver = dospc::VGA;
        int mode = dospc::VGAHI;
        dospc::initgraph(&driver, &mode, "");
        ASSERT_EQ(dospc::graphresult(), dospc::grOk);
    }
    void TearDown() override { dospc::closegraph(); }
};

TEST_F(GraphicsTest, DrawPcxLineTakesBitsMostSignificantFirstAndConsumesTheBytes) {
    std::array<uint8_t, kLineBufferBytes> buffer{};
    buffer[0] = 0x80;        // plane 0: leftmost pixel of the first group
    buffer[80] = 0x01;       // plane 1: rightmost pixel of the first group
    buffer[160 + 79] = 0xC0; // plane 2: two leftmost pixels of the last group
    buffer[240 + 79] = 0x40; // plane 3: second pixel of the last group
    slabrix::DrawPcxLine(buffer.data(), 7);

    const struct {
        int x;
        unsigned colour;
    } pixels[] = {{0, 1}, {1, 0}, {6, 0}, {7, 2}, {8, 0}, {632, 4}, {633, 12}, {634, 0}, {639, 0}};
    for (const auto& p : pixels) {
        SCOPED_TRACE("x = " + std::to_string(p.x));
        EXPECT_EQ(dospc::getpixel(p.x, 7), p.colour);
        EXPECT_EQ(dospc::getpixel(p.x, 6), 0u) << "line above untouched";
    }
    // Signed shifting leaves each byte as its former top bit repeated.
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[80], 0x00);
    EXPECT_EQ(buffer[160 + 79], 0xFF);
    EXPECT_EQ(buffer[240 + 79], 0x00);
}

std::string WriteTempFile(const std::vector<uint8_t>& bytes) {
    char path[] = "/tmp/pcx_test_XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    std::FILE* file = fdopen(fd, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

TEST_F(GraphicsTest, PaletteLevelsAreTheHeaderBytesShiftedRightByTwo) {
    std::vector<uint8_t> pcx(128, 0);
    pcx[65] = 4;
    pcx[66] = 80;
    const uint8_t header_bytes[] = {0, 3, 4, 252, 255, 128, 127, 64};
    const uint16_t levels[] = {0, 0, 1, 63, 63, 32, 31, 16};
    for (int i = 0; i < 8; ++i) {
        pcx[16 + 3 * i] = header_bytes[i];                 // red
        pcx[17 + 3 * i] = header_bytes[(i + 1) % 8];       // green
        pcx[18 + 3 * i] = header_bytes[(i + 2) % 8];       // blue
    }
    const std::string path = WriteTempFile(pcx);
    ASSERT_TRUE(slabrix::ReadPcxPicture(path.c_str()));
    std::remove(path.c_str());

    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("colour " + std::to_string(i));
        EXPECT_EQ(slabrix::TilePalette.red[i], levels[i]);
        EXPECT_EQ(slabrix::TilePalette.green[i], levels[(i + 1) % 8]);
        EXPECT_EQ(slabrix::TilePalette.blue[i], levels[(i + 2) % 8]);
        const dospc::Rgb6 shown = dospc::ShownColour(i);
        EXPECT_EQ(shown.red, levels[i]);
        EXPECT_EQ(shown.green, levels[(i + 1) % 8]);
        EXPECT_EQ(shown.blue, levels[(i + 2) % 8]);
    }
}

TEST_F(GraphicsTest, DataEndingEarlyRepeatsTheLeftmostPixelOfEachGroup) {
    std::vector<uint8_t> pcx(128, 0);
    pcx[65] = 4;
    pcx[66] = 80;
    // One full line: plane 0 byte 0 = 0x80 (pixel 0 colour 1), plane 3 byte 1 = 0x7F
    // (pixels 9..15 colour 8, pixel 8 colour 0); then the data ends.
    std::vector<uint8_t> line(320, 0);
    line[0] = 0x80;
    line[240 + 1] = 0x7F;
    for (uint8_t b : line) {
        if (b >= 0xC0) pcx.push_back(0xC1);
        pcx.push_back(b);
    }
    const std::string path = WriteTempFile(pcx);
    ASSERT_TRUE(slabrix::ReadPcxPicture(path.c_str()));
    std::remove(path.c_str());

    EXPECT_EQ(dospc::getpixel(0, 0), 1u);
    EXPECT_EQ(dospc::getpixel(1, 0), 0u);
    EXPECT_EQ(dospc::getpixel(8, 0), 0u);
    EXPECT_EQ(dospc::getpixel(9, 0), 8u);
    // Later lines get no bytes: each group shows its former leftmost pixel.
    for (int y : {1, 2, 479}) {
        SCOPED_TRACE("line " + std::to_string(y));
        for (int x = 0; x < 8; ++x) EXPECT_EQ(dospc::getpixel(x, y), 1u);
        for (int x = 8; x < 16; ++x) EXPECT_EQ(dospc::getpixel(x, y), 0u);
    }
}

TEST(ReadPcxPicture, MissingFileIsReportedAndDrawsNothing) {
    EXPECT_FALSE(slabrix::ReadPcxPicture("/nonexistent/dir/PIC.PCX"));
}

}  // namespace
