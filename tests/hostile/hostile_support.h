// Helpers for running the real programs against hostile files and folders:
// scratch folders that are removed whatever their permissions, processes
// run with a deadline (a hang fails the test instead of blocking it), and
// fingerprints of a folder to prove that no file was lost or overwritten.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hostile {

class ScratchDir {
   public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

   private:
    std::string path_;
};

struct RunResult {
    int status = -1;         // exit status, or -1 when killed by a signal
    bool timed_out = false;  // still running at the deadline, then killed
    double seconds = 0;
    std::string out;
    std::string err;
};

// Runs `command` with /bin/sh -c in `dir`, `input` on standard input,
// standard output and error through pipes (never subject to a file size
// limit). Killed, with its children, at the deadline. `while_running` is
// called once the process has started, with its id.
RunResult RunProcess(const std::string& dir, const std::string& command, const std::string& input,
                     std::chrono::seconds deadline = std::chrono::seconds(30),
                     const std::function<void(int pid)>& while_running = {});

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);
bool Exists(const std::string& path);  // without following a last symbolic link
std::string Quote(const std::string& text);

// Every entry of a folder (not followed into subfolders or through links):
// its kind, size and a hash of its bytes for regular files, the target of a
// link. Two equal fingerprints: nothing lost, nothing changed.
using Fingerprint = std::map<std::string, std::string>;
Fingerprint FingerprintOf(const std::string& dir);
// A readable account of what differs, empty when nothing does.
std::string Differences(const Fingerprint& before, const Fingerprint& after);

// Runs the command as the unprivileged user "nobody" when this process is
// root (permissions mean nothing to root), else as it is. Empty when
// neither works here.
std::string AsUnprivileged(const std::string& command);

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
