/*
 * Runs the viewer inside this process on a headless PC. RunViewer clears what an earlier run left,
 * powers on with the script, starts the program, then installs the hook and enters the main loop.
 * The functions share the tile pointers in tilvane::TileSet, which are either far-heap blocks,
 * ended by FreeTileBuffers, or a caller's own, which TakeBackTileBuffers must null before
 * FreeTileBuffers can run.
 */
#include "tests/support/run.h"

#include <filesystem>
#include <system_error>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "tests/support/headless.h"
#include "tests/support/scratch.h"
#include "toolkit/core/input.h"
#include "viewer/loader.h"
#include "viewer/tilvane.h"

namespace test_support {

void PowerOnWithScript(const std::string& folder, const std::string& script) {
    const std::string path = folder + "/script.txt";
    WriteFileOrThrow(path, script);
    PcOptions options;
    options.script_path = path;
    dospc::PowerOnWith(HeadlessConfig(options), "tilvane");
    dospc::SetExitInterceptor(ThrowOnExit);
}

void FreeTileBuffers() {
    for (tileset::TileImage*& tile : tilvane::TileSet.tiles) {
        dospc::farfree(tile);
        tile = nullptr;
    }
    tilvane::TileSet = {};
}

void LendTileBuffers(tileset::TileImage* buffers) {
    for (int k = 0; k < tileset::kTileCount; ++k) tilvane::TileSet.tiles[k] = &buffers[k];
}

void TakeBackTileBuffers() {
    if (dospc::GraphicsActive()) dospc::closegraph();
    for (tileset::TileImage*& tile : tilvane::TileSet.tiles) tile = nullptr;
}

int RunViewer(const std::string& folder, const std::string& script, int16_t (*hook)()) {
    FreeTileBuffers();
    PowerOnWithScript(folder, script);
    tilvane::StartTilvane();
    toolkit::PrePollHook = hook;
    return tilvane::RunMainLoop();
}

RunFolder::RunFolder(const std::string& name) : path_(FreshFolder(name)), in_(path_) {
    DetachKeyboard();
}

// The body runs before in_ is destroyed, so the folder goes while it is still the current
// directory, and in_ then returns to the earlier one. A removal that fails is ignored.
RunFolder::~RunFolder() {
    dospc::FarHeapNoFailures();
    if (dospc::GraphicsActive()) dospc::closegraph();
    FreeTileBuffers();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void PowerOnInGraphics() {
    PowerOnHeadless({}, "viewer_tests");
    OpenVgaWithTriplex();
}

}  // namespace test_support
