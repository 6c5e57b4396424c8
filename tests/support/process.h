// Scratch folders, whole-process runs and file access for tests that run
// the real programs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

// A fresh folder under the temp folder, removed with everything in it at the
// end, whatever permissions a test left on it. TEST_KEEP_SCRATCH=1 keeps it,
// for looking into a failure.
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

}  // namespace test_support
