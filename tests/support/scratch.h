// Scratch folders for tests, one fresh folder each, removed with everything
// in it at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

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

}  // namespace test_support
