// Helpers for toolkit tests: a headless PC powered on with the toolkit's
// state at its load-time values, in either memory mode for saved areas, a
// scratch current directory, and screen snapshots.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"

namespace toolkit::testing_support {

struct ExitCalled {
    int status = 0;
};

inline void ThrowOnExit(int status) {
    throw ExitCalled{status};
}

// Where saved screen areas go: expanded memory (the default PC) or far
// memory (no EMS driver).
struct MemoryMode {
    const char* name;
    uint32_t ems_kb;
};
inline constexpr MemoryMode kExpandedMemory{"ExpandedMemory", 4096};
inline constexpr MemoryMode kFarMemory{"FarMemory", 0};
inline void PrintTo(const MemoryMode& mode, std::ostream* os) {
    *os << mode.name;
}
inline std::string MemoryModeName(const ::testing::TestParamInfo<MemoryMode>& info) {
    return info.param.name;
}

// Powers a headless PC on (no terminal keyboard, exits thrown as
// ExitCalled), with the linked-in VGA driver registered. The power-on puts
// the toolkit's own state back to its load-time values too.
inline void PowerOnHeadless(uint32_t ems_kb, const std::string& script_path = {},
                            bool mouse = true) {
    std::freopen("/dev/null", "r", stdin);
    dospc::MachineConfig config;
    config.screen = dospc::ScreenSetting::kHeadless;
    config.ems_kb = ems_kb;
    config.mouse = mouse;
    config.script_path = script_path;
    dospc::PowerOnWith(config, "toolkit_tests");
    dospc::SetExitInterceptor(ThrowOnExit);
    dospc::FarHeapNoFailures();
    dospc::registerbgidriver(&dospc::EGAVGA_driver);
}

// The tests of one program run side by side, each in a process of its own
// (two memory modes of one test among them): each process keeps its files
// in a folder of its own, removed when it ends.
class ProcessFolder {
   public:
    ProcessFolder() : path_(::testing::TempDir() + "toolkit-" + std::to_string(getpid()) + "/") {
        std::filesystem::create_directories(path_);
    }
    ~ProcessFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ProcessFolder(const ProcessFolder&) = delete;
    ProcessFolder& operator=(const ProcessFolder&) = delete;
    const std::string& path() const { return path_; }

   private:
    std::string path_;
};

inline const std::string& TestTempDir() {
    static const ProcessFolder folder;
    return folder.path();
}

// A script file outside any scratch folder, so that a folder made afresh
// after it does not take it away.
inline std::string WriteScript(const std::string& name, const std::string& text) {
    const std::string path = TestTempDir() + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path;
}

// Runs a test inside a fresh empty folder as the current directory and goes
// back afterwards.
class ScratchFolder {
   public:
    explicit ScratchFolder(const std::string& name)
        : previous_(std::filesystem::current_path()),
          path_(std::filesystem::path(TestTempDir()) / name) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    ~ScratchFolder() { std::filesystem::current_path(previous_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    static void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::FILE* file = std::fopen(name.c_str(), "wb");
        ASSERT_NE(file, nullptr) << name;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

   private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

using Screen = std::vector<uint8_t>;

inline Screen Snapshot() {
    const uint8_t* pixels = dospc::ScreenPixels();
    return Screen(pixels, pixels + dospc::kScreenWidth * dospc::kScreenHeight);
}

inline uint8_t PixelOf(const Screen& screen, int x, int y) {
    return screen[static_cast<std::size_t>(y * dospc::kScreenWidth + x)];
}

// Names the first pixel where two screens differ, so a failure says where.
inline ::testing::AssertionResult SameScreen(const Screen& expected, const Screen& actual) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != actual[i]) {
            return ::testing::AssertionFailure()
                   << "pixel (" << i % dospc::kScreenWidth << ", " << i / dospc::kScreenWidth
                   << ") is " << int{actual[i]} << ", expected " << int{expected[i]};
        }
    }
    return ::testing::AssertionSuccess();
}

// Every pixel a colour that depends on its position, so that moved, lost or
// inverted pixels show.
inline void Scribble() {
    for (int y = 0; y < dospc::kScreenHeight; ++y) {
        for (int x = 0; x < dospc::kScreenWidth; ++x) {
            dospc::putpixel(x, y, (x * 7 + y * 3 + x / 5 + y / 7) % 16);
        }
    }
}

}  // namespace toolkit::testing_support
