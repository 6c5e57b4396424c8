// The mouse layer over the emulated driver: the show count, the no-mouse
// state, the CGA coordinate scaling, the driver information and OpenMouse.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "dospc/clock/clock.h"
#include "mouse_fixture.h"

namespace toolkit {
namespace {

using testing_support::MousePowerOn;

// The pointer shows only while the count is above 0, so each hide needs its own show. "hhs" runs
// -1, -2, -1 and stays hidden; "hs" ends at 0, where a count held at 0 would have reached 1 and
// shown the pointer.
TEST(MouseShowCount, CountsEveryShowAndHideWithoutClamping) {
    struct Case {
        const char* calls;  // 's' ShowMouse, 'h' HideMouse
        int16_t count;
        bool pointer_shown;
    };
    const Case cases[] = {
        {"", 0, false},   {"s", 1, true},     {"ss", 2, true},    {"sh", 0, false},
        {"hs", 0, false}, {"hhs", -1, false}, {"shsh", 0, false}, {"shs", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("calls \"") + c.calls + "\"");
        MousePowerOn(true);
        int16_t reset_status = 0, buttons = 0;
        // The reset marks the mouse as present, without which ReadMouse would leave its arguments
        // alone and count would stay 99.
        ResetMouse(&reset_status, &buttons);
        int16_t last = 0;
        for (const char* call = c.calls; *call != '\0'; ++call) {
            last = *call == 's' ? ShowMouse() : HideMouse();
            EXPECT_EQ(last, MouseShowCount) << "each call gives back the new count";
        }
        EXPECT_EQ(MouseShowCount, c.count);
        int16_t x = 0, y = 0, count = 99, read_buttons = 0;
        ReadMouse(&x, &y, &count, &read_buttons);
        // ReadMouse's third result is the show count, not a number of button presses.
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(dospc::MousePointerShown(), c.pointer_shown);
    }
}

TEST(ReadMouse, HalvesTheDriversXOnACgaScreenOnly) {
    struct Case {
        int16_t cga;
        int driver_x;
        int16_t x;
    };
    // Halving rounds toward zero: 639 gives 319, 1 gives 0 and -3 gives -1, where an arithmetic
    // shift would give -2.
    const Case cases[] = {
        {1, 639, 319}, {1, -3, -1}, {1, 1, 0}, {0, 639, 639}, {0, -3, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("CGA " + std::to_string(c.cga) + ", driver x " + std::to_string(c.driver_x));
        MousePowerOn(true);
        int16_t status = 0, buttons = 0;
        ResetMouse(&status, &buttons);
        // The range has to reach below 0, or the driver would stop the pointer before it got to
        // -3.
        SetMouseXRange(-10, 639);
        CGAScreen = c.cga;
        dospc::MouseHostMoveTo(c.driver_x, 77);
        dospc::MouseHostButton(1, true, dospc::ClockNowUs());
        int16_t x = 0, y = 0, count = 0;
        ReadMouse(&x, &y, &count, &buttons);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, 77);
        // Button 1 is reported as bit 1 of the state, hence 2. Only x is scaled; y stays 77 in
        // both modes.
        EXPECT_EQ(buttons, 2);
    }
}

// The reverse of ReadMouse's halving: x 100 on a CGA screen becomes 200 for the driver, so a
// position set and then read comes back the same. y is passed on as it is.
TEST(MoveMouse, DoublesXForTheDriverOnACgaScreen) {
    struct Case {
        int16_t cga;
        int16_t x;
        int driver_x;
    };
    for (const Case& c : {Case{1, 100, 200}, Case{0, 100, 100}}) {
        SCOPED_TRACE("CGA " + std::to_string(c.cga));
        MousePowerOn(true);
        int16_t status = 0, buttons = 0;
        ResetMouse(&status, &buttons);
        CGAScreen = c.cga;
        MoveMouse(c.x, 150);
        EXPECT_EQ(dospc::MouseDriverX(), c.driver_x);
        EXPECT_EQ(dospc::MouseDriverY(), 150);
        EXPECT_EQ(MouseX, 0) << "with a mouse the toolkit's own position is not touched";
    }
}

// Without a driver MoveMouse stores the position in MouseX and MouseY. ReadMouse doesn't copy it
// out but returns with its arguments untouched, so a caller must give them values beforehand. The
// four different negative numbers would show a write to any one of them.
TEST(NoMouse, MoveMouseKeepsTheToolkitsPositionAndReadsWriteNothing) {
    MousePowerOn(false);
    int16_t status = 7, buttons = 7;
    ResetMouse(&status, &buttons);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(MousePresent(), 0);

    MoveMouse(10, 20);
    EXPECT_EQ(MouseX, 10);
    EXPECT_EQ(MouseY, 20);

    int16_t x = -5, y = -6, count = -7, read_buttons = -8;
    ReadMouse(&x, &y, &count, &read_buttons);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, -6);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(read_buttons, -8);

