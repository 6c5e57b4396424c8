// Scratch folders for tests, one fresh folder each, removed with everything
// in it at the end.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace test_support {

// A fresh folder under the temp folder, removed with everything in it at the
// end, whatever permissions a test left on it. TEST_KEEP_SCRATCH=1 keeps it,
// for looking into a failure.
class ScratchDir {
   public:
    explicit ScratchDir(std::string_view prefix = "test-run") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchDir() {
        if (std::getenv("TEST_KEEP_SCRATCH") != nullptr) return;
        namespace fs = std::filesystem;
        // Give every folder back its permissions first, so that nothing stays behind.
        std::error_code error;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
        for (auto it = fs::recursive_directory_iterator(path_, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error)) {
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
            }
        }
        fs::remove_all(path_, error);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    // With a trailing '/', ready to have a name appended.
    std::string Folder() const { return path_ + "/"; }
    std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
    std::string operator/(std::string_view name) const { return File(name); }

   private:
    std::string path_;
};

// The scratch folder of this test process, for helpers that are handed a
// file name rather than a folder; it goes when the process ends.
inline const ScratchDir& ProcessScratch() {
    static const ScratchDir folder("tests");
    return folder;
}

// A fresh, empty folder `name` in the process's scratch folder, so tests run
// side by side never share one; its path.
inline std::string FreshFolder(const std::string& name) {
    const std::string path = ProcessScratch() / name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// The folder as the current directory for the life of the object, and the
// one before it again afterwards.
class InFolder {
   public:
    explicit InFolder(const std::string& folder) : back_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() {
        std::error_code ignored;
        std::filesystem::current_path(back_, ignored);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

   private:
    std::filesystem::path back_;
};

// Puts a file's or folder's times an hour back, as a folder the user browses
// has usually not changed in the last seconds; false when that fails.
inline bool TimesAnHourBack(const std::string& path) {
    timespec times[2]{};
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// Writes a whole file; a file that cannot be written is an error thrown,
// which fails the test that asked for it, never a file silently missing.
inline void WriteFileOrThrow(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + path);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}
inline void WriteFileOrThrow(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteFileOrThrow(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace test_support
