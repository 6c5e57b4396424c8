// The one owner of an open FILE*, for every layer: the emulated DOS's files,
// the host's own (screenshots) and the plain programs' pictures are closed
// alike, on every road out of the function that opened them. Header only and
// below everything, so that any of them may use it.
#pragma once

#include <cstdio>
#include <memory>

namespace files {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Empty when the open failed; test it before use.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace files
