/*
 * Tests the converter's PCX reading at three levels: one run-length encoded line into a byte
 * buffer, one line of plane bytes onto the screen, and a whole picture file with its palette and
 * fault report. The line tests put the layout into the global slabrix::PcxHeader first, because
 * DecodePcxLine takes no header argument. The picture tests build a file's bytes, write them to a
 * temporary path, read that through ReadPcxPicture and then look at the screen, the palette or
 * PcxChecked. The tests that draw use the GraphicsTest fixture, which opens the graphics mode
 * before each test and closes it afterwards.
 */
#include "converter/pcx.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "tests/support/pc.h"
#include "tests/support/scratch.h"

namespace {

using slabrix::kLineBufferBytes;

// Must run before DecodePcxLine, which finds the layout in the global header. The line length is
// stored low byte first: 0x4000 becomes 0x00 in byte 66 and 0x40 in byte 67.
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
    // The destructor body runs before the members are destroyed, so the stream is closed while the
    // bytes it reads from still exist.
    ~MemoryFile() { std::fclose(file); }
    // The stream reads this storage in place, so the vector must not be resized while the file is
    // open.
    std::vector<uint8_t> bytes;
    std::FILE* file = nullptr;
};

// Fills the buffer before decoding. No case stores this value, so a byte that still holds it was
// not written.
constexpr uint8_t kUntouched = 0xEE;
// Room behind the real buffer to catch an overrun. The longest one a case could cause is 300 + 63
// - 330 = 33 bytes, which 64 covers.
constexpr int kGuardBytes = 64;

struct DecodeCase {
    const char* name;
    uint8_t planes;
    uint16_t bytes_per_line;
    std::vector<uint8_t> data;
    std::vector<uint8_t> expected_start;  // buffer bytes from offset 0
    int untouched_from;                   // first buffer byte left as it was
    long bytes_consumed;
    bool complete;  // the line got all its bytes
};

// Values wrap at 0xC0 so that none looks like a run header and each stands for itself. From 0,
// byte 191 is 191, byte 192 is 0 again and byte 299 is 107.
std::vector<uint8_t> Literals(int n, uint8_t first) {
    std::vector<uint8_t> out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>((first + i) % 0xC0));
    return out;
}

std::vector<DecodeCase> DecodeCases() {
    std::vector<DecodeCase> cases;
    // A byte with its top two bits set is a run header with the count in the low six bits. 0xC5
    // alone would mean a run of five, so as a value it needs 0xC1 before it.
    cases.push_back({"run of one stores a value of 192 or more",
                     1,
                     3,
                     {0xC1, 0xC5, 0x01, 0x02},
                     {0xC5, 0x01, 0x02},
                     3,
                     4,
                     true});
    cases.push_back({"run header 192 consumes its value and stores nothing",
                     1,
                     2,
                     {0xC0, 0x77, 0x05, 0x06},
                     {0x05, 0x06},
                     2,
                     4,
                     true});
    // The run of five starts within the three-byte line, so all five bytes are stored. The line is
    // then full and 0x42 stays unread, which is why only 2 bytes are consumed.
    cases.push_back({"run passing the line length is stored whole",
                     1,
                     3,
                     {0xC5, 0x09, 0x42},
                     {9, 9, 9, 9, 9},
                     5,
                     2,
                     true});
    cases.push_back({"data ending early leaves the rest of the line",
                     1,
                     4,
                     {0x01, 0x02},
                     {0x01, 0x02},
                     2,
                     2,
                     false});
    // 0xC3 asks for three copies, but the value to copy is missing. Both bytes count as consumed
    // and only the first literal is stored.
    cases.push_back(
        {"end of file after a run header stores nothing", 1, 4, {0x01, 0xC3}, {0x01}, 1, 2, false});
    // 4 x 0x4000 is 0x10000, which is 0 in 16 bits. The line therefore wants no bytes, reads
    // nothing and counts as complete.
    cases.push_back(
        {"line length product wraps to zero at 16 bits", 4, 0x4000, {0x01, 0x02}, {}, 0, 0, true});
    {
        // 300 literal bytes, then a 63-byte run: only 30 fit before the buffer ends.
        std::vector<uint8_t> data = Literals(300, 0);
        data.push_back(0xC0 | 63);
        data.push_back(0x11);
        std::vector<uint8_t> expected = Literals(300, 0);
        expected.insert(expected.end(), 30, 0x11);
        // The line is 4 x 80 = 320 bytes long, yet the cut comes at 330, where the buffer ends.
        // The run's two bytes are still consumed in full, giving 302.
        cases.push_back({"run crossing the end of the buffer is cut there", 4, 80, data, expected,
                         kLineBufferBytes, 302, true});
    }
    return cases;
}

