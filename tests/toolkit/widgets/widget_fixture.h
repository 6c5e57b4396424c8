// A headless PC with the toolkit open over a scribbled screen, the mouse on,
// and scripted input started only once a test has set its widget up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "dospc/clock/clock.h"
#include "dospc/graphics/graphics.h"
#include "dospc/mouse/mouse.h"
#include "dospc/script/script.h"
#include "dospc/speaker/speaker.h"
#include "tests/toolkit/shared/toolkit_fixture.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/graphics.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/menu.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/status.h"
#include "toolkit/widgets/menus.h"

namespace toolkit::testing_support {

// The status of a run stopped because the script was used up while the
// program still waited for input.
inline constexpr int kScriptEndedExit = dospc::kScriptEndedStatus;

// Opens the toolkit on a fresh PC and scribbles the screen.
inline void OpenToolkit(uint32_t ems_kb, bool mouse = true) {
    PowerOnHeadless(ems_kb, {}, mouse);
    GM_open();
    OpenMouse("");
    Scribble();
}

// Starts playing a script (one action a line) from now on.
inline void Play(const std::string& text) {
    dospc::Script script;
    std::string error;
    ASSERT_TRUE(dospc::ParseScript(text, "test script", &script, &error)) << error;
    dospc::ScriptStart(std::move(script));
}

// Runs a widget until it returns. False, with the reason, when the run was
// stopped instead: the script was used up while the widget still waited
// (status 3), or an expect-pixel of the script failed (status 99).
inline ::testing::AssertionResult Returns(const std::function<void()>& widget) {
    try {
        widget();
    } catch (const ExitCalled& exit) {
        return ::testing::AssertionFailure() << "the run stopped with status " << exit.status;
    }
    return ::testing::AssertionSuccess();
}

// The status the run stopped with, or -1 when the widget returned.
inline int StopStatus(const std::function<void()>& widget) {
    try {
        widget();
    } catch (const ExitCalled& exit) {
        return exit.status;
    }
    return -1;
}

// The pointer where the script would put it, without firing anything.
inline void PointerAt(int x, int y) {
    dospc::MouseHostMoveTo(x, y);
}

// Fills a menu record's items and title.
inline void SetItems(Menu* menu, std::initializer_list<const char*> items, const char* title = "") {
    int16_t status = 0;
    InitMenu(static_cast<int16_t>(items.size()), menu, &status);
    ASSERT_EQ(status, 0);
    int16_t i = 1;
    for (const char* item : items) {
        std::strcpy(menu->itemText[i++], item);
    }
    std::strcpy(menu->title, title);
}

inline bool Inverted(const Screen& before, const Screen& after, int x, int y) {
    return PixelOf(after, x, y) == (PixelOf(before, x, y) ^ 15);
}

// Every pixel of r (borders included) is inverted, and the pixels just
// outside it are not.
inline ::testing::AssertionResult InvertedExactly(const Screen& before, const Screen& after,
                                                  const Rect& r) {
    for (int y = r.top - 1; y <= r.bottom + 1; ++y) {
        for (int x = r.left - 1; x <= r.right + 1; ++x) {
            if (x < 0 || y < 0 || x >= dospc::kScreenWidth || y >= dospc::kScreenHeight) continue;
            const bool inside = x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
            const bool inverted = Inverted(before, after, x, y);
            const bool same = PixelOf(after, x, y) == PixelOf(before, x, y);
            if (inside && !inverted) {
                return ::testing::AssertionFailure() << "(" << x << ", " << y << ") not inverted";
            }
            if (!inside && !same) {
                return ::testing::AssertionFailure() << "(" << x << ", " << y << ") changed";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

inline uint64_t NowMs() {
    return dospc::ClockNowUs() / 1000;
}

}  // namespace toolkit::testing_support
