// Helpers for running the real programs against hostile files and folders:
// fingerprints of a folder to prove that no file was lost or overwritten,
// runs without root's rights, tile-set files and screenshot palettes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/process.h"

namespace hostile {

using test_support::Describe;
using test_support::EntryExists;
using test_support::Quote;
using test_support::ReadBytes;
using test_support::RunProcess;
using test_support::RunResult;
using test_support::ScratchDir;
using test_support::WriteBytes;
using test_support::WriteText;

// Every entry of a folder (not followed into subfolders or through links):
// its kind, size and a hash of its bytes for regular files, the target of a
// link. Two equal fingerprints: nothing lost, nothing changed.
using Fingerprint = std::map<std::string, std::string>;
Fingerprint FingerprintOf(const std::string& dir);
// A readable account of what differs, empty when nothing does.
std::string Differences(const Fingerprint& before, const Fingerprint& after);

// Runs the command, which starts `program`, as the unprivileged user
// "nobody" when this process is root (permissions mean nothing to root),
// else as it is. Empty when neither works here: no setpriv, or the program
// lies in a folder nobody may enter (a checkout in a private temp folder).
std::string AsUnprivileged(const std::string& command, const std::string& program);

// ---- Tile-set files -----------------------------------------------------

struct Rgb6 {
    uint8_t r, g, b;
};

// Distinct 6-bit levels for colours 0 to 15.
Rgb6 SetColour(int j);
// A tile set as the converter writes it: name, reserved bytes, 44 tiles of
// one colour index each (tile k in colour 1 + k % 15), the palette of SetColour.
// `length_of_tile_0` other than 1446 is written with that many image bytes
// after it (none for 0 or less), so that the rest of the file stays in step.
std::vector<uint8_t> TileSetBytes(const std::string& name, int length_of_tile_0 = 1446);

// The palette of an indexed PNG screenshot, 8-bit levels; empty when unreadable.
std::vector<Rgb6> ScreenshotPalette6(const std::string& path);

}  // namespace hostile
