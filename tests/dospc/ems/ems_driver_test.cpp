// The expanded-memory driver as a program sees it through int 0x67 and the
// page frame at E000h.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "dospc/ems/ems.h"
#include "dospc/memory/interrupts.h"
#include "dospc/memory/memory.h"

namespace dospc {
namespace {

// An expanded-memory page is 16 KiB, so the four physical pages of the frame fill one 64 KiB
// segment.
constexpr uint32_t kPageBytes = 0x4000;

// Puts the function number in AH and keeps the caller's AL, which carries the physical page when
// mapping. The registers are passed by value, so the caller's set stays as it was and the answer
// is the returned copy.
Regs Call(uint8_t function, Regs in = {}) {
    in.ax = MakeWord(function, LowByte(in.ax));
    int86(kEmsVector, &in);
    return in;
}

// The driver answers with its status in AH, 0 meaning success. AL is left out because some
// functions return data there, as the version call does.
uint8_t Status(const Regs& out) {
    return HighByte(out.ax);
}

// Takes the page count in BX and returns the handle from DX. A failure is recorded but does not
// stop the caller, which then goes on with whatever DX held.
uint16_t Allocate(uint16_t pages) {
    Regs in;
    in.bx = pages;
    const Regs out = Call(0x43, in);
    EXPECT_EQ(Status(out), 0) << "allocating " << pages << " pages";
    return out.dx;
}

// Leaves AH at its initial value because Call fills it in. A logical page of 0xFFFF asks for the
// physical page to be unmapped.
Regs MapRegs(uint8_t physical, uint16_t logical, uint16_t handle) {
    Regs in;
    in.ax = physical;
    in.bx = logical;
    in.dx = handle;
    return in;
}

// The assertion ends just this helper when mapping fails; the calling test carries on and usually
// reports the wrong bytes as well.
void Map(uint8_t physical, uint16_t logical, uint16_t handle) {
    ASSERT_EQ(Status(Call(0x44, MapRegs(physical, logical, handle))), 0)
        << "mapping logical page " << logical << " of handle " << handle << " at " << int{physical};
}

Regs HandleRegs(uint16_t handle) {
    Regs in;
    in.dx = handle;
    return in;
}

// Valid for physical pages 0 to 3: page 3 starts at offset 0xC000, while 4 would give 0x10000,
// which the cast wraps to 0 and so to page 0.
uint8_t* Frame(int physical) {
    return MK_FP(kEmsFrameSegment, static_cast<uint16_t>(physical * kPageBytes));
}

// A different byte sequence for every seed, so swapped pages show.
void Fill(uint8_t* bytes, int seed) {
    // Byte 0 is 54 for seed 10 and 85 for seed 11, and because 31 is odd, nearby seeds differ at
    // every byte. The i / 256 term shifts each run of 256 bytes by one, so data moved by a
    // multiple of 256 shows too: byte 256 of seed 10 is 55.
    for (uint32_t i = 0; i < kPageBytes; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256 + seed * 31);
    }
}

::testing::AssertionResult Holds(const uint8_t* bytes, int seed) {
    // Recomputes the formula of Fill and stops at the first byte that differs, so a wrong page
    // gives one message and not 16384.
    for (uint32_t i = 0; i < kPageBytes; ++i) {
        const auto expected = static_cast<uint8_t>(i * 7 + i / 256 + seed * 31);
        if (bytes[i] != expected) {
            return ::testing::AssertionFailure()
                   << "byte " << i << " is " << int{bytes[i]} << ", pattern " << seed << " has "
                   << int{expected};
        }
    }
    return ::testing::AssertionSuccess();
}

// The driver goes in last, over reset memory and an emptied service table. Tests that call this
// again in a loop rely on it to start handle numbers at 1 and to drop earlier allocations,
// mappings and saved maps.
void PowerOn(const EmsOptions& options) {
    MemoryReset();
    RemoveAllServices();
    EmsDriverInstall(options);
}

// The default options give 256 pages, a total that the limits in the tests below are worked out
// from. Tests that need another size power on again themselves.
class EmsDriverTest : public ::testing::Test {
   protected:
    void SetUp() override { PowerOn({}); }
};

// Each row starts from a fresh driver, brings it into one state and makes a single call whose
// status is checked. Rows just inside a limit stand beside those just outside it, so a limit that
// is off by one fails in one direction or the other.
TEST_F(EmsDriverTest, EveryStatusCodeComesFromTheCaseThatCausesIt) {
    struct Case {
        const char* name;
        EmsOptions options;
        // A plain function pointer, so the setup lambdas cannot capture and name their handles by
        // number.
        void (*setup)();  // handles are numbered 1, 2, ... in allocation order
        uint8_t function;
        Regs in;
        uint8_t status;
    };
    const auto no_setup = [] {};
    // Handle 1 owns logical pages 0 and 1, which makes 2 the first page past its end and 1 the
    // last valid one.
    const auto one_handle = [] { Allocate(2); };
    // Leaves handle 1 with a saved map, the state in which it can be neither freed nor saved again
    // until the map is restored.
    const auto saved_map = [] {
        Allocate(1);
        Call(0x47, HandleRegs(1));
    };
    const Case cases[] = {
        {"status", {}, no_setup, 0x40, {}, 0x00},
        {"status of a faulty driver", {.status_fault = 0x80}, no_setup, 0x40, {}, 0x80},
        {"map with a handle never given", {}, no_setup, 0x44, MapRegs(0, 0, 5), 0x83},
        {"map with a freed handle",
         {},
         [] { Call(0x45, HandleRegs(Allocate(1))); },
         0x44,
         MapRegs(0, 0, 1),
         0x83},
        {"map with a handle past the table", {}, no_setup, 0x44, MapRegs(0, 0, 0xFFFF), 0x83},
        {"free a handle never given", {}, no_setup, 0x45, HandleRegs(7), 0x83},
        {"pages of a handle never given", {}, no_setup, 0x4C, HandleRegs(3), 0x83},
        {"save for a handle never given", {}, no_setup, 0x47, HandleRegs(3), 0x83},
        {"restore for a handle never given", {}, no_setup, 0x48, HandleRegs(3), 0x83},
        {"function 3Fh", {}, no_setup, 0x3F, {}, 0x84},
        {"function 49h", {}, no_setup, 0x49, {}, 0x84},
        {"function 4Ah", {}, no_setup, 0x4A, {}, 0x84},
        {"function 4Dh", {}, no_setup, 0x4D, {}, 0x84},
        {"allocate with every handle taken",
         {},
         [] {
             // 63 allocations and the system's handle 0 fill a table of 64. With one page each,
             // 193 of the 256 pages are still free, so the refusal is about handles and not about
             // pages.
             for (int handle = 1; handle < 64; ++handle) {
                 Allocate(1);
             }
         },
         0x43,
         Regs{.bx = 1},
         0x85},
        {"free a handle with a saved map", {}, saved_map, 0x45, HandleRegs(1), 0x86},
        {"allocate more than the total", {}, no_setup, 0x43, Regs{.bx = 257}, 0x87},
        {"allocate more than the total, all free",
         {.kilobytes = 64},
         no_setup,
         0x43,
         Regs{.bx = 5},
         0x87},
        {"allocate more than is free", {}, [] { Allocate(200); }, 0x43, Regs{.bx = 57}, 0x88},
        {"allocate no pages", {}, no_setup, 0x43, Regs{.bx = 0}, 0x89},
        {"map a logical page past the handle's", {}, one_handle, 0x44, MapRegs(0, 2, 1), 0x8A},
        {"map a page of the system's handle", {}, no_setup, 0x44, MapRegs(0, 0, 0), 0x8A},
        {"map into physical page 4", {}, one_handle, 0x44, MapRegs(4, 0, 1), 0x8B},
        {"map into physical page 255", {}, one_handle, 0x44, MapRegs(255, 0, 1), 0x8B},
        {"save with the save area full",
         {},
         [] {
             // There is one handle more than the save area has room for: handles 1 to 16 fill it,
             // and handle 17 exists but finds no place.
             for (int handle = 1; handle <= 17; ++handle) {
                 Allocate(1);
             }
             for (uint16_t handle = 1; handle <= 16; ++handle) {
                 ASSERT_EQ(Status(Call(0x47, HandleRegs(handle))), 0);
             }
         },
         0x47,
         HandleRegs(17),
         0x8C},
        {"save twice for a handle", {}, saved_map, 0x47, HandleRegs(1), 0x8D},
        {"restore without a save", {}, one_handle, 0x48, HandleRegs(1), 0x8E},
        {"restore twice",
         {},
         [] {
             // A restore uses up the saved map, so the second one, made by the row itself, has
             // nothing to restore.
             Allocate(1);
             Call(0x47, HandleRegs(1));
             Call(0x48, HandleRegs(1));
         },
         0x48,
         HandleRegs(1),
         0x8E},
        // The cases next to the failures still succeed.
        {"allocate exactly what is free", {}, [] { Allocate(200); }, 0x43, Regs{.bx = 56}, 0x00},
        {"map the last logical page into physical page 3",
         {},
         one_handle,
         0x44,
         MapRegs(3, 1, 1),
         0x00},
        {"free the system's handle", {}, no_setup, 0x45, HandleRegs(0), 0x00},
        {"restore after a save", {}, saved_map, 0x48, HandleRegs(1), 0x00},
        {"free after the saved map was restored",
         {},
         [] {
             // Once the restore has used up the saved map, nothing holds the handle any more and
             // it can be freed.
             Allocate(1);
             Call(0x47, HandleRegs(1));
             Call(0x48, HandleRegs(1));
         },
         0x45,
         HandleRegs(1),
         0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the setup: the rows name handles by number, and that holds just when
        // counting begins again at 1.
        PowerOn(c.options);
        c.setup();
        const Regs out = Call(c.function, c.in);
        EXPECT_EQ(Status(out), c.status) << std::hex << "status " << int{Status(out)};
    }
}

TEST_F(EmsDriverTest, FailedAllocationLeavesDxAlone) {
    Regs in;
    in.bx = 0;
    // A recognisable value, so that a handle written by the refused call would show. The request
    // is refused because it asks for zero pages.
    in.dx = 0x1234;
    const Regs out = Call(0x43, in);
    EXPECT_EQ(Status(out), 0x89);
    EXPECT_EQ(out.dx, 0x1234);
}

TEST_F(EmsDriverTest, FrameVersionAndStatusAnswers) {
    const Regs frame = Call(0x41);
    EXPECT_EQ(Status(frame), 0);
    EXPECT_EQ(frame.bx, 0xE000);
    const Regs version = Call(0x46);
    EXPECT_EQ(version.ax, 0x0040);  // status 0 in AH, 4.0 in AL
}

TEST_F(EmsDriverTest, PageCountsFollowTheSizeAndTheAllocations) {
    struct Case {
        uint32_t kilobytes;
        uint16_t total;
    };
    // Sizes are divided by 16 and rounded down: 4096 KiB gives 256 pages, and 24 KiB gives 1, with
    // the odd 8 KiB unused.
    for (const Case& c : {Case{4096, 256}, Case{64, 4}, Case{24, 1}, Case{16, 1}}) {
        SCOPED_TRACE(std::to_string(c.kilobytes) + " KiB");
        PowerOn({.kilobytes = c.kilobytes});
        // DX holds the total and BX the free pages. Both are equal at first; afterwards BX alone
        // follows the allocations.
        Regs counts = Call(0x42);
        EXPECT_EQ(Status(counts), 0);
        EXPECT_EQ(counts.dx, c.total);
        EXPECT_EQ(counts.bx, c.total);

        const uint16_t handle = Allocate(1);
        counts = Call(0x42);
        EXPECT_EQ(counts.dx, c.total);
        EXPECT_EQ(counts.bx, c.total - 1);

        Call(0x45, HandleRegs(handle));
        EXPECT_EQ(Call(0x42).bx, c.total);
    }
}

TEST_F(EmsDriverTest, HandleCountIncludesTheSystemsHandle) {
    // The count is 1 before any allocation because the system's handle 0 is open from the start,
    // owning no pages.
    EXPECT_EQ(Call(0x4B).bx, 1);
    const uint16_t first = Allocate(3);
    const uint16_t second = Allocate(5);
    EXPECT_NE(first, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(Call(0x4B).bx, 3);

    struct Case {
        uint16_t handle;
        uint16_t pages;
    };
    for (const Case& c : {Case{0, 0}, Case{first, 3}, Case{second, 5}}) {
        SCOPED_TRACE("handle " + std::to_string(c.handle));
        const Regs pages = Call(0x4C, HandleRegs(c.handle));
        EXPECT_EQ(Status(pages), 0);
        EXPECT_EQ(pages.bx, c.pages);
    }

    Call(0x45, HandleRegs(first));
    EXPECT_EQ(Call(0x4B).bx, 2);
    Call(0x45, HandleRegs(0));  // the system's handle stays open
    EXPECT_EQ(Call(0x4B).bx, 2);
    // Both numbers are free after this, and the next allocation must get the lower one, although
    // the other was freed later.
    Call(0x45, HandleRegs(second));
    EXPECT_EQ(Call(0x4B).bx, 1);

    // A freed handle number is given out again.
    EXPECT_EQ(Allocate(1), first);
}

// Mapping a new page over an old one has to keep what the program wrote through the frame, since
// the program makes no call when it writes there.
TEST_F(EmsDriverTest, DataWrittenThroughTheFrameSurvivesRemapping) {
    const uint16_t handle = Allocate(3);
    Map(0, 0, handle);
    Fill(Frame(0), 10);
    Map(0, 1, handle);  // logical page 0 leaves physical page 0
    Fill(Frame(0), 11);
    Map(1, 2, handle);
    Fill(Frame(1), 12);

    Map(0, 0, handle);
    EXPECT_TRUE(Holds(Frame(0), 10));
    EXPECT_TRUE(Holds(Frame(1), 12));
    // Logical page 1 has been out of the frame since page 0 returned, so its bytes can come just
    // from the driver's own storage.
    Map(3, 1, handle);  // a page can come back at another place
    EXPECT_TRUE(Holds(Frame(3), 11));
    Map(2, 2, handle);
    // Failing calls leave the frame as it is.
    EXPECT_EQ(Status(Call(0x44, MapRegs(2, 0, 0x0FFF))), 0x83);
    // The handle has logical pages 0 to 2, so 3 is the first one past its end.
    EXPECT_EQ(Status(Call(0x44, MapRegs(2, 3, handle))), 0x8A);
    EXPECT_TRUE(Holds(Frame(2), 12));
}

TEST_F(EmsDriverTest, TwoHandlesKeepTheirOwnPages) {
    const uint16_t first = Allocate(1);
    const uint16_t second = Allocate(1);
    Map(1, 0, first);
    Map(3, 0, second);
    Fill(Frame(1), 21);
    Fill(Frame(3), 23);

    // For a moment the second handle's page is shown at both places and the first handle's page at
    // none, so the first page's bytes must be stored by this call to be there for the next one.
    Map(1, 0, second);
    Map(3, 0, first);
    EXPECT_TRUE(Holds(Frame(1), 23));
    EXPECT_TRUE(Holds(Frame(3), 21));
}

TEST_F(EmsDriverTest, PageShownAtTwoPlacesKeepsTheChangesMadeThroughEither) {
    const uint16_t handle = Allocate(2);
    Map(0, 0, handle);
    Map(1, 0, handle);
    // The two places now hold different changes to one page. Storing both back whole would let one
    // overwrite the other's byte with its old value, so both changes have to be brought together.
    Frame(0)[10] = 0xAA;
    Frame(1)[20] = 0xBB;
    Map(0, 1, handle);
    Map(1, 1, handle);
    Map(2, 0, handle);
    EXPECT_EQ(Frame(2)[10], 0xAA);
    EXPECT_EQ(Frame(2)[20], 0xBB);
}

// One page at physical pages 0 and 2 is one memory: the last write wins,
// whichever place it went through and whatever value it wrote, the page's
// first value included.
TEST_F(EmsDriverTest, PageShownTwiceKeepsTheLastWriteThroughEitherPlace) {
    struct Case {
        const char* name;
        uint8_t later_value;  // written through physical page 0 after 216 through page 2
    };
    // Writing 0 puts the byte back to what it was before the 216, so a comparison with the page's
    // first contents would take it for unchanged and bring the 216 back.
    for (const Case c : {Case{"back to the page's first value", 0}, Case{"another value", 99},
                         Case{"the same value again", 216}}) {
        SCOPED_TRACE(c.name);
        PowerOn({});
        const uint16_t handle = Allocate(1);
        Map(0, 0, handle);
        Map(2, 0, handle);
        Frame(2)[100] = 216;
        // Unmapping physical page 2 has to carry its 216 into the page and on to physical page 0,
        // which still shows it.
        Map(2, 0xFFFF, handle);
        EXPECT_EQ(Frame(0)[100], 216) << "seen through physical page 0 once the mapping changed";
        Frame(0)[100] = c.later_value;
        // Mapping the page where it already is must store the frame's newer byte before loading,
        // or the older value would return.
        Map(0, 0, handle);
        EXPECT_EQ(Frame(0)[100], c.later_value) << "mapped again at physical page 0";
        Map(3, 0, handle);
        EXPECT_EQ(Frame(3)[100], c.later_value) << "mapped at physical page 3";
    }
}

TEST_F(EmsDriverTest, WriteThroughOnePlaceOfAPageShownTwiceIsSeenAtTheNextCall) {
    const uint16_t handle = Allocate(2);
    Map(1, 1, handle);
    Map(3, 1, handle);
    Frame(3)[5] = 0x5A;
    Frame(1)[6] = 0xA5;
    // The two places are brought into line by a driver call and not at the moment of the write, so
    // this query stands between the writes and the checks.
    EXPECT_EQ(Status(Call(0x4B)), 0);  // any call, none that maps
    EXPECT_EQ(Frame(1)[5], 0x5A);
    EXPECT_EQ(Frame(3)[6], 0xA5);
}

TEST_F(EmsDriverTest, UnmappedPageKeepsItsBytesAndTakesNoWrites) {
    const uint16_t handle = Allocate(1);
    Map(0, 0, handle);
    Fill(Frame(0), 30);
    // Logical page 0xFFFF unmaps physical page 0. The frame stays writable memory, but what is
    // written there no longer belongs to a page.
    Map(0, 0xFFFF, handle);
    Fill(Frame(0), 31);  // lands in no page
    Map(2, 0, handle);
    EXPECT_TRUE(Holds(Frame(2), 30));
}

TEST_F(EmsDriverTest, FreedPagesAreNotWrittenBackFromTheFrame) {
    const uint16_t freed = Allocate(1);
    Map(0, 0, freed);
    Fill(Frame(0), 40);
    ASSERT_EQ(Status(Call(0x45, HandleRegs(freed))), 0);

    // The new handle may receive the very page just freed. A link left between physical page 0 and
    // that page would then store pattern 42 over this handle's 41.
    const uint16_t handle = Allocate(1);
    Map(1, 0, handle);
    Fill(Frame(1), 41);
    Fill(Frame(0), 42);  // physical page 0 still shows the freed page's bytes
    Map(0, 0, handle);   // nothing of page 0 may go anywhere
    EXPECT_TRUE(Holds(Frame(0), 41));
}

TEST_F(EmsDriverTest, RestoredMapShowsThePagesSavedWithTheirLatestBytes) {
    const uint16_t handle = Allocate(4);
    Map(0, 0, handle);
    Map(1, 1, handle);
    Fill(Frame(0), 50);
    Fill(Frame(1), 51);
    ASSERT_EQ(Status(Call(0x47, HandleRegs(handle))), 0);

    // Other pages take both places after the save. Their patterns 52 and 53 exist in the frame
    // alone when the restore comes, so the restore must store them before it loads the saved
    // pages.
    Map(0, 2, handle);
    Map(1, 3, handle);
    Fill(Frame(0), 52);
    Fill(Frame(1), 53);
    ASSERT_EQ(Status(Call(0x48, HandleRegs(handle))), 0);
    EXPECT_TRUE(Holds(Frame(0), 50));
    EXPECT_TRUE(Holds(Frame(1), 51));

    Fill(Frame(0), 54);  // written while the restored map is in place
    Map(2, 2, handle);
    Map(3, 3, handle);
    EXPECT_TRUE(Holds(Frame(2), 52));
    EXPECT_TRUE(Holds(Frame(3), 53));
    // Pages 0 and 1 return in swapped places, so their bytes have to come from storage: 54 shows
    // that the write made after the restore went to logical page 0, and 51 that page 1 was left
    // alone.
    Map(0, 1, handle);
    Map(1, 0, handle);
    EXPECT_TRUE(Holds(Frame(0), 51));
    EXPECT_TRUE(Holds(Frame(1), 54));
}

// Programs can find the driver by following the interrupt vector and comparing the eight bytes at
// offset 0Ah of its segment with a device name.
TEST(EmsDetectionTest, DeviceNameAtOffset0AhOfTheVectorsSegment) {
    struct Case {
        const char* name;
        EmsOptions options;
        std::string_view bytes_at_0Ah;
        bool answers;  // int 0x67 status answers 0
    };
    // The row without a driver gives its view a length of 8, because a view built from the bare
    // literal would end at the first zero byte.
    const Case cases[] = {
        {"installed", {}, "EMMXXXX0", true},
        {"lower-case name", {.lower_case_name = true}, "emmxxxx0", true},
        {"no driver", {.kilobytes = 0}, std::string_view("\0\0\0\0\0\0\0\0", 8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Over a driver with a name, so that a stale name would show.
        PowerOn({});
        // A size of 0 KiB installs no driver: the vector still points at the driver's segment, but
        // the name there must be wiped and int 0x67 go unanswered.
        EmsDriverInstall(c.options);
        const FarAddress vector = getvect(kEmsVector);
        EXPECT_EQ(vector.segment, kEmsDriverSegment);
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(MK_FP(vector.segment, 0x0A)), 8),
                  c.bytes_at_0Ah);

        Regs in;
        // Function 40h with AL at 0, so an answering driver turns the whole register to 0 while an
        // unanswered interrupt leaves 0x4000.
        in.ax = 0x4000;
        int86(kEmsVector, &in);
        if (c.answers) {
            EXPECT_EQ(in.ax, 0x0000);
        } else {
            EXPECT_EQ(in.ax, 0x4000) << "no driver leaves the registers as they were";
        }
    }
}

}  // namespace
}  // namespace dospc
