// Whole-program runs of the viewer: pictures encoded by netpbm, converted by
// the real slabrix, viewed by the real tilvane under a script; screenshots
// read back with libpng.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/pictures.h"
#include "support/process.h"

namespace viewer_run {

using test_support::Rgb8;
using test_support::RunResult;
using test_support::ScratchDir;

// A 640 x 480 picture of indices into its own 16 colours.
struct Picture {
    std::array<Rgb8, 16> colours;
    std::vector<uint8_t> pixels;  // 640 * 480
    Rgb8 At(int x, int y) const { return colours[pixels[y * 640 + x]]; }
};

// Two pictures whose tiles all differ from each other and from the other
// picture's, each with 16 colours whose levels all differ.
Picture FirstPicture();
Picture SecondPicture();

// The 6-bit level a colour keeps through PCX and tile set, as a screenshot
// shows it again in 8 bits.
Rgb8 AsShown(Rgb8 colour);

// Writes `picture` to dir/<stem>.PCX with netpbm and converts it with
// slabrix, typing `set_name`; returns the written file's name (V01.TIS, ...).
std::string MakeSet(const ScratchDir& dir, const Picture& picture, const std::string& stem,
                    const std::string& set_name);

// Runs tilvane headless in `dir` with `script`; the last screen goes to
// dir/last.png. `environment` adds variables (e.g. "DOSPC_ADAPTER=ega"),
// `arguments` the command line's (words for /bin/sh).
RunResult View(const ScratchDir& dir, const std::string& script,
               const std::string& environment = "", const std::string& arguments = "");

struct Screenshot {
    bool ok = false;
    std::vector<uint8_t> indices;  // 640 * 480
    std::array<Rgb8, 16> palette{};
    uint8_t At(int x, int y) const { return indices[y * 640 + x]; }
    Rgb8 ColourAt(int x, int y) const { return palette[At(x, y) & 15]; }
};
Screenshot ReadScreenshot(const std::string& path);

// True when `text` (code page 437 bytes) stands somewhere on the screenshot
// in the 8 x 8 font, every glyph pixel in one colour and the pixels around
// them in others: a message is read off the screen as the user reads it.
bool ShowsText(const Screenshot& shot, const std::string& text);

}  // namespace viewer_run
