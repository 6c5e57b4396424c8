// Shared by the machine tests: an exit interceptor that keeps the test
// process, and a power-on without a window or a terminal.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dospc/machine/machine.h"

namespace dospc::testing_support {

struct ExitCalled {
    int status = 0;
};

inline void ThrowOnExit(int status) {
    throw ExitCalled{status};
}

// Keyboard checks must not put the terminal of whoever runs the tests into
// raw mode, nor read what is typed there.
inline void DetachStdin() {
    std::freopen("/dev/null", "r", stdin);
}

inline MachineConfig Headless(std::string script_path = {}) {
    MachineConfig config;
    config.screen = ScreenSetting::kHeadless;
    config.script_path = std::move(script_path);
    return config;
}

inline std::string WriteTempFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path;
}

}  // namespace dospc::testing_support
