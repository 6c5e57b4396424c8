// The one owner of an open FILE*, for every layer above the host: the
// emulated DOS's files and the host's own (screenshots) are closed alike,
// on every road out of the function that opened them. Header only and
// below every service, so that any of them may use it.
#pragma once

#include <cstdio>
#include <memory>

namespace dospc {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Empty when the open failed; test it before use.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace dospc
