// The headless PC of the in-process tests (headless.h) with what only
// tests use: the memory-mode parameter and screen comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/headless.h"

namespace test_support {

// Where saved screen areas go: expanded memory (the default PC) or far
// memory (no EMS driver). A test parameter, named in the test's name.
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
inline auto BothMemoryModes() {
    return ::testing::Values(kExpandedMemory, kFarMemory);
}

inline bool SamePixel(uint8_t a, uint8_t b) {
    return a == b;
}
inline bool SamePixel(const dospc::Rgb6& a, const dospc::Rgb6& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
inline std::string PixelText(uint8_t index) {
    return std::to_string(index);
}
inline std::string PixelText(const dospc::Rgb6& c) {
    return std::to_string(c.red) + "/" + std::to_string(c.green) + "/" + std::to_string(c.blue);
}

// Names the first pixel where two screens differ, so a failure says where:
// screens of colour indices (Screen) or of shown colours (ShownScreen).
template <typename Pixel>
::testing::AssertionResult SameScreen(const std::vector<Pixel>& expected,
                                      const std::vector<Pixel>& actual) {
    if (expected.size() != actual.size()) {
        return ::testing::AssertionFailure()
               << actual.size() << " pixels, expected " << expected.size();
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!SamePixel(expected[i], actual[i])) {
            return ::testing::AssertionFailure()
                   << "pixel (" << i % dospc::kScreenWidth << ", " << i / dospc::kScreenWidth
                   << ") is " << PixelText(actual[i]) << ", expected " << PixelText(expected[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace test_support
