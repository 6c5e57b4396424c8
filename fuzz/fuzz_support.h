// Shared by the fuzz targets: a headless PC powered on once per process, a
// scratch current directory for the files a target reads by name, and a
// check that reports a broken expectation as a crash libFuzzer keeps.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Removes `folder` once this process has ended, however it ends. libFuzzer
// leaves by _Exit on a crash, an abort, a timeout, a memory limit or a
// signal, past every atexit handler, and nothing in a process outlives a
// SIGKILL; so a shell outside it waits for the end of a pipe that only this
// process holds open (close-on-exec: no program it starts keeps it). The
// shell leaves a child of its own to wait, in a process group of its own
// and deaf to the terminal's signals, so that neither Ctrl-C nor a runner
// that kills this process's children on a timeout stops it before its work.
inline void RemoveWhenProcessEnds(const std::string& folder) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        std::perror("scratch folder watch");
        std::abort();
    }
    // Above the descriptor the shell reads it from, so that the copy made
    // there is a new one, without close-on-exec.
    const int watched = fcntl(ends[0], F_DUPFD_CLOEXEC, 10);
    close(ends[0]);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, watched, 3);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    static const char kWatch[] =
        "trap '' HUP INT QUIT TERM PIPE; (cat <&3 >/dev/null; rm -rf -- \"$1\") &";
    const char* argv[] = {"sh", "-c", kWatch, "sh", folder.c_str(), nullptr};
    pid_t shell = 0;
    const int failed = posix_spawn(&shell, "/bin/sh", &files, &attributes,
                                   const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(watched);
    if (failed != 0 || watched < 0) {
        std::fprintf(stderr, "scratch folder watch: %s\n", std::strerror(failed));
        std::abort();
    }
    waitpid(shell, nullptr, 0);
    // ends[1] stays open for the rest of the process, on purpose.
}

// A fresh folder under $TMPDIR (else /tmp) for the files a target reads by
// name, so that they never touch the caller's folder. It goes at a normal
// exit, and otherwise as soon as the process has ended.
inline const std::string& ScratchFolder(const char* prefix) {
    static std::string folder;
    if (!folder.empty()) return folder;
    const char* temp = std::getenv("TMPDIR");
    folder =
        std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/" + prefix + "-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("scratch folder");
        std::abort();
    }
    RemoveWhenProcessEnds(folder);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return folder;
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