TEST(DecodePcxLine, RunsLiteralsAndEnds) {
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        SetLineLayout(c.planes, c.bytes_per_line);
        MemoryFile input(c.data);
        std::vector<uint8_t> buffer(kLineBufferBytes + kGuardBytes, kUntouched);
        EXPECT_EQ(slabrix::DecodePcxLine(input.file, buffer.data()), c.complete);
        for (size_t i = 0; i < c.expected_start.size(); ++i) {
            ASSERT_EQ(buffer[i], c.expected_start[i]) << "at buffer offset " << i;
        }
        // Runs on through the guard bytes, so a write past the 330-byte buffer fails here too.
        for (size_t i = c.untouched_from; i < buffer.size(); ++i) {
            ASSERT_EQ(buffer[i], kUntouched) << "written at buffer offset " << i;
        }
        // The position matters because the next line is decoded from wherever this one stopped.
        EXPECT_EQ(std::ftell(input.file), c.bytes_consumed);
    }
}

// The run of four fills offsets 0 to 3 although the line is two bytes long. The second call writes
// 0x07 and 0x08 over the first two, and offsets 2 and 3 keep 0x33 because the buffer is not
// refilled between the calls.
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

// Opens the graphics mode for each test. The driver is registered before the mode is opened, and a
// failed assertion in SetUp keeps the test body from running without a screen.
class GraphicsTest : public ::testing::Test {
   protected:
    void SetUp() override {
        dospc::registerbgidriver(&dospc::EGAVGA_driver);
        test_support::OpenVga();
        ASSERT_EQ(dospc::graphresult(), dospc::grOk);
    }
    void TearDown() override { dospc::closegraph(); }
};

