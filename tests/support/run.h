// A whole run of the viewer inside this process, on the headless PC: its
// script written into a folder, the program started and its main loop run
// to the end, the tile buffers it keeps to its end given back afterwards.
// For tests and fuzz targets; no GoogleTest.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/scratch.h"
#include "tileset/tileset.h"

namespace test_support {

// Writes `script` to folder/script.txt and powers on a headless PC that
// plays it, program ends thrown as ExitCalled.
void PowerOnWithScript(const std::string& folder, const std::string& script);

// Gives back the viewer's tile buffers (the program keeps them to its end)
// and empties its set.
void FreeTileBuffers();

// The viewer's start-up and main loop under `script`, `hook` the pre-poll
// hook once the toolkit is open; the main loop's result. The buffers of an
// earlier run are given back first.
int RunViewer(const std::string& folder, const std::string& script,
              int16_t (*hook)() = nullptr);

// Lends 44 tile buffers of the caller's own to the viewer's set, and
// (closing graphics mode first) takes them back: the set must not give
// them to the far heap.
void LendTileBuffers(tileset::TileImage* buffers);
void TakeBackTileBuffers();

// A fresh scratch folder `name` as the current directory for a test's
// whole runs; at the end the far heap grants every block again, graphics
// mode is closed, the tile buffers are given back and the folder goes.
class RunFolder {
   public:
    explicit RunFolder(const std::string& name);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    const std::string& path() const { return path_; }

   private:
    std::string path_;
    InFolder in_;
};

// The headless PC in VGA graphics mode, no script, the Triplex font
// registered for the viewer's title.
void PowerOnInGraphics();

}  // namespace test_support
