// The EMS layer against the emulated driver, and against a stand-in driver
// where a test must see which calls are made.
#include "dospc/ems/ems.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "dospc/machine/machine.h"
#include "tests/support/headless.h"
#include "dospc/memory/interrupts.h"
#include "dospc/memory/memory.h"
#include "toolkit/ems/ems.h"

namespace toolkit {
namespace {

// A fresh headless PC whose EMS driver is set up as `options` say.
void PowerOn(const dospc::EmsOptions& options) {
    // The machine's own EMS setting stays at 0, so a driver is there only when the options ask for
    // one. With `kilobytes` 0 nothing is installed, which gives the tests a PC without EMS.
    test_support::PcOptions pc;
    pc.ems_kb = 0;
    dospc::PowerOnWith(test_support::HeadlessConfig(pc), "ems_tests");
    if (options.kilobytes > 0) dospc::EmsDriverInstall(options);
}

// A stand-in driver at segment 9000h that counts its calls and answers
// every call with `stand_in_status`.
int stand_in_calls = 0;
uint8_t stand_in_status = 0;
constexpr uint16_t kStandInSegment = 0x9000;

void StandInService(dospc::Regs* regs) {
    ++stand_in_calls;
    regs->ax = dospc::MakeWord(stand_in_status, dospc::LowByte(regs->ax));
}

// Gives the machine no driver of its own, then points interrupt 67h at 9000:0012 and writes the
// device name at 9000:000A. The two share a segment because detection starts from the vector's
// segment and reads the name at offset 0Ah there, where a DOS device header keeps it.
// `device_name` must have eight readable bytes.
void InstallStandIn(const char* device_name) {
    PowerOn({.kilobytes = 0});
    stand_in_calls = 0;
    stand_in_status = 0;
    dospc::InstallService(0x67, {kStandInSegment, 0x0012}, StandInService);
    for (std::size_t i = 0; i < 8; ++i) {
        dospc::PokeByte(kStandInSegment, static_cast<uint16_t>(0x0A + i),
                        static_cast<uint8_t>(device_name[i]));
    }
}

TEST(DetectEMS, LooksOnlyAtTheDeviceNameAndNeverCallsTheDriver) {
    struct Case {
        const char* device_name;
        bool detected;
    };
    // The comparison has to cover all eight bytes and keep case: the third name differs only in
    // its last character, and the fourth shares only its first four.
    const Case cases[] = {
        {"EMMXXXX0", true},
        {"emmxxxx0", false},
        {"EMMXXXX1", false},
        {"EMMX\0\0\0\0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device_name, 8));
        InstallStandIn(c.device_name);
        EXPECT_EQ(DetectEMS(), c.detected);
        // The counter is not reset between DetectEMS and InitEMS, so the total of 5 also shows
        // that detection added no call; one from it would make 6.
        InitEMS();
        EXPECT_EQ(EMSReady, c.detected);
        // Start-up issues status, counts, frame, version and handle count.
        EXPECT_EQ(stand_in_calls, c.detected ? 5 : 0);
    }
}

// A missing driver is no failure: EMSStatus stays 0, so callers must look at EMSReady to learn
// whether EMS can be used.
TEST(InitEMS, WithoutADriverLeavesEverythingAtZero) {
    PowerOn({.kilobytes = 0});
    EXPECT_FALSE(DetectEMS());
    InitEMS();
    EXPECT_FALSE(EMSReady);
    EXPECT_EQ(EMSStatus, 0);
    EXPECT_EQ(EMSTotalPages, 0);
    EXPECT_EQ(EMSFreePages, 0);
    EXPECT_EQ(EMSFrame, 0);
    EXPECT_EQ(EMSVersion, 0);
    EXPECT_EQ(EMSHandleCount, 0);
}

TEST(InitEMS, ReadsTheStartUpValuesFromTheDriver) {
    PowerOn({.kilobytes = 4096});
    uint16_t earlier_handle = 0;
    // Allocated before InitEMS so that total and free pages differ: 4096 KB in pages of 16 KB are
    // 256, and 3 taken leave 253. Equal numbers would hide a swap of the two counts.
    AllocEMSPages(3, &earlier_handle);  // a handle some other program holds
    InitEMS();
    EXPECT_TRUE(EMSReady);
    EXPECT_EQ(EMSTotalPages, 256);
    EXPECT_EQ(EMSFreePages, 253);
    EXPECT_EQ(EMSFrame, dospc::kEmsFrameSegment);
    EXPECT_EQ(EMSVersion, 0x40);
    uint16_t now_open = 0;
    GetEMSHandleCount(&now_open);
    EXPECT_EQ(EMSHandleCount, now_open);
    EXPECT_FALSE(EMSFailed());
}

TEST(InitEMS, AFailedStatusCallLeavesTheDriverUnusedWithItsText) {
    // The driver is present here and only its status call is made to fail, so EMSReady has to
    // depend on that answer as well as on the name.
    PowerOn({.kilobytes = 4096, .status_fault = 0x80});
    InitEMS();
    EXPECT_FALSE(EMSReady);
    EXPECT_EQ(EMSStatus, 0x80);
    EXPECT_TRUE(EMSFailed());
    EXPECT_STREQ(EMSMessage, "internal EMM s/w error. Possible memory corrution.");
    EXPECT_EQ(EMSTotalPages, 0) << "start-up values are not read";
    EXPECT_EQ(EMSFrame, 0);
}

TEST(EMSCalls, FailuresLeaveTheDriversCodeAndText) {
    PowerOn({});
    InitEMS();
    uint16_t handle = 0;
    AllocEMSPages(2, &handle);
    ASSERT_FALSE(EMSFailed());

    // Physical pages run from 0 to 3 and the handle has logical pages 0 and 1, so the 4 here and
    // the 2 below are the first numbers refused.
    MapEMSPage(4, 0, handle);
    EXPECT_EQ(EMSStatus, 0x8B);
    EXPECT_STREQ(EMSMessage, "Invalid phys page - not 0-3");

    MapEMSPage(0, 2, handle);
    EXPECT_EQ(EMSStatus, 0x8A);
    EXPECT_STREQ(EMSMessage, "Range error for logical page.");

    uint16_t zero_handle = 0xBEEF;
    AllocEMSPages(0, &zero_handle);
    EXPECT_EQ(EMSStatus, 0x89);
    EXPECT_STREQ(EMSMessage, "Attempt to alloc no pages.");

    // A success keeps the last failure's text; only the status changes.
    MapEMSPage(3, 1, handle);
    // EMSMessage alone therefore does not tell whether the last call worked; ask EMSFailed before
    // showing it.
    EXPECT_EQ(EMSStatus, 0);
    EXPECT_FALSE(EMSFailed());
    EXPECT_STREQ(EMSMessage, "Attempt to alloc no pages.");
}

TEST(EMSCalls, AllocationMappingAndFreeingReachTheFrame) {
    PowerOn({});
    InitEMS();
    uint16_t handle = 0;
    AllocEMSPages(5, &handle);
    uint16_t pages = 0;
    GetEMSHandlePages(handle, &pages);
    EXPECT_EQ(pages, 5);
    uint16_t total = 0;
    uint16_t free_pages = 0;
    GetPageCounts(&total, &free_pages);
    // EMSFreePages still holds the number InitEMS read; AllocEMSPages does not lower it, and
    // GetPageCounts gives the current one.
    EXPECT_EQ(free_pages, EMSFreePages - 5);

    MapEMSPage(1, 4, handle);
    dospc::PokeByte(EMSFrame, kEMSPageBytes + 17, 0x5A);
    MapEMSPage(1, 0, handle);
    EXPECT_EQ(dospc::PeekByte(EMSFrame, kEMSPageBytes + 17), 0);
    MapEMSPage(2, 4, handle);
    EXPECT_EQ(dospc::PeekByte(EMSFrame, 2 * kEMSPageBytes + 17), 0x5A)
        << "logical page 4 keeps what was written through physical page 1";

    SaveEMSMap(handle);
    EXPECT_FALSE(EMSFailed());
    RestoreEMSMap(handle);
    EXPECT_FALSE(EMSFailed());

    FreeEMSPages(handle);
    EXPECT_FALSE(EMSFailed());
    FreeEMSPages(handle);
    EXPECT_EQ(EMSStatus, 0x83);
    EXPECT_STREQ(EMSMessage, "invalid EMM handle.");
}

// A stand-in driver that keeps the registers it was called with and answers
// with distinct words in BX and DX, a version byte in AL and `stand_in_status`.
dospc::Regs call_seen;
// The registers are copied before the answers overwrite them, as input and output share the same
// structure. BX and DX get different words so that a wrapper reading the wrong one is noticed.
void AnsweringService(dospc::Regs* regs) {
    call_seen = *regs;
    regs->bx = 0xB0B1;
    regs->dx = 0xD0D1;
    regs->ax = dospc::MakeWord(stand_in_status, 0x32);
}

TEST(EMSCalls, EachCallLoadsItsRegistersAndTakesItsOutputWhateverTheStatus) {
    // Static, because a lambda that turns into a plain function pointer cannot capture locals but
    // may name static ones.
    static uint16_t word_out = 0;
    static uint16_t second_out = 0;
    static uint8_t byte_out = 0;
    struct Case {
        const char* name;
        void (*call)();
        // AH carries the function number and AL its small argument: mapping physical page 3 gives
        // 4403h. A 0 in BX or DX means that the wrapper must clear a register the call does not
        // use.
        uint16_t ax, bx, dx;    // as the driver sees them
        uint16_t word, second;  // word_out and second_out afterwards
        uint8_t byte;           // byte_out afterwards
    };
    const Case cases[] = {
        {"MapEMSPage", [] { MapEMSPage(3, 0x0123, 0x0456); }, 0x4403, 0x0123, 0x0456, 0, 0, 0},
        {"FreeEMSPages", [] { FreeEMSPages(0x0789); }, 0x4500, 0, 0x0789, 0, 0, 0},
        {"SaveEMSMap", [] { SaveEMSMap(0x0A0B); }, 0x4700, 0, 0x0A0B, 0, 0, 0},
        {"RestoreEMSMap", [] { RestoreEMSMap(0x0C0D); }, 0x4800, 0, 0x0C0D, 0, 0, 0},
        {"AllocEMSPages: the handle from DX", [] { AllocEMSPages(7, &word_out); }, 0x4300, 7, 0,
         0xD0D1, 0, 0},
        {"GetEMSHandlePages: from BX", [] { GetEMSHandlePages(0x0E0F, &word_out); }, 0x4C00, 0,
         0x0E0F, 0xB0B1, 0, 0},
        {"GetPageFrame: from BX", [] { GetPageFrame(&word_out); }, 0x4100, 0, 0, 0xB0B1, 0, 0},
        {"GetEMSHandleCount: from BX", [] { GetEMSHandleCount(&word_out); }, 0x4B00, 0, 0, 0xB0B1,
         0, 0},
        {"GetPageCounts: total from DX, free from BX",
         [] { GetPageCounts(&word_out, &second_out); }, 0x4200, 0, 0, 0xD0D1, 0xB0B1, 0},
        {"GetEMSVersion: from AL", [] { GetEMSVersion(&byte_out); }, 0x4600, 0, 0, 0, 0, 0x32},
    };
    // Outputs are stored on failure too, so a caller must check the status before it uses them.
    for (const uint8_t status : {uint8_t{0}, uint8_t{0x89}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", status " + std::to_string(status));
            InstallStandIn("EMMXXXX0");
            // Replaces the service just hooked at the same address. This and the status come after
            // InstallStandIn, which hooks StandInService and resets the status to 0.
            dospc::InstallService(0x67, {kStandInSegment, 0x0012}, AnsweringService);
            stand_in_status = status;
            word_out = second_out = 0;
            byte_out = 0;
            c.call();
            EXPECT_EQ(call_seen.ax, c.ax);
            EXPECT_EQ(call_seen.bx, c.bx);
            EXPECT_EQ(call_seen.dx, c.dx);
            EXPECT_EQ(EMSStatus, status);
            EXPECT_EQ(word_out, c.word);
            EXPECT_EQ(second_out, c.second);
            EXPECT_EQ(byte_out, c.byte);
        }
    }
}

// Every failure code of the standard, as a driver answers it, leaves its
// text in EMSMessage; the codes just outside the range have none.
TEST(EMSStatusText, EachStandardFailureCodeLeavesItsText) {
    struct Case {
        uint8_t status;
        const char* text;  // nullptr: no text
    };
    const Case cases[] = {
        {0x7F, nullptr},
        {0x80, "internal EMM s/w error. Possible memory corrution."},
        {0x81, "EMM h/w error."},
        {0x82, "EMM busy."},
        {0x83, "invalid EMM handle."},
        {0x84, "invalid EMM function."},
        {0x85, "No more EMM handles."},
        {0x86, "Can't save or  restore EMM registers."},
        {0x87, "Out of phys pages - none allocated."},
        {0x88, "Out of pages - none allocated."},
        {0x89, "Attempt to alloc no pages."},
        {0x8A, "Range error for logical page."},
        {0x8B, "Invalid phys page - not 0-3"},
        {0x8C, "Save area is full."},
        {0x8D, "Already saved for that handle."},
        {0x8E, "Cant find restore for that handle."},
        {0x8F, "invalid EMM sub-function."},
        {0x90, nullptr},
    };
    constexpr char kEarlier[] = "a text left by an earlier call";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << std::hex << int{c.status});
        InstallStandIn("EMMXXXX0");
        // Plants a text that belongs to no status code, so that an untouched message can be told
        // from a rewritten one.
        std::strncpy(EMSMessage, kEarlier, sizeof EMSMessage - 1);
        stand_in_status = c.status;
        GetEMSStatus();
        EXPECT_EQ(EMSStatus, c.status);
        // A status other than 0 counts as a failure even at 7Fh and 90h, which have no text.
        EXPECT_TRUE(EMSFailed());
        if (c.text == nullptr) {
            EXPECT_EQ(EMSStatusText(c.status), nullptr);
            EXPECT_STREQ(EMSMessage, kEarlier) << "a code without a text leaves the old one";
        } else {
            EXPECT_STREQ(EMSStatusText(c.status), c.text);
            EXPECT_STREQ(EMSMessage, c.text);
        }
    }
}

}  // namespace
}  // namespace toolkit
