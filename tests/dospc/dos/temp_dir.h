// A scratch directory for the file-service tests, removed with everything in
// it when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/scratch.h"

namespace dospc::testing {

class TempDir : public test_support::ScratchDir {
   public:
    TempDir() : test_support::ScratchDir("dosfiles") {}
};

inline void WriteFile(const std::string& path, std::string_view content) {
    test_support::WriteFileOrThrow(path, content);
}

// Everything left to read; closes the file.
inline std::string ReadAndClose(std::FILE* file) {
    std::string content;
    char buffer[256];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
    std::fclose(file);
    return content;
}

inline std::string ReadFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    return file == nullptr ? std::string("<missing>") : ReadAndClose(file);
}

// Sets TZ for the life of the object, restoring the previous setting after.
class ScopedTimeZone {
   public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        had_ = std::getenv("TZ") != nullptr;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (had_) {
            setenv("TZ", saved_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

   private:
    std::string saved_;
    bool had_ = false;
};

}  // namespace dospc::testing
