// Opening files by DOS rules on a case-sensitive host file system, and the
// name lookup the directory search shares. Single-threaded, as DOS was.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dospc/bios/ascii.h"
#include "dospc/dos/dos.h"
#include "dospc/dos/names.h"
#include "dospc/machine/machine.h"

namespace dospc {

namespace {

std::string FoldCase(std::string_view s) {
    std::string folded(s);
    std::transform(folded.begin(), folded.end(), folded.begin(), AsciiUpper<char>);
    return folded;
}

// Bytes of the character starting at s[i]: a complete UTF-8 sequence counts
// as one character, any other byte stands alone.
std::size_t CharLength(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    }
    if (i + length > s.size()) return 1;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

bool MatchesPlain(std::string_view pattern, std::string_view name) {
    constexpr std::size_t kNoStar = std::string_view::npos;
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star_p = kNoStar;  // pattern position just after the last '*'
    std::size_t star_n = 0;        // where that '*' currently stops in name
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star_p = ++p;
            star_n = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += CharLength(name, n);
        } else if (p < pattern.size() && AsciiUpper(pattern[p]) == AsciiUpper(name[n])) {
            ++p;
            ++n;
        } else if (star_p != kNoStar) {
            // Let the last '*' take one more character and try again.
            star_n += CharLength(name, star_n);
            n = star_n;
            p = star_p;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The listing of one directory, grouped by case-folded name.
struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    // Set when the listing was read long enough after the directory's last
    // change that any later change must show as a new modification time.
    // Time stamps are coarse, so a change within the same tick as the read
    // could otherwise go unnoticed.
    bool settled = false;
    std::unordered_map<std::string, std::vector<std::string>> by_folded_name;
};

constexpr std::size_t kMaxListings = 16;

std::unordered_map<std::string, Listing> listings;  // keyed by the directory as given

int64_t Nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// How long after its last change a directory must be read for any later
// change to show as a new modification time: wider than the stamp's tick.
// Whole-second stamps may come from a file system that keeps two seconds
// (FAT); finer ones tick with the kernel clock, a few milliseconds.
constexpr int64_t SettleNanoseconds(const timespec& modified) {
    return modified.tv_nsec == 0 ? 2'000'000'000 : 100'000'000;
}

std::optional<Listing> ReadListing(const std::string& dir) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    DirHandle handle(opendir(dir.c_str()));
    if (!handle) return std::nullopt;
    struct stat dir_info {};
    if (fstat(dirfd(handle.get()), &dir_info) != 0) return std::nullopt;

