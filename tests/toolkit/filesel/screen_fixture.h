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
#include "toolkit/core/graphics.h"
#include "toolkit/filesel/scrollbar.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/input.h"
#include "toolkit/shared/status.h"

namespace filesel_test {

struct ExitCalled {
    int status = 0;
};

inline void ThrowOnExit(int status) {
    throw ExitCalled{status};
}

using Snapshot = std::vector<uint8_t>;

inline Snapshot TakeSnapshot() {
    const uint8_t* pixels = dospc::ScreenPixels();
    return Snapshot(pixels, pixels + dospc::kScreenWidth * dospc::kScreenHeight);
}

// Where two snapshots first differ, for failure messages.
inline std::string FirstDifference(const Snapshot& a, const Snapshot& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) {
            return "pixel (" + std::to_string(i % dospc::kScreenWidth) + ", " +
                   std::to_string(i / dospc::kScreenWidth) + ") was " + std::to_string(a[i]) +
                   ", is " + std::to_string(b[i]);
        }
    }
    return "none";
}

class ScreenTest : public ::testing::Test {
   protected:
    // lines: the script, one action a line.
    void PowerOn(const std::vector<std::string>& lines = {}, uint32_t emsKb = 4096) {
        std::freopen("/dev/null", "r", stdin);
        dospc::SetExitInterceptor(ThrowOnExit);
        dospc::MachineConfig config;
        config.screen = dospc::ScreenSetting::kHeadless;
        config.ems_kb = emsKb;
        if (!lines.empty()) {
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            for (char& c : name) {
                if (c == '/') c = '_';
            }
            script_ = ::testing::TempDir() + "filesel_script_" + name + ".txt";
            std::FILE* file = std::fopen(script_.c_str(), "w");
            ASSERT_NE(file, nullptr);
            for (const std::string& line : lines) std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
            config.script_path = script_;
        }
        dospc::PowerOnWith(config, "filesel_tests");
        dospc::registerbgidriver(&dospc::EGAVGA_driver);
        toolkit::GM_open();
        toolkit::SetScrollBarColours(0);
        int16_t present = 0;
        int16_t buttons = 0;
        toolkit::ResetMouse(&present, &buttons);
        toolkit::ShowMouse();
        showCount_ = toolkit::MouseShowCount;
    }

    // Every pixel a colour of its own neighbourhood, none of them one
    // plain colour, so a wrong restore shows.
    static void Scribble() {
        for (int y = 0; y < dospc::kScreenHeight; ++y) {
            for (int x = 0; x < dospc::kScreenWidth; ++x) {
                dospc::putpixel(x, y, (x * 7 + y * 3 + (x / 16) * (y / 16)) % 16);
            }
        }
    }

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
