// The shared scratch folder, with the file-selector tests' own ways of
// filling it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/gcc12.h"
#include "tests/support/scratch.h"

namespace filesel_test {

class ScratchDir : public test_support::ScratchDir {
   public:
    ScratchDir() : test_support::ScratchDir("filesel") {}

    // A file whose first bytes are content.
    void Add(std::string_view name, std::string_view content) const {
        test_support::WriteFileOrThrow(*this / name, content);
    }
    // A file holding a tile set's name field: the name padded with zeros to
    // 40 bytes, then more bytes that must never show.
    GCC12_FALSE_BOUNDS_BEGIN  // std::string's operator+ below: see gcc12.h
    void AddSet(std::string_view name, std::string_view setName) const {
        std::string content(setName);
        content.resize(40, '\0');
        content += std::string(56, '\0') + "TILES";
        Add(name, content);
    }
    GCC12_FALSE_BOUNDS_END
    // Sets the file's modification time.
    void Stamp(std::string_view name, std::time_t when) const {
        const std::string full = *this / name;
        timespec times[2]{};
        times[0].tv_sec = when;
        times[1].tv_sec = when;
        ASSERT_EQ(utimensat(AT_FDCWD, full.c_str(), times, 0), 0) << full;
    }
};

}  // namespace filesel_test
