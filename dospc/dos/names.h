// File-name rules shared by fopen and the directory search: DOS-style
// wildcard matching and case-insensitive lookup of the last path component.
// Private to dospc/dos (and its tests).
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dospc {

// A path cut after its last '/': dir keeps the separator ("" for the current
// directory), base is the rest. Both view into the argument.
struct SplitName {
    std::string_view dir;
    std::string_view base;
};
SplitName SplitPath(std::string_view path);

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool HasWildcard(std::string_view pattern);

// `*` matches any run, `?` one character (a whole UTF-8 sequence when the
// bytes form one, else a single byte), anything else itself ignoring ASCII
// case. As in DOS, a pattern ending in ".*" also matches whatever its stem
// matches, so "*.*" matches every name and "v01.*" matches "v01".
bool NameMatches(std::string_view pattern, std::string_view name);

// What a lookup wants of the entry it finds.
enum class Want {
    kAnything,      // any existing entry, symbolic links not followed
    kFileToRead,    // a regular file, through symbolic links
    kOrdinaryFile,  // the same, and no hidden name: what a search lists
};

// The stored name (without the directory) of the entry `path` refers to: the
// exact name when it qualifies, else the first entry in byte order whose name
// equals the last component ignoring case and qualifies. The directory part
// is used as given. Lookups in one directory share one listing of it for as
// long as the directory stays unchanged, so a lookup costs a few stat calls,
// not a scan. `info`, when given, receives the entry's stat (lstat for
// kAnything).
std::optional<std::string> ResolveName(std::string_view path, Want want,
                                       struct stat* info = nullptr);

// Forgets the cached directory listings.
void ResetNameCache();
// Ends every open directory search and forgets the kept exact-name answers.
void ResetSearches();
// Forgets the kept exact-name answers: fopen calls it, since opening may
// create or truncate a file.
void ForgetExactAnswers();

}  // namespace dospc