TEST_F(GraphicsTest, DrawPcxLineTakesBitsMostSignificantFirstAndConsumesTheBytes) {
    std::array<uint8_t, kLineBufferBytes> buffer{};
    buffer[0] = 0x80;         // plane 0: leftmost pixel of the first group
    buffer[80] = 0x01;        // plane 1: rightmost pixel of the first group
    buffer[160 + 79] = 0xC0;  // plane 2: two leftmost pixels of the last group
    buffer[240 + 79] = 0x40;  // plane 3: second pixel of the last group
    slabrix::DrawPcxLine(buffer.data(), 7);

    // Plane p adds 1 << p to a pixel's colour. Byte 79 covers x = 632 to 639, where 0xC0 in plane
    // 2 sets 632 and 633 and 0x40 in plane 3 sets 633, so 633 shows 4 + 8 = 12.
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

// The counter gives each file of this process its own name. The caller removes the file.
std::string WriteTempFile(const std::vector<uint8_t>& bytes) {
    static int files = 0;
    const std::string path = test_support::ProcessScratch() / ("pcx" + std::to_string(++files));
    test_support::WriteFileOrThrow(path, bytes);
    return path;
}

TEST_F(GraphicsTest, PaletteLevelsAreTheHeaderBytesShiftedRightByTwo) {
    std::vector<uint8_t> pcx(128, 0);
    pcx[65] = 4;
    pcx[66] = 80;
    // Chosen around the steps of the shift: 3 and 4 fall on either side of level 1, 127 and 128 on
    // either side of 32, and 252 and 255 both give 63. Green and blue take the list one and two
    // places on, so swapped channels show.
    const uint8_t header_bytes[] = {0, 3, 4, 252, 255, 128, 127, 64};
    const uint16_t levels[] = {0, 0, 1, 63, 63, 32, 31, 16};
    for (int i = 0; i < 8; ++i) {
        pcx[16 + 3 * i] = header_bytes[i];            // red
        pcx[17 + 3 * i] = header_bytes[(i + 1) % 8];  // green
        pcx[18 + 3 * i] = header_bytes[(i + 2) % 8];  // blue
    }
    const std::string path = WriteTempFile(pcx);
    ASSERT_TRUE(slabrix::ReadPcxPicture(path.c_str()));
    std::remove(path.c_str());

    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("colour " + std::to_string(i));
        EXPECT_EQ(slabrix::TilePalette.red[i], levels[i]);
        EXPECT_EQ(slabrix::TilePalette.green[i], levels[(i + 1) % 8]);
        EXPECT_EQ(slabrix::TilePalette.blue[i], levels[(i + 2) % 8]);
        // TilePalette is what the reader stored; this is what the screen shows. Both must have the
        // same levels.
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
    // Encodes the line. A byte of 0xC0 or more would need a run header of one before it; the
    // values used here are all lower and go in as they are.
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

TEST_F(GraphicsTest, MissingFileIsReportedAndDrawsNothing) {
    // A scribbled screen and palette, so that any pixel or colour drawn shows.
    for (int y = 0; y < slabrix::kPictureHeight; ++y) {
        for (int x = 0; x < slabrix::kPictureWidth; ++x) {
            dospc::putpixel(x, y, static_cast<int>((x * 7 + y * 3) % 16));
        }
    }
    for (int i = 0; i < 16; ++i) {
        // Colour i is pointed at colour register i, because setrgbpalette changes a register and
        // not a colour number.
        dospc::setpalette(i, i);
        dospc::setrgbpalette(i, i, 63 - i, 2 * i);
    }
    // Row by row, so pixel (x, y) is at y * kPictureWidth + x.
    std::vector<unsigned> before;
    for (int y = 0; y < slabrix::kPictureHeight; ++y) {
        for (int x = 0; x < slabrix::kPictureWidth; ++x) before.push_back(dospc::getpixel(x, y));
    }

    EXPECT_FALSE(slabrix::ReadPcxPicture("/nonexistent/dir/PIC.PCX"));

    for (int y = 0; y < slabrix::kPictureHeight; ++y) {
        for (int x = 0; x < slabrix::kPictureWidth; ++x) {
            ASSERT_EQ(dospc::getpixel(x, y), before[y * slabrix::kPictureWidth + x])
                << "(" << x << ", " << y << ")";
        }
    }
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE("colour " + std::to_string(i));
        const dospc::Rgb6 shown = dospc::ShownColour(i);
        EXPECT_EQ(shown.red, i);
        EXPECT_EQ(shown.green, 63 - i);
        EXPECT_EQ(shown.blue, 2 * i);
    }
}

// A 128-byte header for a picture of the given layout; the window runs from
// (0, 0) to (width - 1, height - 1).
std::vector<uint8_t> Header(uint8_t bits, uint8_t planes, uint16_t bytes_per_line, int width,
                            int height) {
    std::vector<uint8_t> pcx(128, 0);
    pcx[0] = 10;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = bits;
    // The window's last column and row are stored, not its size, low byte first: width 640 gives
    // 639, or 0x7F and 0x02.
    pcx[8] = static_cast<uint8_t>((width - 1) & 0xFF);
    pcx[9] = static_cast<uint8_t>((width - 1) >> 8);
    pcx[10] = static_cast<uint8_t>((height - 1) & 0xFF);
    pcx[11] = static_cast<uint8_t>((height - 1) >> 8);
    pcx[65] = planes;
    pcx[66] = bytes_per_line & 0xFF;
    pcx[67] = bytes_per_line >> 8;
    return pcx;
}

// `lines` lines of literal zero bytes and then `extra` more.
std::vector<uint8_t> WithData(std::vector<uint8_t> pcx, int line_bytes, int lines, int extra) {
    pcx.insert(pcx.end(), static_cast<size_t>(line_bytes) * lines + extra, 0);
    return pcx;
}

TEST_F(GraphicsTest, PictureFaultsAreFoundAndNamed) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        slabrix::PcxFault fault;
        std::string described;
    };
    const std::string readable = "1 bit per pixel, 4 planes, 80 bytes per line, 640 x 480";
    // The order of the checks shows here: the 100-byte header is reported as short although its
    // layout is wrong too, and the other layouts are reported as such although no data follows
    // them. Lines are counted from 1 in the text.
    const Case cases[] = {
        {"readable layout, all lines", WithData(Header(1, 4, 80, 640, 480), 320, 480, 0),
         slabrix::PcxFault::kNone, ""},
        {"empty file",
         {},
         slabrix::PcxFault::kShortHeader,
         "the header has only 0 of its 128 bytes"},
        {"100-byte header", std::vector<uint8_t>(100, 0), slabrix::PcxFault::kShortHeader,
         "the header has only 100 of its 128 bytes"},
        {"8 bits in one plane, as image libraries write", Header(8, 1, 640, 640, 480),
         slabrix::PcxFault::kOtherLayout,
         "8 bits per pixel, 1 plane, 640 bytes per line, 640 x 480 instead of " + readable},
        {"singular words", Header(1, 1, 1, 8, 1), slabrix::PcxFault::kOtherLayout,
         "1 bit per pixel, 1 plane, 1 byte per line, 8 x 1 instead of " + readable},
        {"other size", Header(1, 4, 80, 640, 350), slabrix::PcxFault::kOtherLayout,
         "1 bit per pixel, 4 planes, 80 bytes per line, 640 x 350 instead of " + readable},
        {"window not at the origin", Header(1, 4, 80, 641, 480), slabrix::PcxFault::kOtherLayout,
         "1 bit per pixel, 4 planes, 80 bytes per line, 641 x 480 instead of " + readable},
        {"no data", Header(1, 4, 80, 640, 480), slabrix::PcxFault::kDataEndsEarly,
         "the picture data ends early, in line 1 of 480"},
        {"data ends inside line 18", WithData(Header(1, 4, 80, 640, 480), 320, 17, 100),
         slabrix::PcxFault::kDataEndsEarly, "the picture data ends early, in line 18 of 480"},
        {"data ends after line 479", WithData(Header(1, 4, 80, 640, 480), 320, 479, 0),
         slabrix::PcxFault::kDataEndsEarly, "the picture data ends early, in line 480 of 480"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The header is global and outlives a case, so it is cleared to keep one picture's bytes
        // out of the next case.
        slabrix::PcxHeader = {};
        const std::string path = WriteTempFile(c.file);
        // True even for an empty file: a fault in the picture is reported through PcxChecked, not
        // through the result.
        ASSERT_TRUE(slabrix::ReadPcxPicture(path.c_str()));
        std::remove(path.c_str());
        EXPECT_EQ(slabrix::PcxChecked.fault, c.fault);
        EXPECT_EQ(slabrix::DescribePcxFault(slabrix::PcxChecked), c.described);
    }
}

}  // namespace
