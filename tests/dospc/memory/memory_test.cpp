/*
 * Checks the emulated 1 MiB memory and the interrupt calls built on it. Addresses are
 * segment:offset pairs that may name the same byte in several ways, and the tests go through
 * different pairs to show that they agree. The vector table lies in that same memory, and int86
 * follows it to reach an installed service, so writing a vector redirects the call.
 */
#include "dospc/memory/memory.h"

#include <gtest/gtest.h>

#include "dospc/memory/interrupts.h"

namespace dospc {
namespace {

// Memory and installed services outlast a single test, so both are cleared before each one.
class MemoryTest : public ::testing::Test {
   protected:
    void SetUp() override {
        MemoryReset();
        RemoveAllServices();
    }
};

TEST_F(MemoryTest, SegmentOffsetPairsMeetAtTheSameByte) {
    struct Case {
        uint16_t segment, offset;
        uint32_t linear;
    };
    // The linear address is segment * 16 + offset, kept to 20 bits: 0x0046:0x000C gives 0x460 +
    // 0xC = 0x46C, and 0xFFFF:0xFFFF gives 0x10FFEF, which wraps to 0x0FFEF.
    constexpr Case kCases[] = {
        {0x0040, 0x006C, 0x0046C}, {0x0046, 0x000C, 0x0046C}, {0xE000, 0x0000, 0xE0000},
        {0xFFFF, 0x000F, 0xFFFFF}, {0xFFFF, 0x0010, 0x00000},  // wraps at 1 MiB like an 8086
        {0xFFFF, 0xFFFF, 0x0FFEF},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.segment << ":" << c.offset);
        EXPECT_EQ(LinearAddress(c.segment, c.offset), c.linear);
        EXPECT_EQ(MK_FP(c.segment, c.offset), MemoryBase() + c.linear);
    }
}

TEST_F(MemoryTest, WordsAreLittleEndianAndSeenThroughAnyAlias) {
    PokeWord(0x0040, 0x006C, 0xBEEF);
    PokeWord(0x0040, 0x006E, 0x0012);
    EXPECT_EQ(MemoryBase()[0x46C], 0xEF);
    EXPECT_EQ(MemoryBase()[0x46D], 0xBE);
    EXPECT_EQ(PeekByte(0x0000, 0x046E), 0x12);
    EXPECT_EQ(PeekWord(0x0046, 0x000C), 0xBEEF);
    // Offset 0x6F is the high byte of the word at 0x6E, so 0x0012 becomes 0x3412.
    MK_FP(0x0040, 0x006F)[0] = 0x34;
    EXPECT_EQ(PeekWord(0x0040, 0x006E), 0x3412);
}

TEST_F(MemoryTest, VectorsAreOffsetThenSegmentInTheTable) {
    setvect(0x67, FarAddress{.segment = 0xD000, .offset = 0x0123});
    // A vector takes four bytes at its number times 4, so 0x67 has its offset at 0x19C and its
    // segment at 0x19E.
    EXPECT_EQ(PeekWord(0, 0x67 * 4), 0x0123);
    EXPECT_EQ(PeekWord(0, 0x67 * 4 + 2), 0xD000);
    const FarAddress read = getvect(0x67);
    EXPECT_EQ(read.segment, 0xD000);
    EXPECT_EQ(read.offset, 0x0123);
    // The neighbours on both sides must stay zero, which shows that setvect wrote only its own
    // four bytes.
    EXPECT_EQ(getvect(0x66).segment, 0);
    EXPECT_EQ(getvect(0x68).offset, 0);
}

TEST_F(MemoryTest, ResetClearsMemoryAndVectors) {
    setvect(0x33, FarAddress{.segment = 0xC800, .offset = 0x10});
    PokeByte(0xE000, 0xFFFF, 7);
    MemoryReset();
    EXPECT_EQ(getvect(0x33).segment, 0);
    EXPECT_EQ(PeekByte(0xE000, 0xFFFF), 0);
}

// The two services mark different registers, so a test can tell which one ran and that the other
// did not.
void MarkA(Regs* regs) {
    regs->ax = 0xAAAA;
}
void MarkB(Regs* regs) {
    regs->bx = 0xBBBB;
}

TEST_F(MemoryTest, Int86FollowsTheVectorTable) {
    const FarAddress a{.segment = 0xC800, .offset = 0x0010};
    const FarAddress b{.segment = 0xD000, .offset = 0x0020};
    InstallService(0x33, a, &MarkA);
    InstallService(0x67, b, &MarkB);

    Regs regs;
    int86(0x33, &regs);
    EXPECT_EQ(regs.ax, 0xAAAA);
    EXPECT_EQ(regs.bx, 0);

    // A program that points 0x33 at B's code reaches B.
    setvect(0x33, b);
    regs = Regs{};
    int86(0x33, &regs);
    EXPECT_EQ(regs.ax, 0);
    EXPECT_EQ(regs.bx, 0xBBBB);

    // The same code reached through another segment:offset alias.
    setvect(0x33, FarAddress{.segment = 0xC801, .offset = 0x0000});
    // 0xC801:0x0000 and 0xC800:0x0010 are both linear 0xC8010, so the service has to be found by
    // linear address and not by comparing the pair.
    regs = Regs{};
    int86(0x33, &regs);
    EXPECT_EQ(regs.ax, 0xAAAA);
}

TEST_F(MemoryTest, Int86ThroughAVectorWithNoServiceLeavesRegisters) {
    InstallService(0x33, FarAddress{.segment = 0xC800, .offset = 0}, &MarkA);
    setvect(0x67, FarAddress{.segment = 0xD000, .offset = 0});
    const Regs before{
        .ax = 1, .bx = 2, .cx = 3, .dx = 4, .si = 5, .di = 6, .ds = 7, .es = 8, .cflag = 1};
    // Two ways to have no service: 0x67 points at an address where none is installed, and 0x10
    // still holds the zero vector left by the reset.
    for (const uint8_t vector : {uint8_t{0x67}, uint8_t{0x10}}) {
        SCOPED_TRACE(static_cast<int>(vector));
        Regs regs = before;
        int86(vector, &regs);
        EXPECT_EQ(regs.ax, before.ax);
        EXPECT_EQ(regs.dx, before.dx);
        EXPECT_EQ(regs.es, before.es);
        EXPECT_EQ(regs.cflag, before.cflag);
    }
    // With the service gone, the same call must no longer reach MarkA, so ax keeps its 1.
    RemoveAllServices();
    Regs regs = before;
    int86(0x33, &regs);
    EXPECT_EQ(regs.ax, before.ax);
}

}  // namespace
}  // namespace dospc