    Listing listing;
    listing.device = dir_info.st_dev;
    listing.inode = dir_info.st_ino;
    listing.modified = dir_info.st_mtim;
    listing.settled =
        Nanoseconds(now) - Nanoseconds(dir_info.st_mtim) > SettleNanoseconds(dir_info.st_mtim);
    while (const dirent* entry = readdir(handle.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        listing.by_folded_name[FoldCase(name)].emplace_back(name);
    }
    for (auto& [folded, names] : listing.by_folded_name) std::sort(names.begin(), names.end());
    return listing;
}

// The listing of dir, read again only when the directory has changed.
const Listing* CurrentListing(const std::string& dir) {
    struct stat dir_info {};
    if (stat(dir.c_str(), &dir_info) != 0) {
        listings.erase(dir);
        return nullptr;
    }
    if (const auto found = listings.find(dir); found != listings.end()) {
        const Listing& cached = found->second;
        if (cached.settled && cached.device == dir_info.st_dev && cached.inode == dir_info.st_ino &&
            Nanoseconds(cached.modified) == Nanoseconds(dir_info.st_mtim)) {
            return &cached;
        }
    }
    std::optional<Listing> fresh = ReadListing(dir);
    if (!fresh) {
        listings.erase(dir);
        return nullptr;
    }
    if (listings.size() >= kMaxListings && !listings.contains(dir)) listings.clear();
    return &(listings[dir] = std::move(*fresh));
}

bool Qualifies(const std::string& path, std::string_view base, Want want, struct stat* info) {
    struct stat local {};
    struct stat* target = info ? info : &local;
    if (want == Want::kAnything) return lstat(path.c_str(), target) == 0;
    if (base.empty() || (want == Want::kOrdinaryFile && base.front() == '.')) return false;
    return stat(path.c_str(), target) == 0 && S_ISREG(target->st_mode);
}

struct HostMode {
    bool reading = false;  // the file must exist
    bool exclusive = false;
    int flags = 0;           // for open
    std::string stdio_mode;  // for fdopen
};

// DOS modes: r, w or a, then any of '+', 'b', 't' and, for writing, 'x'.
std::optional<HostMode> ParseMode(std::string_view mode) {
    if (mode.empty() || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return std::nullopt;
    bool update = false;
    bool exclusive = false;
    for (const char c : mode.substr(1)) {
        switch (c) {
            case '+':
                update = true;
                break;
            case 'x':
                exclusive = true;
                break;
            case 'b':
            case 't':
                break;  // the host keeps no text mode
            default:
                return std::nullopt;
        }
    }
    if (exclusive && mode[0] == 'r') return std::nullopt;
    HostMode host;
    host.reading = mode[0] == 'r';
    host.exclusive = exclusive;
    host.stdio_mode = std::string(1, mode[0]) + (update ? "+" : "");
    switch (mode[0]) {
        case 'r':
            host.flags = update ? O_RDWR : O_RDONLY;
            break;
        case 'w':
            host.flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
            break;
        default:
            host.flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            break;
    }
    if (exclusive) host.flags |= O_EXCL;
    return host;
}

// Opens without blocking, so that whatever has taken the name since it was
// checked (a FIFO, a device) cannot hold the program, and keeps the file only
// when it is a regular one.
std::FILE* OpenRegularFile(const std::string& path, const HostMode& host) {
    const int fd = open(path.c_str(), host.flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = host.reading ? ENOENT : EACCES;
        return nullptr;
    }
    const int status_flags = fcntl(fd, F_GETFL);
    std::FILE* file = status_flags == -1 || fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK) == -1
                          ? nullptr
                          : fdopen(fd, host.stdio_mode.c_str());
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

// Registered when the file services are linked in: a power-on forgets every
// listing and search, as a fresh DOS would.
[[maybe_unused]] const bool kResetAtPowerOn = AddPowerOnReset(&ResetFileServices);

}  // namespace

SplitName SplitPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {{}, path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

bool HasWildcard(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

bool NameMatches(std::string_view pattern, std::string_view name) {
    if (MatchesPlain(pattern, name)) return true;
    return pattern.ends_with(".*") && NameMatches(pattern.substr(0, pattern.size() - 2), name);
}

std::optional<std::string> ResolveName(std::string_view path, Want want, struct stat* info) {
    const auto [dir, base] = SplitPath(path);
    if (Qualifies(std::string(path), base, want, info)) return std::string(base);
    if (base.empty()) return std::nullopt;

    const std::string dir_path = dir.empty() ? std::string(".") : std::string(dir);
    const Listing* listing = CurrentListing(dir_path);
    if (!listing) return std::nullopt;
    const auto same = listing->by_folded_name.find(FoldCase(base));
    if (same == listing->by_folded_name.end()) return std::nullopt;
    for (const std::string& stored : same->second) {
        if (stored == base) continue;  // already tried
        if (Qualifies(std::string(dir) + stored, stored, want, info)) return stored;
    }
    return std::nullopt;
}

void ResetNameCache() {
    listings.clear();
}

void ResetFileServices() {
    ResetNameCache();
    ResetSearches();
}

// Reading or updating opens the regular file DOS would find under the name:
// the exact name when it is one (or a link to one), else the same name in
// another case; a directory, FIFO, socket or device is never opened. Writing
// opens the existing file under the name too: DOS keeps one name per file,
// so "v01.tis" written over an existing V01.TIS replaces that file rather
// than creating a second one; with 'x' in the mode any such entry makes the
// open fail with EEXIST. A new file gets the name as given. The caller
// closes the result with std::fclose.
std::FILE* fopen(const char* name, const char* mode) {
    if (name == nullptr || mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    ForgetExactAnswers();
    const std::optional<HostMode> host = ParseMode(mode);
    if (!host) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string_view path = name;
    const std::string dir(SplitPath(path).dir);
    std::string opened(path);
    if (host->reading) {
        const std::optional<std::string> stored = ResolveName(path, Want::kFileToRead);
        if (!stored) {
            errno = ENOENT;
            return nullptr;
        }
        opened = dir + *stored;
    } else if (const std::optional<std::string> stored = ResolveName(path, Want::kAnything)) {
        if (host->exclusive) {
            errno = EEXIST;
            return nullptr;
        }
        opened = dir + *stored;
        // A link that leads nowhere is written through, as the host does.
        struct stat info {};
        if (stat(opened.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            errno = EACCES;
            return nullptr;
        }
    }
    return OpenRegularFile(opened, *host);
}

unsigned _dos_getfileattr(const char* path, unsigned* attrib) {
    constexpr unsigned kFileNotFound = 2;
    struct stat info {};
    if (path == nullptr || path[0] == '\0' || stat(path, &info) != 0) return kFileNotFound;
    *attrib = S_ISDIR(info.st_mode) ? FA_DIREC : FA_ARCH;
    return 0;
}

}  // namespace dospc
