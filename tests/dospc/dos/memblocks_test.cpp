/*
 * Exercises the emulated DOS memory allocator and the calls that read and write 16-bit words in
 * files. The DosMemory tests share one arena, rebuilt before each test, and take it through
 * allocating, resizing, freeing and a damaged control block; allocmem and setblock answer -1 for
 * success and otherwise a size in paragraphs, with the reason in _doserrno. The DosWords tests
 * work on scratch files instead and compare words with their raw bytes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dospc/dos/dos.h"
#include "dospc/memory/memory.h"
#include "tests/support/scratch.h"

namespace dospc {
namespace {

class DosMemory : public ::testing::Test {
   protected:
    // Rebuilding the arena keeps a block left allocated, or the control block one test damages on
    // purpose, out of the next test. With _doserrno cleared, a code seen later comes from the
    // test's own calls.
    void SetUp() override {
        MemoryReset();
        _doserrno = 0;
    }
    // The whole arena is one free block after a reset: what a request far
    // too large for it reports.
    static int LargestFree() {
        unsigned segment = 0;
        return allocmem(0xFFFF, &segment);
    }
};

TEST_F(DosMemory, AllocatingUntilItFailsReportsTheLargestBlockAndFreeingRestoresIt) {
    const int whole = LargestFree();
    // Guarantees that the loop below gets at least one block.
    ASSERT_GT(whole, 0x1000);
    EXPECT_EQ(_doserrno, 8);

    // Blocks of 0x1000 paragraphs, each with its control block, until the
    // arena cannot hold another.
    std::vector<unsigned> segments;
    unsigned segment = 0;
    while (allocmem(0x1000, &segment) == -1) segments.push_back(segment);
    ASSERT_FALSE(segments.empty());
    // A block costs its 0x1000 paragraphs plus one for its control block, so three of them take
    // 0x3003 from the whole.
    const int left = whole - static_cast<int>(segments.size()) * 0x1001;
    EXPECT_EQ(LargestFree(), left);
    unsigned tail = 0;
    ASSERT_EQ(allocmem(static_cast<unsigned>(left), &tail), -1) << "the reported block fits";
    EXPECT_EQ(allocmem(1, &segment), 0) << "nothing is left";

    for (size_t i = 1; i < segments.size(); ++i)
        EXPECT_EQ(segments[i], segments[i - 1] + 0x1001) << "blocks lie one after the other";
    EXPECT_EQ(freemem(tail), 0);
    for (unsigned s : segments) EXPECT_EQ(freemem(s), 0);
    EXPECT_EQ(LargestFree(), whole) << "freed neighbours join again";
}

TEST_F(DosMemory, BlocksAreWritableEmulatedMemoryAtTheirSegment) {
    unsigned segment = 0;
    ASSERT_EQ(allocmem(2, &segment), -1);
    PokeWord(static_cast<uint16_t>(segment), 30, 0xBEEF);
    // Offset 30 is one paragraph and 14 bytes, so taking the pointer apart gives segment + 1 and
    // offset 14, not the pair that went in.
    uint8_t* pointer = MK_FP(static_cast<uint16_t>(segment), 30);
    EXPECT_EQ(pointer[0], 0xEF);
    EXPECT_EQ(FP_SEG(pointer), segment + 1);
    EXPECT_EQ(FP_OFF(pointer), 14);
    EXPECT_EQ(FP_SEG(MK_FP(static_cast<uint16_t>(segment), 0)), segment);
    EXPECT_EQ(FP_OFF(MK_FP(static_cast<uint16_t>(segment), 0)), 0);
}

TEST_F(DosMemory, SetblockShrinksAndGrowsIntoFreeNeighbours) {
    unsigned first = 0;
    unsigned second = 0;
    ASSERT_EQ(allocmem(0x100, &first), -1);
    ASSERT_EQ(allocmem(0x100, &second), -1);
    // The first block cannot grow over the second, which is in use.
    EXPECT_EQ(setblock(first, 0x200), 0x100);
    EXPECT_EQ(_doserrno, 8);
    EXPECT_EQ(setblock(first, 0x80), -1);
    unsigned between = 0;
    // Shrinking from 0x100 to 0x80 cuts off 0x80 paragraphs. The first becomes the new control
    // block, which leaves 0x7F to allocate, starting at first + 0x81.
    ASSERT_EQ(allocmem(0x7F, &between), -1);
    EXPECT_EQ(between, first + 0x81) << "the cut-off part is free again";
    ASSERT_EQ(freemem(between), 0);
    EXPECT_EQ(setblock(first, 0x100), -1) << "it grows back into the freed part";
    ASSERT_EQ(freemem(second), 0);
    // The block, the neighbour's control block and the neighbour add up to 0x201 paragraphs, so
    // reaching 0x300 also needs the free space behind the neighbour joined to it.
    EXPECT_EQ(setblock(first, 0x300), -1) << "and on into the freed neighbour";
    EXPECT_EQ(freemem(first), 0);
}

TEST_F(DosMemory, ForeignSegmentsAndADamagedChainAreRefused) {
    unsigned segment = 0;
    ASSERT_EQ(allocmem(0x10, &segment), -1);
    EXPECT_EQ(freemem(segment + 1), -1);
    EXPECT_EQ(_doserrno, 9);
    // setblock reports a size on failure, so a segment that is no block gives 0, where freemem
    // gives -1.
    EXPECT_EQ(setblock(0x1234, 4), 0);
    EXPECT_EQ(_doserrno, 9);
    ASSERT_EQ(freemem(segment), 0);
    EXPECT_EQ(freemem(segment), -1) << "a block is freed once";
    EXPECT_EQ(_doserrno, 9);

    // A program that wrote over the control block after its own.
    ASSERT_EQ(allocmem(0x10, &segment), -1);
    // The block is 0x10 paragraphs long, so the next control block starts right at segment + 0x10
    // and loses its first byte.
    PokeByte(static_cast<uint16_t>(segment + 0x10), 0, 'X');
    unsigned other = 0;
    EXPECT_NE(allocmem(0x10, &other), -1);
    EXPECT_EQ(_doserrno, 7);
}

std::string TempPath(const char* name) {
    return test_support::ProcessScratch() / name;
}

TEST(DosWords, GetwReadsTwoBytesLittleEndianAsASignedWord) {
    const std::string path = TempPath("words.bin");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    const unsigned char bytes[] = {0xA6, 0x05, 0x11, 0x22, 0xFF, 0xFF, 0x7F};
    std::fwrite(bytes, 1, sizeof bytes, out);
    std::fclose(out);

    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr) << path;
    EXPECT_EQ(dospc::getw(in), 1446);
    EXPECT_EQ(std::ftell(in), 2);
    EXPECT_EQ(dospc::getw(in), 0x2211);
    EXPECT_EQ(dospc::getw(in), -1) << "FF FF is the word -1";
    // -1 equals EOF, so the end-of-file flag is what tells a stored FF FF from the end of the
    // file.
    EXPECT_FALSE(std::feof(in));
    EXPECT_EQ(dospc::getw(in), EOF) << "one byte left is no word";
    EXPECT_TRUE(std::feof(in));
    std::fclose(in);
}

TEST(DosWords, PutwWritesTheLowSixteenBits) {
    const std::string path = TempPath("putw.bin");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    EXPECT_EQ(dospc::putw(1446, out), 1446);
    // The return value is the whole argument, while the file receives just 0x5678, low byte first.
    EXPECT_EQ(dospc::putw(0x12345678, out), 0x12345678);
    EXPECT_EQ(dospc::putw(-2, out), -2);
    std::fclose(out);

    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr) << path;
    unsigned char bytes[8] = {};
    ASSERT_EQ(std::fread(bytes, 1, sizeof bytes, in), 6u);
    std::fclose(in);
    const unsigned char expected[] = {0xA6, 0x05, 0x78, 0x56, 0xFE, 0xFF};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
}

}  // namespace
}  // namespace dospc
