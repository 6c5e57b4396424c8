// Shared by the machine tests: an exit interceptor that keeps the test
// process, and a power-on without a window or a terminal.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dospc/machine/machine.h"
#include "tests/support/pc.h"
#include "tests/support/scratch.h"

namespace dospc::testing_support {

using test_support::ExitCalled;
using test_support::ThrowOnExit;

inline void DetachStdin() {
    test_support::DetachKeyboard();
}

inline MachineConfig Headless(std::string script_path = {}) {
    test_support::PcOptions options;
    options.script_path = std::move(script_path);
    return test_support::HeadlessConfig(options);
}

// A file of the test process's scratch folder; its path.
inline std::string WriteTempFile(const std::string& name, const std::string& text) {
    const std::string path = test_support::ProcessScratch() / name;
    test_support::WriteFileOrThrow(path, text);
    return path;
}

}  // namespace dospc::testing_support
