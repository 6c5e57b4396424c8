// Scratch folders, whole-process runs, file access and folder fingerprints
// for tests that run the real programs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace test_support {

struct RunResult {
    int status = -1;         // exit status, or -1 when killed by a signal
    bool timed_out = false;  // still running at the deadline, then killed
    double seconds = 0;
    std::string out;
    std::string err;
};

// Long enough for any ordinary run, even under a sanitizer; a hang still
// ends the test instead of blocking it.
constexpr std::chrono::seconds kGenerousDeadline{120};

// Runs `command` with /bin/sh -c in `dir`, `input` on standard input,
// standard output and error through pipes (never subject to a file size
// limit). Killed, with its children, at the deadline. `while_running` is
// called once the process has started, with its id.
RunResult RunProcess(const std::string& dir, const std::string& command, const std::string& input,
                     std::chrono::seconds deadline = kGenerousDeadline,
                     const std::function<void(int pid)>& while_running = {});

// Status, time and both outputs, for a failure message.
std::string Describe(const RunResult& run);

// `text` as one word for /bin/sh.
std::string Quote(const std::string& text);

std::vector<uint8_t> ReadBytes(const std::string& path);  // empty when unreadable
std::string ReadText(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);
bool Exists(const std::string& path);       // following links: a dangling one is not there
bool EntryExists(const std::string& path);  // the entry itself, a dangling link included

// Every entry of a folder (not followed into subfolders or through links):
// its kind, size and a hash of its bytes for regular files, the target of a
// link. Two equal fingerprints: nothing lost, nothing changed.
using Fingerprint = std::map<std::string, std::string>;
Fingerprint FingerprintOf(const std::string& dir);
// A readable account of what differs, empty when nothing does.
std::string Differences(const Fingerprint& before, const Fingerprint& after);

// Runs the command, which starts `program`, as the unprivileged user
// "nobody" when this process is root (permissions mean nothing to root),
// else as it is. A program in a folder nobody may enter (a checkout in a
// private temp folder) is started from a copy in the process's scratch
// folder. Empty when neither works here: no setpriv, or a temp folder that
// nobody may enter either.
std::string AsUnprivileged(const std::string& command, const std::string& program);

}  // namespace test_support