    // Show and hide still count.
    ShowMouse();
    ShowMouse();
    HideMouse();
    EXPECT_EQ(MouseShowCount, 1);
}

// MousePresent answers from a flag that ResetMouse sets, not by asking the driver. ResetMouseInfo
// does find the mouse and its two buttons, yet the flag stays 0 until ResetMouse runs.
// SoftResetMouse reports 0 with a driver and -1 without one.
TEST(ResetMouse, SetsThePresentFlagAndResetMouseInfoLeavesIt) {
    MousePowerOn(true);
    EXPECT_EQ(MousePresent(), 0) << "nothing is known before the first reset";
    const MouseResetResult* info = ResetMouseInfo();
    EXPECT_NE(info->status, 0);
    EXPECT_EQ(info->buttons, 2);
    EXPECT_EQ(MousePresent(), 0);
    int16_t status = 0, buttons = 0;
    ResetMouse(&status, &buttons);
    EXPECT_EQ(MousePresent(), 1);
    EXPECT_EQ(buttons, 2);

    int16_t result = 5;
    SoftResetMouse(&result);
    EXPECT_EQ(result, 0);
    MousePowerOn(false);
    SoftResetMouse(&result);
    EXPECT_EQ(result, -1);
}

TEST(GetButtonPress, ReportsPressesAndReleasesWithoutScaling) {
    MousePowerOn(true);
    int16_t status = 0, buttons = 0;
    ResetMouse(&status, &buttons);
    CGAScreen = 1;
    // The driver shows a program one change of a button per read.
    const auto hand_then_read = [](bool down) {
        dospc::MouseHostButton(0, down, dospc::ClockNowUs());
        int16_t held = 0, count = 0, x = 0, y = 0;
        GetButtonRelease(1, &held, &count, &x, &y);
    };
    dospc::MouseHostMoveTo(300, 40);
    hand_then_read(true);
    dospc::MouseHostMoveTo(500, 60);
    hand_then_read(false);
    hand_then_read(true);

    int16_t state = 0, count = 0, x = 0, y = 0;
    GetButtonPress(0, &state, &count, &x, &y);
    EXPECT_EQ(state, 1);
    // Button 0 went down at 300, 40 and again at 500, 60. The count covers both presses, while the
    // position is that of the latest. ReadMouse would have halved this x to 250.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(x, 500) << "no CGA halving";
    EXPECT_EQ(y, 60);
    GetButtonRelease(0, &state, &count, &x, &y);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(x, 500);
    GetButtonPress(1, &state, &count, &x, &y);
    EXPECT_EQ(count, 0);
}

TEST(MouseDriverCalls, RangesHideAreaAndDisableReachTheDriver) {
    MousePowerOn(true);
    int16_t status = 0, buttons = 0;
    ResetMouse(&status, &buttons);
    SetMouseXRange(100, 200);
    SetMouseYRange(300, 50);  // the driver orders them
    // The ranges are now 100 to 200 and, once ordered, 50 to 300, so a move to 5, 400 stops at
    // 100, 300. The hide area set below is chosen around that point.
    dospc::MouseHostMoveTo(5, 400);
    EXPECT_EQ(dospc::MouseDriverX(), 100);
    EXPECT_EQ(dospc::MouseDriverY(), 300);

    ShowMouse();
    EXPECT_TRUE(dospc::MousePointerShown());
    SetHideArea(90, 290, 120, 320);
    EXPECT_FALSE(dospc::MousePointerShown()) << "the pointer is inside the hide area";

    DisableMouseDriver();
    dospc::MouseHostMoveTo(150, 100);
    EXPECT_EQ(dospc::MouseDriverX(), 100) << "a disabled driver ignores the hand";
    EnableMouseDriver();
    dospc::MouseHostMoveTo(150, 100);
    EXPECT_EQ(dospc::MouseDriverX(), 150);

    // Eight mickeys to eight pixels make one mickey a pixel, so the motion can be compared with
    // the distance moved.
    SetMickeyRatio(8, 8);
    int16_t h = 0, v = 0;
    // Reading the motion also clears it. This first read throws away what the earlier moves built
    // up, leaving just 150 to 160 and 100 to 120 for the second: 10 and 20.
    GetMouseMotion(&h, &v);
    dospc::MouseHostMoveTo(160, 120);
    GetMouseMotion(&h, &v);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(v, 20);
}

// A stand-in driver that reports a chosen mouse type for function 24h.
uint8_t stand_in_type = 0;
// Only function 24h is answered: BX carries the version, CX the mouse type and the IRQ number 5 in
// one byte each. The type comes from a variable outside because the service is a plain function
// with no argument for it.
void StandInMouse(dospc::Regs* regs) {
    if (regs->ax == 0x24) {
        regs->bx = 0x0726;
        regs->cx = dospc::MakeWord(stand_in_type, 5);
    }
}

// Types 1 to 5 have names. For 0, 6 and 255 the buffer isn't written at all, not even with an
// empty string, so a caller has to fill it beforehand. The version and the IRQ are still delivered
// for those types.
TEST(GetMouseInfo, NamesTheKnownTypesAndLeavesTheBufferForOthers) {
    struct Case {
        uint8_t type;
        const char* name;
    };
    const Case cases[] = {
        {0, "untouched"}, {1, "BUS MOUSE"}, {2, "SER MOUSE"}, {3, "INPORT MOUSE"},
        {4, "PS2 MOUSE"}, {5, "HP MOUSE"},  {6, "untouched"}, {255, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        dospc::MemoryReset();
        dospc::RemoveAllServices();
        dospc::InstallService(0x33, {0xC800, 0}, StandInMouse);
        stand_in_type = c.type;
        char name[kMouseTypeNameSize];
        std::strcpy(name, "untouched");
        uint16_t version = 0;
        int16_t irq = 0;
        GetMouseInfo(&version, name, sizeof name, &irq);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(version, 0x0726);
        EXPECT_EQ(irq, 5);
    }
}

// A stand-in driver that keeps the registers of the last call.
dospc::Regs last_call;
// Changes no registers, so what it stores is exactly what the wrapper loaded before the interrupt.
void RecordingMouse(dospc::Regs* regs) {
    last_call = *regs;
}

// Registers left out of an expected row are 0, so a wrapper must clear those it has no use for and
// not pass on leftovers. Negative arguments travel as 16-bit two's complement: -5 arrives as
// 0xFFFB. SetMouseHandler puts the event mask in CX and the handler's address in ES:DX.
TEST(MouseDriverCalls, EachOperationLoadsItsRegisters) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, which is what lets them convert to this plain function
        // pointer.
        void (*call)();
        dospc::Regs expected;  // ax, bx, cx, dx, si, di, ds, es
    };
    const Case cases[] = {
        {"SetMouseXRange", [] { SetMouseXRange(-5, 600); }, {0x07, 0, 0xFFFB, 600}},
        {"SetMouseYRange", [] { SetMouseYRange(3, 470); }, {0x08, 0, 3, 470}},
        {"SetTextCursor", [] { SetTextCursor(1, 0x77FF, 0x7700); }, {0x0A, 1, 0x77FF, 0x7700}},
        {"SetMouseHandler",
         [] { SetMouseHandler(0x1F, 0x1234, 0x5678); },
         {0x0C, 0, 0x1F, 0x5678, 0, 0, 0, 0x1234}},
        {"LightPenOn", [] { LightPenOn(); }, {0x0D}},
        {"LightPenOff", [] { LightPenOff(); }, {0x0E}},
        {"SetMickeyRatio", [] { SetMickeyRatio(8, 16); }, {0x0F, 0, 8, 16}},
        {"SetHideArea", [] { SetHideArea(10, 20, 30, 40); }, {0x10, 0, 10, 20, 30, 40}},
        {"SetSpeedThreshold", [] { SetSpeedThreshold(64); }, {0x13, 0, 0, 64}},
        {"DisableMouseDriver", [] { DisableMouseDriver(); }, {0x1F}},
        {"EnableMouseDriver", [] { EnableMouseDriver(); }, {0x20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dospc::MemoryReset();
        dospc::RemoveAllServices();
        dospc::InstallService(0x33, {0xC800, 0}, RecordingMouse);
        // Fills the record with a value no row expects, so a wrapper that never reaches the driver
        // fails here and can't pass on the registers of the case before.
        last_call = dospc::Regs{0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE};
        c.call();
        EXPECT_EQ(last_call.ax, c.expected.ax);
        EXPECT_EQ(last_call.bx, c.expected.bx);
        EXPECT_EQ(last_call.cx, c.expected.cx);
        EXPECT_EQ(last_call.dx, c.expected.dx);
        EXPECT_EQ(last_call.si, c.expected.si);
        EXPECT_EQ(last_call.di, c.expected.di);
        EXPECT_EQ(last_call.es, c.expected.es);
    }
}

// The size passed counts the closing NUL: 6 leaves room for five letters, so "INPORT MOUSE" is cut
// to "INPOR" with the NUL in name[5].
TEST(GetMouseInfo, NeverWritesPastTheCallersBuffer) {
    dospc::MemoryReset();
    dospc::RemoveAllServices();
    dospc::InstallService(0x33, {0xC800, 0}, StandInMouse);
    stand_in_type = 3;
    // Two bytes larger than the size given to GetMouseInfo, so that a write past the limit lands
    // on a 'z' inside the array, where the last check can see it.
    char name[8];
    std::memset(name, 'z', sizeof name);
    uint16_t version = 0;
    int16_t irq = 0;
    GetMouseInfo(&version, name, 6, &irq);
    EXPECT_STREQ(name, "INPOR");
    EXPECT_EQ(name[6], 'z');
}

}  // namespace
}  // namespace toolkit
