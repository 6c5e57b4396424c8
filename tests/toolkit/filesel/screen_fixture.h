// A headless PC with the toolkit open for the file-selector tests: input
// from a script written by the test, screen snapshots and a scribbled
// background so that anything left behind or restored wrongly shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "dospc/mouse/mouse.h"
#include "tests/toolkit/shared/toolkit_fixture.h"
#include "toolkit/core/graphics.h"
#include "toolkit/filesel/scrollbar.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/status.h"

namespace filesel_test {

// The toolkit tests' headless PC, memory modes and screen helpers.
using namespace toolkit::testing_support;

class ScreenTest : public ::testing::Test {
   protected:
    // lines: the script, one action a line.
    void PowerOn(const std::vector<std::string>& lines = {}, uint32_t emsKb = 4096) {
        std::string script;  // none unless lines are given, whatever a power-on before had
        if (!lines.empty()) {
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            for (char& c : name) {
                if (c == '/') c = '_';
            }
            std::string text;
            for (const std::string& line : lines) text += line + "\n";
            script = WriteScript("filesel_script_" + name + ".txt", text);
            script_ = script;
        }
        PowerOnHeadless(emsKb, script);
        toolkit::GM_open();
        toolkit::SetScrollBarColours(0);
        int16_t present = 0;
        int16_t buttons = 0;
        toolkit::ResetMouse(&present, &buttons);
        toolkit::ShowMouse();
        showCount_ = toolkit::MouseShowCount;
    }

    static void Scribble() { test_support::Scribble(); }

    void ExpectShowCountKept() const { EXPECT_EQ(toolkit::MouseShowCount, showCount_); }

    void TearDown() override {
        toolkit::GM_close();
        dospc::SetExitInterceptor(nullptr);
        if (!script_.empty()) std::remove(script_.c_str());
    }

    int16_t showCount_ = 0;
    std::string script_;
};

}  // namespace filesel_test
