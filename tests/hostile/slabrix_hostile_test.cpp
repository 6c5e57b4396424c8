// The real slabrix against broken pictures, a read-only folder and an
// endless set name: each run ends, within seconds, in the converter's
// documented outcome or a clear message, and no file that was there before
// is lost or overwritten. Odd pictures and output names, the file-size limit
// and the empty picture are tabled with the converter's run tests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hostile_support.h"
#include "tests/support/gcc12.h"
#include "tileset/tileset.h"

namespace hostile {
namespace {

// The messages are matched with their line breaks, so the blank lines around them count too.
const std::string kInvalid = "\n\n***** Invalid PCX file!!!\n\n";
const std::string kSuccess = "\n\n\nPCX picture successfully transformed!\n\n";
const std::string kCannotCreate = "*** Problem opening output file -- operation aborted ***\n\n";
// Only the start of the message; the text after the bracket is left open.
const std::string kCannotRead = "*** Cannot read this picture (";
constexpr int kUnreadablePictureStatus = 1;

// Runs the converter in the scratch folder, with `input` as the set name typed on standard input.
// The picture is named without its extension, though the tests store it as PIC.PCX. `prefix` goes
// directly before the command, so it must bring its own trailing space.
RunResult Convert(const ScratchDir& dir, const std::string& input = "Hostile\n",
                  const std::string& prefix = "") {
    return RunProcess(dir.path(),
                      prefix + "env DOSPC_HEADLESS=1 " + std::string(SLABRIX_PATH) + " PIC", input,
                      std::chrono::seconds(30));
}

// Makes a 640 x 480 header in which only the plane count and line width vary, so a test can claim
// sizes that its data does not back up. Words are low byte first: 65535 becomes 0xFF 0xFF, and 80
// becomes 0x50 0x00.
std::vector<uint8_t> PcxHeader(uint8_t planes, uint16_t bytes_per_line) {
    std::vector<uint8_t> header(128, 0);
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = 1;
    header[8] = 0x7F;  // 639 x 479
    header[9] = 0x02;
    header[10] = 0xDF;
    header[11] = 0x01;
    for (int i = 0; i < 48; ++i) header[16 + i] = static_cast<uint8_t>(i * 5);
    header[65] = planes;
    header[66] = static_cast<uint8_t>(bytes_per_line & 0xFF);
    header[67] = static_cast<uint8_t>(bytes_per_line >> 8);
    return header;
}

// A picture the converter reads whole: 480 lines of 4 planes, each plane
// line one run of 63 bytes and one of 17.
std::vector<uint8_t> GoodPicture() {
    std::vector<uint8_t> picture = PcxHeader(4, 80);
    for (int y = 0; y < 480; ++y) {
        for (int plane = 0; plane < 4; ++plane) {
            const auto value = static_cast<uint8_t>(y * 4 + plane);
            // 0xFF is a run of 63 and 0xD1 a run of 17, together the 80 bytes of a plane line. A
            // byte after a run header is taken as it is, so values of 0xC0 and above need no
            // special care.
            picture.insert(picture.end(), {0xFF, value, 0xD1, static_cast<uint8_t>(~value)});
        }
    }
    return picture;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A whole tile set: the name field, 56 zero bytes, 44 records whose length
// word is 1446, 16 palette lines.
::testing::AssertionResult WholeTileSet(const std::vector<uint8_t>& set) {
    // Has to come first: the length words and set.back() below would read outside a short or empty
    // file.
    if (set.size() < tileset::kMinFileBytes || set.size() > tileset::kMaxFileBytes) {
        return ::testing::AssertionFailure() << "size " << set.size();
    }
    for (int k = 0; k < tileset::kTileCount; ++k) {
        const size_t at =
            tileset::kHeaderBytes + static_cast<size_t>(k) * tileset::kTileRecordBytes;
        // The length word is low byte first: 1446 is 0x05A6, stored as 0xA6 0x05.
        if ((set[at] | set[at + 1] << 8) != tileset::kImageBytes) {
            return ::testing::AssertionFailure() << "length word of tile " << k;
        }
    }
    int lines = 0;
    for (size_t i = tileset::kPaletteOffset; i < set.size(); ++i) lines += set[i] == '\n';
    // Sixteen line breaks with the last one at the very end mean that no partial line follows the
    // sixteenth.
    if (lines != 16 || set.back() != '\n')
        return ::testing::AssertionFailure() << lines << " palette lines";
    return ::testing::AssertionSuccess();
}

TEST(SlabrixHostile, BrokenPicturesEndInAWholeSetAndAMessageThatNamesTheFault) {
    struct Case {
        const char* name;
        std::vector<uint8_t> picture;
        bool invalid;  // the header is short: the message comes first
    };
    // 0x12 and 0x34 are plain bytes, then 0xC5 announces a run of five and the file ends.
    std::vector<uint8_t> run_cut_in_half = PcxHeader(4, 80);
    run_cut_in_half.insert(run_cut_in_half.end(), {0x12, 0x34, 0xC5});  // a run header, no value
    // The header claims 255 * 65535 = 16,711,425 bytes for one line, while the 4000 runs supply
    // only 252,000.
    std::vector<uint8_t> huge_lines = PcxHeader(255, 65535);
    for (int i = 0; i < 4000; ++i)
        huge_lines.insert(huge_lines.end(), {0xFF, static_cast<uint8_t>(i)});
    const std::vector<uint8_t> header = PcxHeader(4, 80);
    // The 127-byte file is one byte short of a header. In the last row each pair 0xC0 0xC0 is a
    // run of length 0, so 20,000 bytes of input yield no pixels, and a reader that waits for
    // output must still stop at the end of the file.
    const Case cases[] = {
        {"0 bytes", {}, true},
        {"127 bytes", std::vector<uint8_t>(header.begin(), header.begin() + 127), true},
        {"header and no data", PcxHeader(4, 80), false},
        {"255 planes of 65535 bytes a line", huge_lines, false},
        {"truncated in the middle of a run", run_cut_in_half, false},
        {"all run headers of length 0", Concat(PcxHeader(4, 80), std::vector<uint8_t>(20000, 0xC0)),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteBytes(dir.File("PIC.PCX"), c.picture);
        // Taken after the picture is written and before the run, so it holds exactly what the
        // converter must leave alone.
        const Fingerprint before = FingerprintOf(dir.path());
        const RunResult run = Convert(dir);
        ASSERT_FALSE(run.timed_out) << Describe(run);
        // A broken picture still produces a set and the success text. The status and the "cannot
        // read" message are what tell it apart from a good one.
        EXPECT_EQ(run.status, kUnreadablePictureStatus) << Describe(run);
        // Checks both ways: the message must appear for a short header and must be absent for a
        // complete one.
        EXPECT_EQ(run.out.find(kInvalid) != std::string::npos, c.invalid) << run.out;
        EXPECT_NE(run.out.find(kSuccess), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(kCannotRead), std::string::npos) << run.out;
        const std::vector<uint8_t> set = ReadBytes(dir.File("V01.TIS"));
        EXPECT_TRUE(WholeTileSet(set));
        Fingerprint after = FingerprintOf(dir.path());
        // The new set is the one change allowed, so it is taken out before the comparison;
        // anything else added, altered or removed then shows.
        after.erase("V01.TIS");
        EXPECT_EQ(Differences(before, after), "");
        EXPECT_LT(run.seconds, 10);
    }
}

TEST(SlabrixHostile, AReadOnlyFolderGetsTheCannotCreateMessageAndNothingIsWritten) {
    ScratchDir dir;
    // The picture is a good one, so a failure here comes from the folder and not from the input.
    // Both files must be written before the folder is closed to writing.
    WriteBytes(dir.File("PIC.PCX"), GoodPicture());
    WriteText(dir.File("V02.TIS"), "an older set that must stay");
    // Root may write to a folder whatever its mode, so the run has to give up those rights for the
    // test to mean anything.
    const std::string command =
        AsUnprivileged("env DOSPC_HEADLESS=1 " + std::string(SLABRIX_PATH) + " PIC", SLABRIX_PATH);
    if (command.empty()) GTEST_SKIP() << "no way to run without root's rights here";
    chmod(dir.path().c_str(), 0555);
    const Fingerprint before = FingerprintOf(dir.path());
    const RunResult run = RunProcess(dir.path(), command, "Hostile\n", std::chrono::seconds(30));
    // Write permission returns before the first assertion that can leave the test, so the scratch
    // folder can still be emptied.
    chmod(dir.path().c_str(), 0700);
    ASSERT_FALSE(run.timed_out) << Describe(run);
    EXPECT_EQ(run.status, 8) << Describe(run);
    EXPECT_NE(run.out.find(kCannotCreate), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(kSuccess), std::string::npos) << run.out;
    EXPECT_EQ(Differences(before, FingerprintOf(dir.path())), "");
}

GCC12_FALSE_BOUNDS_BEGIN  // std::string's operator+ below: see gcc12.h
TEST(SlabrixHostile, ASetNameLineOfAHundredThousandCharactersKeepsItsFirstForty) {
    struct Case {
        const char* name;
        std::string line;
    };
    std::string bytes;
    // 0xFF occurs nowhere in UTF-8, and 0xC3 opens a two-byte character that the next 0xFF cannot
    // complete, so no part of the line is valid. Only the end of input closes it.
    for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i % 2 == 0 ? 0xFF : 0xC3);
    const Case cases[] = {
        {"letters", std::string(100000, 'N') + "\n"},
        {"invalid UTF-8, no line break at the end", bytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteBytes(dir.File("PIC.PCX"), GoodPicture());
        const RunResult run = Convert(dir, c.line);
        ASSERT_FALSE(run.timed_out) << Describe(run);
        EXPECT_EQ(run.status, 0) << Describe(run);
        const std::vector<uint8_t> set = ReadBytes(dir.File("V01.TIS"));
        // Must hold before the name is read, since the next check takes 40 bytes from the start of
        // the set.
        ASSERT_TRUE(WholeTileSet(set));
        // Compared byte for byte, so the invalid bytes have to arrive unchanged, neither replaced
        // nor dropped.
        EXPECT_EQ(std::string(set.begin(), set.begin() + 40), c.line.substr(0, 40));
        EXPECT_LT(run.seconds, 10);
    }
}
GCC12_FALSE_BOUNDS_END

}  // namespace
}  // namespace hostile
