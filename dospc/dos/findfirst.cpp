// Directory search over a host directory, and DOS time stamps.
//
// A search with wildcards takes a snapshot of the matching ordinary files
// when findfirst runs, sorted by the bytes of their names so that runs are
// repeatable, and findnext walks it. A search for one exact name stats that
// name (see ResolveName). Its answer is kept until the next input poll, fopen
// or wildcard search: a sort that looks each entry up once per comparison
// then costs one host lookup per file, not one per comparison (a host call
// costs as much as thousands of comparisons). While a program computes
// without polling, the folder is taken as it was at its first lookup, as if
// every lookup had been made at that moment. Single-threaded, as DOS was.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dospc/dos/dos.h"
#include "dospc/dos/names.h"
#include "dospc/machine/machine.h"

namespace dospc {

namespace {

// Every ordinary file is reported with the archive bit, as a file DOS has
// never backed up.
constexpr uint8_t kArchiveAttribute = 0x20;

// Searches abandoned before their end are dropped, oldest first, once this
// many are open, so the table stays bounded.
constexpr std::size_t kMaxOpenSearches = 64;

struct Found {
    std::string name;
    uint32_t size = 0;
    uint16_t date = 0;
    uint16_t time = 0;
};

struct Search {
    const ffblk* owner = nullptr;
    std::vector<Found> found;
    std::size_t next = 0;
};

std::map<uint32_t, Search> searches;  // by handle, so the oldest comes first
uint32_t last_handle = 0;

// Exact-name answers (nullopt: no such file) by the pattern as given, valid
// while the poll count is `answers_poll`. Bounded, so a program that looks up
// ever new names between two polls cannot grow it without end.
constexpr std::size_t kMaxExactAnswers = 4096;
// Looked up by the caller's text itself, without a copy into a string.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        return std::hash<std::string_view>{}(name);
    }
};
std::unordered_map<std::string, std::optional<Found>, NameHash, std::equal_to<>> exact_answers;
uint64_t answers_poll = 0;

struct DosStamp {
    uint16_t date;
    uint16_t time;
};

// DOS stamps run from 1980-01-01 00:00:00 to 2107-12-31 23:59:58.
constexpr DosStamp kEarliestStamp{(1 << 5) | 1, 0};
constexpr DosStamp kLatestStamp{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};

DosStamp Stamp(int64_t unix_seconds) {
    if (unix_seconds < std::numeric_limits<time_t>::min() ||
        unix_seconds > std::numeric_limits<time_t>::max()) {
        return unix_seconds < 0 ? kEarliestStamp : kLatestStamp;
    }
    const auto seconds = static_cast<time_t>(unix_seconds);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return unix_seconds < 0 ? kEarliestStamp : kLatestStamp;
    }
    const int64_t year = int64_t{local.tm_year} + 1900;
    if (year < 1980) return kEarliestStamp;
    if (year > 2107) return kLatestStamp;
    return {static_cast<uint16_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday),
            static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2)};
}

Found Describe(std::string_view name, const struct stat& info) {
    const DosStamp stamp = Stamp(info.st_mtim.tv_sec);
    constexpr auto kMaxSize = std::numeric_limits<uint32_t>::max();
    const auto size = static_cast<uint64_t>(std::max<off_t>(info.st_size, 0));
    return {std::string(name), static_cast<uint32_t>(std::min<uint64_t>(size, kMaxSize)),
            stamp.date, stamp.time};
}

void Fill(ffblk* block, const Found& found) {
    const std::size_t length = std::min(found.name.size(), sizeof block->ff_name - 1);
    std::memcpy(block->ff_name, found.name.data(), length);
    block->ff_name[length] = '\0';
    block->ff_attrib = kArchiveAttribute;
    block->ff_ftime = found.time;
    block->ff_fdate = found.date;
    block->ff_fsize = found.size;
}

// Drops the search this block runs. The check of the owner keeps a block
// that was never searched with (its handle is whatever the stack held) from
// ending another block's search.
void Release(ffblk* block) {
    if (const auto open = searches.find(block->ff_search);
        open != searches.end() && open->second.owner == block) {
        searches.erase(open);
    }
    block->ff_search = 0;
}

uint32_t NewHandle() {
    do {
        ++last_handle;
    } while (last_handle == 0 || searches.contains(last_handle));
    return last_handle;
}

