// Scratch folders of files for the file-selector tests, removed with their
// contents when the test ends.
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

namespace filesel_test {

class ScratchDir {
   public:
    ScratchDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "filesel-XXXXXX").string();
        if (mkdtemp(templ.data()) != nullptr) path_ = templ + "/";
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Ends with '/', ready to have a name appended.
    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + std::string(name); }

    // A file whose first bytes are content.
    void Add(std::string_view name, std::string_view content) const {
        const std::string full = *this / name;
        std::FILE* file = std::fopen(full.c_str(), "wb");
        ASSERT_NE(file, nullptr) << full;
        ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), file), content.size());
        ASSERT_EQ(std::fclose(file), 0);
    }
    // A file holding a tile set's name field: the name padded with zeros to
    // 40 bytes, then more bytes that must never show.
    void AddSet(std::string_view name, std::string_view setName) const {
        std::string content(setName);
        content.resize(40, '\0');
        content += std::string(56, '\0') + "TILES";
        Add(name, content);
    }
    // Sets the file's modification time.
    void Stamp(std::string_view name, std::time_t when) const {
        const std::string full = *this / name;
        timespec times[2]{};
        times[0].tv_sec = when;
        times[1].tv_sec = when;
        ASSERT_EQ(utimensat(AT_FDCWD, full.c_str(), times, 0), 0) << full;
    }

   private:
    std::string path_;
};

}  // namespace filesel_test
