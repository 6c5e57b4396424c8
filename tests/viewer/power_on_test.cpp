// A power-on gives the toolkit and the viewer back their load-time state,
// layer by layer, with no reset call of the test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "tests/support/headless.h"
#include "tests/support/scratch.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/graphics.h"
#include "toolkit/core/input.h"
#include "toolkit/ems/ems.h"
#include "toolkit/filesel/scrollbar.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/status.h"
#include "viewer/loader.h"
#include "viewer/sheet.h"
#include "viewer/tilvane.h"

namespace {

// No EMS driver, so that GM_open turns UseEMS off and saved areas go to the
// far heap, where a power-on must give them back.
void PowerOnWithoutEms() {
    test_support::PcOptions options;
    options.ems_kb = 0;
    test_support::DetachKeyboard();
    dospc::PowerOnWith(test_support::HeadlessConfig(options), "power_on_tests");
    // Registered after the power-on, so the fresh machine has the driver by the time a case calls
    // GM_open.
    dospc::registerbgidriver(&dospc::EGAVGA_driver);
}

// Just its address counts: the PrePollHook case installs it to make the hook non-null and never
// calls it.
int16_t NoPoll() {
    return -1;
}

// One piece of state, read as a long whatever its type, so that one loop can compare them all: a
// hook or pointer becomes 0 for null and 1 otherwise, EMSMessage becomes its length, and
// SelectorSpec becomes 1 while it equals "*.tis".
struct Case {
    const char* name;
    std::function<void()> change;  // leaves the value off its load-time value
    // Looks the state up afresh at each call: before the change, after it, and after the second
    // power-on.
    std::function<long()> value;
    long loadTime;
};

// Each case starts from a power-on of its own, so it does not see what an earlier case changed.
// HatchDivisor, for example, must read 3 on the fresh machine, something else once the change has
// made it 7, and 3 again after the next power-on.
TEST(PowerOn, PutsEveryLayersStateBackToItsLoadTimeValue) {
    // Load-time values other than 0, such as 11 for CaretColour or 0xFFFF for EMSHandlesAtStart,
    // would fail a power-on that merely zeroed everything.
    const Case cases[] = {
        // shared
        {"KeyHit", [] { toolkit::KeyHit = 1; }, [] { return long{toolkit::KeyHit}; }, 0},
        {"DesktopColour after GM_open", [] { toolkit::GM_open(); },
         [] { return long{toolkit::DesktopColour}; }, 0},
        {"CaretColour after GM_open", [] { toolkit::GM_open(); },
         [] { return long{toolkit::CaretColour}; }, 11},
        {"ScreenRect after GM_open", [] { toolkit::GM_open(); },
         [] { return long{toolkit::ScreenRect.right}; }, 0},
        {"HatchDivisor", [] { toolkit::HatchDivisor = 7; },
         [] { return long{toolkit::HatchDivisor}; }, 3},
        {"SaveDepth after a save",
         [] {
             toolkit::GM_open();
             const toolkit::Rect r{10, 10, 50, 50};
             int16_t status = 0;
             // The status is not looked at here; a save that leaves SaveDepth at 1 is caught by
             // the check that the change shows.
             toolkit::SaveArea(&r, &status);
         },
         [] { return long{toolkit::SaveDepth}; }, 1},
        // mouse
        {"MouseShowCount", [] { toolkit::ShowMouse(); },
         [] { return long{toolkit::MouseShowCount}; }, 0},
        {"the mouse found by OpenMouse", [] { toolkit::OpenMouse(""); },
         [] { return long{toolkit::MousePresent()}; }, 0},
        // ems
        {"EMSStatus", [] { toolkit::EMSStatus = 0x80; }, [] { return long{toolkit::EMSStatus}; },
         0},
        {"EMSMessage", [] { std::strcpy(toolkit::EMSMessage, "stale"); },
         [] { return long(std::strlen(toolkit::EMSMessage)); }, 0},
        // core
        {"UseEMS after GM_open found no driver", [] { toolkit::GM_open(); },
         [] { return long{toolkit::UseEMS}; }, 1},
        {"EMSHandlesAtStart", [] { toolkit::EMSHandlesAtStart = 3; },
         [] { return long{toolkit::EMSHandlesAtStart}; }, 0xFFFF},
        {"GraphicsOpened after GM_open", [] { toolkit::GM_open(); },
         [] { return long{toolkit::GraphicsOpened}; }, 0},
        {"PrePollHook", [] { toolkit::PrePollHook = NoPoll; },
         [] { return toolkit::PrePollHook == nullptr ? 0L : 1L; }, 0},
        {"CaretOn", [] { toolkit::CaretOn = 1; }, [] { return long{toolkit::CaretOn}; }, 0},
        {"slot 1 of the saved areas after a save",
         [] {
             toolkit::GM_open();
             const toolkit::Rect r{10, 10, 50, 50};
             int16_t status = 0;
             // The same save as in the SaveDepth case, seen through slot 1: its free field must
             // leave 1 here and be 1 again after the power-on.
             toolkit::SaveArea(&r, &status);
         },
         [] { return long{toolkit::SavedAreas[1].free}; }, 1},
        // filesel
        {"ThumbColour of the monochrome set", [] { toolkit::SetScrollBarColours(2); },
         [] { return long{toolkit::ThumbColour}; }, 7},
        {"ArrowColour of the monochrome set", [] { toolkit::SetScrollBarColours(2); },
         [] { return long{toolkit::ArrowColour}; }, 15},
        // viewer
        {"TileSetPath", [] { tilvane::TileSetPath = "OLD.TIS"; },
         [] { return long(tilvane::TileSetPath.size()); }, 0},
        {"SelectorSpec", [] { tilvane::SelectorSpec = "*.x"; },
         [] { return long{tilvane::SelectorSpec == "*.tis"}; }, 1},
        {"ChosenEntry", [] { tilvane::ChosenEntry = 4; }, [] { return long{tilvane::ChosenEntry}; },
         0},
        {"TileRectPtrs", [] { tilvane::TileRectPtrs[0] = &tilvane::TileRects[0]; },
         [] { return tilvane::TileRectPtrs[0] == nullptr ? 0L : 1L; }, 0},
        {"LastLoad", [] { tilvane::LastLoad.opened = 1; },
         [] { return long{tilvane::LastLoad.opened}; }, 0},
    };
    // No colour file of the caller's folder.
    const std::filesystem::path home = std::filesystem::current_path();
    const test_support::ScratchDir folder("power_on");
    std::filesystem::current_path(folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PowerOnWithoutEms();
        EXPECT_EQ(c.value(), c.loadTime) << "a fresh PC starts at the load-time value";
        c.change();
        // Without this check, a change that did nothing would let the last comparison pass
        // although nothing had been put back.
        EXPECT_NE(c.value(), c.loadTime) << "the change shows";
        // A change that called GM_open leaves graphics mode on, while a plain assignment does not,
        // hence the test before closing.
        if (dospc::GraphicsActive()) dospc::closegraph();
        PowerOnWithoutEms();
        EXPECT_EQ(c.value(), c.loadTime);
    }
    // Goes back while `folder` still exists: its destructor runs after this line and should not
    // find the process inside it.
    std::filesystem::current_path(home);
}

}  // namespace
