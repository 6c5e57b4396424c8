// --help and --version, answered only when one of them is a program's sole
// argument: any other command line keeps its meaning, and a file named so
// stays reachable as ./--help.
#pragma once

#include <cstdio>
#include <cstring>
#include <optional>

#include "tilekit/version.h"

namespace cli {

inline constexpr int kWriteFailedStatus = 1;

// When the command line is `program --help` or `program --version`, writes
// the help text or "program VERSION" on standard output and gives the exit
// status: 0, or 1 when standard output could not take it. Otherwise nothing.
inline std::optional<int> AnswerAbout(int argc, const char* const* argv, const char* program,
                                      const char* help) {
    if (argc != 2) return std::nullopt;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(help, stdout);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", program, tilekit::kVersion);
    } else {
        return std::nullopt;
    }
    const bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    return written ? 0 : kWriteFailedStatus;
}

}  // namespace cli