// Ordinary files of dir whose names match spec: no hidden names, and entries
// are followed through symbolic links, so broken links, directories, FIFOs,
// sockets and devices never appear and a later open cannot block.
std::vector<Found> Gather(std::string_view dir, std::string_view spec) {
    std::vector<Found> found;
    const std::string dir_path = dir.empty() ? std::string(".") : std::string(dir);
    const DirHandle handle(opendir(dir_path.c_str()));
    if (!handle) return found;
    while (const dirent* entry = readdir(handle.get())) {
        const std::string_view name = entry->d_name;
        if (name.front() == '.' || !NameMatches(spec, name)) continue;
        struct stat info {};
        if (fstatat(dirfd(handle.get()), entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        found.push_back(Describe(name, info));
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.name < b.name; });
    return found;
}

// The kept answer to an exact-name search, or nullptr when there is none
// still valid.
const std::optional<Found>* KeptAnswer(const char* pattern) {
    const uint64_t poll = MachinePollCount();
    if (poll != answers_poll) {
        exact_answers.clear();
        answers_poll = poll;
        return nullptr;
    }
    const auto kept = exact_answers.find(std::string_view(pattern));
    return kept == exact_answers.end() ? nullptr : &kept->second;
}

// DOS keeps one name per file: the search finds the file fopen would open
// for reading, and only that one.
std::optional<Found> ExactAnswer(const char* pattern) {
    struct stat info {};
    std::optional<Found> answer;
    if (const std::optional<std::string> stored =
            ResolveName(pattern, Want::kOrdinaryFile, &info)) {
        answer = Describe(*stored, info);
    }
    if (exact_answers.size() >= kMaxExactAnswers) exact_answers.clear();
    exact_answers.emplace(pattern, answer);
    return answer;
}

int Answer(ffblk* block, const std::optional<Found>& answer) {
    if (!answer) {
        errno = ENOENT;
        return -1;
    }
    Fill(block, *answer);
    return 0;
}

}  // namespace

void ForgetExactAnswers() {
    exact_answers.clear();
}

void ResetSearches() {
    searches.clear();
    last_handle = 0;
    ForgetExactAnswers();
}

// Attribute bits are accepted but only ordinary files are ever listed, which
// is all attribute 0 asks for.
int findfirst(const char* pattern, ffblk* block, int /*attribute*/) {
    if (pattern == nullptr || block == nullptr) {
        errno = EINVAL;
        return -1;
    }
    Release(block);
    if (const std::optional<Found>* kept = KeptAnswer(pattern)) return Answer(block, *kept);
    const auto [dir, spec] = SplitPath(pattern);
    if (!HasWildcard(spec)) return Answer(block, ExactAnswer(pattern));

    // A wildcard search lists the folder afresh; so do the exact-name
    // searches after it.
    ForgetExactAnswers();
    std::vector<Found> found = Gather(dir, spec);
    if (found.empty()) {
        errno = ENOENT;
        return -1;
    }
    Fill(block, found.front());
    if (found.size() > 1) {
        if (searches.size() >= kMaxOpenSearches) searches.erase(searches.begin());
        const uint32_t handle = NewHandle();
        searches[handle] = Search{block, std::move(found), 1};
        block->ff_search = handle;
    }
    return 0;
}

// The search is released as soon as its last file has been handed out, so a
// caller that stops there leaves nothing behind.
int findnext(ffblk* block) {
    if (block == nullptr) {
        errno = EINVAL;
        return -1;
    }
    const auto open = searches.find(block->ff_search);
    if (open == searches.end()) {
        block->ff_search = 0;
        errno = ENOENT;
        return -1;
    }
    Search& search = open->second;
    Fill(block, search.found[search.next++]);
    if (search.next == search.found.size()) {
        searches.erase(open);
        block->ff_search = 0;
    }
    return 0;
}

// Local time, as DOS kept it. Stamps before 1980 read as 1980-01-01 00:00:00
// and stamps after 2107 as 2107-12-31 23:59:58, the range DOS can hold.
uint16_t DosDate(int64_t unix_seconds) {
    return Stamp(unix_seconds).date;
}
uint16_t DosTime(int64_t unix_seconds) {
    return Stamp(unix_seconds).time;
}

}  // namespace dospc
