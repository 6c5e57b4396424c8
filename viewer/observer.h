// What a watcher of the program (the viewer's fuzz target) is told: when the
// file selector starts, when a set's sheet appears and when it is left, and
// what the selector lists. Nothing is told while a call is nullptr.
#pragma once

#include <string>

#include "toolkit/filesel/filelist.h"

namespace tilvane {

struct ViewerObserver {
    // The file selector is about to be drawn, the first time included.
    void (*selectorStarting)() = nullptr;
    // A set's sheet is on the screen; `path` is the file it was read from.
    void (*sheetShown)(const std::string& path) = nullptr;
    // The sheet has been left.
    void (*sheetLeft)() = nullptr;
};

inline ViewerObserver Observer;

// The entries the file selector lists now.
const toolkit::FileList& ListedFiles();

}  // namespace tilvane
