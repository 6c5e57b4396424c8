// Helpers for toolkit tests: the shared headless PC and screen helpers, in
// either memory mode for saved areas, and a scratch current directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "tests/support/pc.h"
#include "tests/support/scratch.h"

namespace toolkit::testing_support {

using test_support::ExitCalled;
using test_support::kExpandedMemory;
using test_support::kFarMemory;
using test_support::MemoryMode;
using test_support::MemoryModeName;
using test_support::ThrowOnExit;

// The shared headless PC (no terminal keyboard, exits thrown as ExitCalled,
// the VGA driver registered) with every far-heap block granted. The power-on
// puts the toolkit's own state back to its load-time values too.
inline void PowerOnHeadless(uint32_t ems_kb, const std::string& script_path = {},
                            bool mouse = true) {
    test_support::PcOptions options;
    options.ems_kb = ems_kb;
    options.mouse = mouse;
    options.script_path = script_path;
    test_support::PowerOnHeadless(options, "toolkit_tests");
    dospc::FarHeapNoFailures();
}

// The tests of one program run side by side, each in a process of its own
// (two memory modes of one test among them): each process keeps its files
// in a folder of its own, removed when it ends.
inline std::string TestTempDir() {
    return test_support::ProcessScratch().Folder();
}

// A script file outside any scratch folder, so that a folder made afresh
// after it does not take it away.
inline std::string WriteScript(const std::string& name, const std::string& text) {
    const std::string path = TestTempDir() + name;
    test_support::WriteFileOrThrow(path, text);
    return path;
}

// Runs a test inside a fresh empty folder as the current directory and goes
// back afterwards.
class ScratchFolder {
   public:
    explicit ScratchFolder(const std::string& name)
        : path_(test_support::FreshFolder(name)), in_(path_.string()) {}

    const std::filesystem::path& path() const { return path_; }

    static void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        test_support::WriteFileOrThrow(name, bytes);
    }

   private:
    std::filesystem::path path_;
    test_support::InFolder in_;
};

using test_support::PixelOf;
using test_support::SameScreen;
using test_support::Screen;
using test_support::Scribble;
using test_support::Snapshot;

}  // namespace toolkit::testing_support
