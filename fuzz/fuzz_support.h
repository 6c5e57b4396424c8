// Shared by the fuzz targets: a headless PC powered on once per process, a
// scratch current directory for the files a target reads by name, and a
// check that reports a broken expectation as a crash libFuzzer keeps.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "tests/support/headless.h"
#include "tests/support/scratch.h"

namespace fuzz_support {

// libFuzzer saves the input of any abort as a crash.
[[noreturn]] inline void Fail(const char* what, long found, long expected) {
    std::fprintf(stderr, "fuzz check failed: %s: found %ld, expected %ld\n", what, found, expected);
    std::abort();
}

inline void Check(bool ok, const char* what, long found = 0, long expected = 0) {
    if (!ok) Fail(what, found, expected);
}

// A program end inside a target is a finding: nothing fuzzed may stop the run.
[[noreturn]] inline void ExitIsAFinding(int status) {
    Fail("the program ended", status, -1);
}

// A fresh folder under the temp folder for the files a target reads by
// name, so that they never touch the caller's folder. It goes when the
// process ends normally.
inline const std::string& ScratchFolder(const char* prefix) {
    static const test_support::ScratchDir folder(prefix);
    return folder.path();
}

// The scratch folder as the current directory for one call that reads a
// fixed name; libFuzzer's own paths are relative to the folder it was started in.
using test_support::InFolder;

inline void WriteFile(const char* name, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(name, "wb");
    Check(file != nullptr, "scratch file cannot be written");
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
}

// No window, no terminal keyboard, no sound; saved areas in expanded memory
// unless ems_kb is 0.
inline void PowerOnHeadless(uint32_t ems_kb) {
    test_support::PcOptions options;
    options.ems_kb = ems_kb;
    options.mute = true;
    options.on_exit = ExitIsAFinding;
    test_support::PowerOnHeadless(options, "fuzz");
}

// Draws the bytes of `data` from `*at` on; zero once they are used up.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool Empty() const { return at >= size; }
    uint8_t U8() { return at < size ? data[at++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
    // A value in [0, n).
    int Below(int n) { return n <= 0 ? 0 : U16() % n; }
};

}  // namespace fuzz_support
