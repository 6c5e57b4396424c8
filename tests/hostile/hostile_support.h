// Helpers for running the real programs against hostile files and folders:
// tile-set files and screenshot palettes. Folder fingerprints and runs
// without root's rights come from the shared test support.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/process.h"

namespace hostile {

using test_support::AsUnprivileged;
using test_support::Describe;
using test_support::Differences;
using test_support::EntryExists;
using test_support::Fingerprint;
using test_support::FingerprintOf;
using test_support::Quote;
using test_support::ReadBytes;
using test_support::RunProcess;
using test_support::RunResult;
using test_support::ScratchDir;
using test_support::WriteBytes;
using test_support::WriteText;

// ---- Tile-set files -----------------------------------------------------

struct Rgb6 {
    uint8_t r, g, b;
};

// Distinct 6-bit levels for colours 0 to 15.
Rgb6 SetColour(int j);
// A tile set as the converter writes it: name, reserved bytes, 44 tiles of
// one colour index each (tile k in colour 1 + k % 15), the palette of SetColour.
// `length_of_tile_1` other than 1446 is written with that many image bytes
// after it (none for 0 or less), so that the rest of the file stays in step.
std::vector<uint8_t> TileSetBytes(const std::string& name, int length_of_tile_1 = 1446);

// The palette of an indexed PNG screenshot, 8-bit levels; empty when unreadable.
std::vector<Rgb6> ScreenshotPalette6(const std::string& path);

}  // namespace hostile
